// The form as its user works it: through the platform's browser, drawn by Formwright, by keys alone.
#include "diskreach/config/FormLayout.h"
#include "lib/hii/OpcodeStream.h"
#include "tests/diskreach/config/IscsiConfigTest.h"
#include "tests/support/forms/FormPilot.h"

namespace {

class IscsiKeys : public IscsiMachine {
 protected:
  void SetUp() override {
    StartDriver("FormBrowser");
    StartDriver("Formwright");
    StartSettings({&First, &Second});
  }

  static EFI_HII_HANDLE FormSet() {
    for (const EFI_HII_HANDLE Handle : ListHiiHandles().value())
      if (const auto Opcodes = CollectFormsetOpcodes(Handle);
          Opcodes && ViewAt<EFI_IFR_FORM_SET>(*Opcodes)->Guid == kIscsiFormSetGuid)
        return Handle;
    return nullptr;
  }

  FormPilot Form{*this};
};

TEST_F(IscsiKeys, APortIsSetUpAndItsSecretNeverShows) {
  Form.Send(FormSet());
  EXPECT_EQ(Form.Title(), "iSCSI Configuration");
  EXPECT_TRUE(Form.Shows("Port 52-54-00-12-34-56") && Form.Shows("Port 52-54-00-12-34-57")) << Term().Rows();
  Form.EnterText("iSCSI Initiator Name", "IQN.2004-05.Com.Example:Host");
  EXPECT_TRUE(Form.Value("iSCSI Initiator Name").starts_with("iqn.2004-05.com.example:")) << Term().Rows();
  const Buffer Name = PlatVariableReadAlloc(u"I_NAME", kIscsiSettingsVendor).value();
  EXPECT_EQ(std::string(Name.begin(), Name.end()), std::string("iqn.2004-05.com.example:host", 29));

  Form.Select("Port 52-54-00-12-34-56");
  EXPECT_EQ(Form.Title(), "Port 52-54-00-12-34-56");
  EXPECT_EQ(Form.Value("ISID"), "125400123456");
  Form.Select("Enable iSCSI");
  Form.EnterText("Initiator IP Address", "192.168.5.300");
  EXPECT_TRUE(Form.Shows("Invalid IP address!")) << Term().Rows();
  Type("\n");
  Form.EnterText("Initiator IP Address", "192.168.5.20");
  Form.EnterText("Initiator Subnet Mask", "255.255.255.0");
  Form.EnterText("Target Name", "iqn.2004-05.com.example:disk");
  Form.EnterText("Target IP Address", "192.168.5.1");
  Form.EnterText("Boot LUN", "4186-9");
  EXPECT_FALSE(Form.Shows("CHAP Name"));
  Form.Choose("CHAP Type", "One way");
  Form.EnterText("CHAP Name", "initiator");
  Form.EnterPassword("CHAP Secret", "secret123456");
  EXPECT_FALSE(Form.Shows("Reverse CHAP Name"));
  Form.EnterText("ISID", "F07901");
  EXPECT_EQ(Form.Value("ISID"), "125400F07901");
  Form.Select("Save Changes");
  EXPECT_FALSE(Form.Shows("secret123456")) << Term().Rows();

  const auto Settings = StoredSettings().value();
  EXPECT_EQ(Settings.Enabled, TRUE);
  EXPECT_EQ(Settings.InitiatorAddress, (EFI_IPv4_ADDRESS{192, 168, 5, 20}));
  EXPECT_EQ(Settings.TargetPort, 3260);
  EXPECT_STREQ(Settings.TargetName, "iqn.2004-05.com.example:disk");
  EXPECT_EQ(Settings.BootLun[1], 0x86);
  EXPECT_EQ(Settings.Isid[3], 0xF0);
  EXPECT_STREQ(StoredChap()->CHAPSecret, "secret123456");

  // DHCP takes the place of the addresses, and offers the target.
  Form.Select("Enable DHCP");
  EXPECT_FALSE(Form.Shows("Initiator IP Address"));
  Form.Select("Get target info via DHCP");
  EXPECT_FALSE(Form.Shows("Target Name") || Form.Shows("Boot LUN"));
  Form.Select("Back to Previous Page");
  EXPECT_EQ(Form.Title(), "iSCSI Configuration");
  Form.Leave();
  EXPECT_EQ(StoredSettings()->InitiatorByDhcp, FALSE) << "not saved";
}

TEST_F(IscsiKeys, MutualChapTakesTwoSecrets) {
  Form.Send(FormSet());
  Form.Select("Port 52-54-00-12-34-56");
  Form.Select("Enable iSCSI");
  Form.Select("Enable DHCP");
  Form.Select("Get target info via DHCP");
  Form.Choose("CHAP Type", "Mutual");
  Form.EnterText("CHAP Name", "initiator");
  Form.EnterPassword("CHAP Secret", "secret123456");
  Form.EnterText("Reverse CHAP Name", "target");
  Form.EnterPassword("Reverse CHAP Secret", "secret123456");
  Form.Select("Save Changes");
  EXPECT_TRUE(Form.Shows("CHAP Secret and Reverse CHAP Secret are the same!")) << Term().Rows();
  Type("\n");
  EXPECT_FALSE(StoredChap()) << "a refused save writes nothing";

  Form.EnterPassword("Reverse CHAP Secret", "terces654321");
  Form.Select("Save Changes");
  EXPECT_FALSE(Form.Shows("are the same!")) << Term().Rows();
  const auto Chap = StoredChap().value();
  EXPECT_EQ(Chap.CHAPType, kChapMutual);
  EXPECT_STREQ(Chap.CHAPSecret, "secret123456");
  EXPECT_STREQ(Chap.ReverseCHAPSecret, "terces654321");
  Form.Leave();
}

TEST_F(IscsiKeys, AStoppedPortLeavesTheList) {
  ASSERT_SUCCESS(StopPort(Second));
  Form.Send(FormSet());
  EXPECT_TRUE(Form.Shows("Port 52-54-00-12-34-56") && !Form.Shows("Port 52-54-00-12-34-57")) << Term().Rows();
  Form.Leave();

  // Ports that come and go again and again keep to the same strings.
  const UINTN Size = ExportPackageList(FormSet())->size();
  for (int Round = 0; Round < 3; ++Round) {
    ASSERT_SUCCESS(StopPort(First));
    ASSERT_SUCCESS(gBS->ConnectController(Second.Handle(), nullptr, nullptr, TRUE));
    ASSERT_SUCCESS(gBS->ConnectController(First.Handle(), nullptr, nullptr, TRUE));
    ASSERT_SUCCESS(StopPort(Second));
  }
  EXPECT_EQ(ExportPackageList(FormSet())->size(), Size);
  Form.Send(FormSet());
  Form.Select("Port 52-54-00-12-34-56");
  EXPECT_EQ(Form.Title(), "Port 52-54-00-12-34-56");
  Form.Leave();
}

}  // namespace
