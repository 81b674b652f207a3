// The front page, the boot manager form and the device manager, worked by keys.
#include <map>

#include "lib/base/Protocol.h"
#include "lib/hii/Form.h"
#include "lib/hii/Hii.h"
#include "lib/hii/StringTable.h"
#include "tests/frontdesk/forms/FrontdeskTest.h"
#include "uefi/protocol/GraphicsOutput.h"
#include "uefi/protocol/Pcd.h"
#include "uefi/protocol/PciIo.h"
#include "uefi/protocol/Smbios.h"

namespace {

using FrontPage = FrontdeskTest;
using BootManagerForm = FrontdeskTest;

struct SmbiosDouble : EFI_SMBIOS_PROTOCOL {
  SmbiosDouble() : EFI_SMBIOS_PROTOCOL{.GetNext = Method<&SmbiosDouble::Next>} {}

  void Add(UINT8 Type, UINT8 Length, const std::map<UINTN, std::string>& Fields, std::string Strings = "") {
    std::string Record = Raw(SMBIOS_STRUCTURE{Type, Length}) + std::string(Length - 4, '\0');
    for (const auto& [Offset, Value] : Fields)
      Record.replace(Offset, Value.size(), Value);
    Records.push_back(Record + Strings + std::string(2, '\0'));
  }

  EFI_STATUS Next(SMBIOS_HANDLE* Handle, const SMBIOS_TYPE*, const SMBIOS_STRUCTURE** Record, EFI_HANDLE*) {
    *Handle = *Handle == SMBIOS_HANDLE_PI_RESERVED ? 0 : *Handle + 1;
    if (*Handle == Records.size())
      return EFI_NOT_FOUND;
    *Record = reinterpret_cast<const SMBIOS_STRUCTURE*>(Records[*Handle].data());
    return EFI_SUCCESS;
  }

  std::vector<std::string> Records;
};

TEST_F(FrontPage, ShowsTheMachineInItsBanner) {
  auto& Smbios = Keep<SmbiosDouble>();
  Smbios.Add(0, 18, {{5, "\1"}}, "9.99");
  Smbios.Add(1, 8, {{5, "\2"}}, "Only one string");
  Smbios.Add(4, 26, {{16, "\1"}, {22, Raw<UINT16>(800)}}, "Empty socket");
  Smbios.Add(4, 26, {{16, "\1"}, {22, Raw<UINT16>(1054)}, {24, "\x41"}}, "First core");
  Smbios.Add(4, 26, {{16, "\1"}, {22, Raw<UINT16>(3000)}, {24, "\x41"}}, "Second core");
  Smbios.Add(19, 15, {{8, Raw<UINT32>((2 << 20) - 1)}});
  Smbios.Add(19, 31, {{4, Raw(MAX_UINT32)}, {15, Raw(UINT64{2} << 30)}, {23, Raw((UINT64{8} << 30) - 1)}});
  Smbios.Add(19, 15, {{4, Raw(MAX_UINT32)}});  // Too short for the addresses that it refers to.
  Install<EFI_SMBIOS_PROTOCOL>(&Smbios);
  Install<PcdProtocol>(&Keep<PcdProtocol>(PcdProtocol{.GetBool = [](UINTN Token) -> BOOLEAN { return Token == 1; }}));
  Go({});

  const auto Line = [](std::string Left, const std::string& Right) {
    return Left.append(53 - Left.size(), ' ') + Right;
  };
  EXPECT_EQ(Term().Row(1), " Missing String");
  EXPECT_EQ(Term().Row(2), Line(" First core", "1.05 GHz"));
  EXPECT_EQ(Term().Row(3), Line(" 18.02", "8192 MB RAM"));
  EXPECT_EQ(Term().Row(5), " WARNING: Test key detected.");
  const Labels Rows = {"Select Language",          "Device Manager", "Boot Manager",
                       "Boot Maintenance Manager", "Continue",       "Reset"};
  EXPECT_EQ(Shown(Rows), Rows);
}

TEST_F(FrontPage, SpeaksFrenchAtOnceAndAfterARestart) {
  Go({});
  EXPECT_FALSE(Form.Shows("WARNING"));
  Form.Choose("Select Language", "fr");
  EXPECT_EQ(Get("PlatformLang"), std::string("fr", 3));
  Form.Select("Maintenance du");
  EXPECT_TRUE(Form.Shows("Options de démarrage"));
  Form.Back();
  Form.Choose("Choisir la langue", "Français");
  Form.Select("Continuer");
  EXPECT_EQ(ExitStatus(), EFI_SUCCESS);

  Restart();
  StartFirmware();
  Go({});
  EXPECT_EQ(Form.Value("Choisir la langue"), "<Français>");
  Form.Select("Redémarrer");
  EXPECT_EQ(ResetType(), EfiResetCold);
}

TEST_F(FrontPage, UsesTheSetupResolutionExceptWhileBooting) {
  static EFI_GRAPHICS_OUTPUT_MODE_INFORMATION Modes[] = {{0, 1024, 768}, {0, 800, 600}};
  static EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE Mode;
  static EFI_GRAPHICS_OUTPUT_PROTOCOL Graphics{.QueryMode =
                                                   [](auto*, UINT32 Number, UINTN*, auto** Info) {
                                                     *Info = static_cast<EFI_GRAPHICS_OUTPUT_MODE_INFORMATION*>(
                                                         PlatPoolAllocCopy(sizeof **Info, &Modes[Number]));
                                                     return EFI_SUCCESS;
                                                   },
                                               .SetMode =
                                                   [](auto*, UINT32 Number) {
                                                     Mode = {2, Number, &Modes[Number]};
                                                     return EFI_SUCCESS;
                                                   },
                                               .Mode = &Mode};
  Graphics.SetMode(&Graphics, 0);
  Install<EFI_GRAPHICS_OUTPUT_PROTOCOL>(&Graphics, gST->ConsoleOutHandle);
  AttachGuest();
  AddOption(1, "Mine", kActive, GuestPath());

  Go({"Boot Manager"});
  EXPECT_EQ(Mode.Mode, 1u);
  Go({"Mine"});
  EXPECT_EQ(Mode.Mode, 0u);
  Type(" ");
  EXPECT_EQ(Mode.Mode, 1u);
  Quit();
  EXPECT_EQ(Mode.Mode, 0u);
}

TEST_F(FrontPage, LeavesNothingBehindWhereverMemoryRunsOut) {
  AddOption(1, "Mine");
  const UINT64 Before = AllocationCount();
  Go({});
  const UINT64 Needed = AllocationCount() - Before;
  Quit();
  for (UINT64 Nth = 1; Nth < Needed; Nth += Needed / 40) {
    const EFI_HANDLE Image = Load("Frontdesk");
    FailAllocation(Nth);
    Start([&] { return gBS->StartImage(Image, nullptr, nullptr); });
    if (IsRunning())
      Type(Key::Up + Key::Up + Key::Enter);  // Continue, whether or not its text could be had.
    ASSERT_FALSE(IsRunning()) << Nth;
    EXPECT_EQ(Order(), Numbers{1}) << Nth;
  }
}

TEST_F(FrontPage, WithoutABrowserStillRefreshesTheOptions) {
  Restart();
  StartDriver("CoreServices");
  StartDriver("HiiServices");
  AttachVolume();
  EXPECT_SUCCESS(Run("Frontdesk"));
  EXPECT_EQ(Order(), Numbers{0});
}

TEST_F(BootManagerForm, ASecondFrontdeskDoesNotStartInsideTheFirst) {
  std::filesystem::copy_file(BuildDirectory::OfProgram().Path() + "/images/Frontdesk.efi",
                             VolumeDirectory() / "guest.efi");
  AttachVolume();
  AddOption(1, "Again", kActive, GuestPath());
  Go({"Boot Manager", "Again"});
  EXPECT_TRUE(Form.Shows("Press any key to continue..."));
  Type(" ");
}

TEST_F(BootManagerForm, BootsTheOptionShownAndComesBack) {
  AttachGuest();
  AddOption(5, "Sleeping", 0, GuestPath());
  AddOption(1, "First", kActive, GuestPath());
  AddOption(6, "Secret", kActive | kHidden, GuestPath());
  AddOption(2, "Second", kActive, GuestPath());
  AddOption(3, "Third", kActive, GuestPath());
  Go({"Boot Manager"});
  EXPECT_EQ(Shown({"Sleeping", "First", "Secret", "Second"}), (Labels{"First", "Second"}));
  EXPECT_TRUE(Form.Shows("Device Path :"));

  Go({"Second"});
  EXPECT_EQ(Term().Row(0), "Guest(Second)");
  Type("f");
  EXPECT_EQ(Term().Row(1), "Press any key to continue...");
  Type(" ");

  // The guest takes an earlier option away, which moves the later ones up.
  Go({"Third"});
  Type("d");
  EXPECT_FALSE(Form.Shows("First"));
  Go({"Second"});
  EXPECT_EQ(Term().Row(0), "Guest(Second)");
  Type(" ");
}

// Whatever the program of an option does, the user comes back to the Boot Manager, or to the front page when the
// machine has restarted, with every option kept. One that never returns is ended by the boot's watchdog.
TEST_F(BootManagerForm, AnOptionThatGoesWrongLeadsBackToTheFrontPage) {
  enum class Then { AKeyIsAsked, TheMachineResets };
  const struct {
    const char* Description;
    const CHAR16* File;
    const char* Keys;
    Duration Wait;
    Then Outcome;
  } Cases[] = {
      {"Fails", u"\\guest.efi", "f", 0s, Then::AKeyIsAsked},
      {"Missing", u"\\gone.efi", "", 0s, Then::AKeyIsAsked},
      {"Resets", u"\\guest.efi", "r", 0s, Then::TheMachineResets},
      {"Hangs", u"\\guest.efi", "", 301s, Then::TheMachineResets},
  };
  AttachGuest();
  for (UINT16 Number = 1; const auto& Case : Cases)
    AddOption(Number++, Case.Description, kActive, GuestPath(Case.File));
  Go({});
  const Numbers Kept = Order();  // With the volume's own, which Frontdesk adds

  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Description);
    Go({"Boot Manager", Case.Description});
    Type(Case.Keys);
    if (Case.Wait > 0s)
      RunFor(Case.Wait);
    if (Case.Outcome == Then::AKeyIsAsked) {
      EXPECT_TRUE(Form.Shows("Press any key to continue...")) << Term().Rows();
      Type(" ");
      EXPECT_TRUE(Form.Shows("Boot Manager Menu")) << Term().Rows();
      BackToFrontPage();
    } else {
      ASSERT_EQ(ResetType(), EfiResetCold);
      Restart();
      StartFirmware();
      AttachGuest();
      Go({});
    }
    EXPECT_TRUE(Form.Shows("Boot Maintenance Manager")) << Term().Rows();
    EXPECT_EQ(Order(), Kept);
  }
}

TEST_F(BootManagerForm, KeepsLegacyOptionsOfOneTypeTogether) {
  const auto Legacy = [](UINT16 Type) { return Raw(BBS_BBS_DEVICE_PATH{.DeviceType = Type}) + Raw(END_DEVICE_PATH{}); };
  AddOption(1, "Disk A", kActive, Legacy(2));
  AddOption(2, "Odd A", kActive, Legacy(9));
  AddOption(3, "Modern");
  AddOption(4, "Disk B", kActive, Legacy(2));
  AddOption(5, "Odd B", kActive, Legacy(9));
  AddOption(6, "Disk C", kActive, Legacy(0x12));
  Go({"Boot Manager"});
  EXPECT_EQ(Order(), (Numbers{1, 4, 6, 2, 5, 3}));
  const Labels Rows = {"Legacy Hard Drive", "Disk A", "Disk C", "Legacy Unknown Device", "Odd B", "Modern"};
  EXPECT_EQ(Shown(Rows), Rows);

  // A group is ordered as one, and none of its options can be deleted.
  Form.Back();
  Go({"Boot Maintenance", "Boot Options", "Change Boot Order"});
  const Labels All = {"Disk A", "Disk B", "Odd A", "Odd B", "Modern"};
  EXPECT_EQ(Shown(All), (Labels{"Disk A", "Odd A", "Modern"}));
  Go({"Discard", "Delete Boot Option"});
  EXPECT_EQ(Shown(All), Labels{"Modern"});
}

struct DriverMessages : StringTable {
  EFI_STRING_ID Title = Add(2, u"-");
  EFI_STRING_ID Inside = Add(3, u"-");
};

struct DeviceManagerForm : FrontdeskTest {
  EFI_HANDLE AddDevice(std::u16string_view Path) {
    return Install(EFI_DEVICE_PATH_PROTOCOL::Guid, Keep<std::string>(PathBytes(Path)).data());
  }

  // Its one form has the title "Inside " + Title. Without a Title that string is missing.
  void AddFormSet(EFI_HANDLE Owner, std::u16string Title, EFI_GUID Class = EFI_HII_PLATFORM_SETUP_FORMSET_GUID) {
    static constexpr auto kStrings = StringPackages<kEnglishOnly, DriverMessages>();
    const EFI_GUID Guid = "11111111-2222-3333-4444-555555555555"_guid;
    const auto Forms = Ifr::FormPackage(Ifr::FormSet({Guid, EFI_STRING_ID(Title.empty() ? 9 : 2), 0},
                                                     Ifr::Classes(Guid, Class), Ifr::Form(1, 3, Ifr::Text(2, 2))));
    LocateHiiServices();
    Lists.push_back(PublishPackageList(Guid, Owner, {Forms, kStrings}).value());
    EXPECT_SUCCESS(StoreHiiString(Lists.back(), 2, Title));
    EXPECT_SUCCESS(StoreHiiString(Lists.back(), 3, u"Inside " + Title));
  }

  void TearDown() override {
    Quit();
    Lists.clear();
    FrontdeskTest::TearDown();
  }

  std::vector<PublishedPackageList> Lists;
};

TEST_F(DeviceManagerForm, LeadsToEveryDriversFormAndToNetworkOnesByAddress) {
  AddFormSet(AddDevice(u"Pci(1,0)/MAC(0A0000000001,1)/Ctrl(1)"), u"IP one");
  AddFormSet(AddDevice(u"Pci(9,0)"), u"Storage");
  AddFormSet(AddDevice(u"Pci(1,0)/MAC(0A0000000001,1)/Ctrl(2)"), u"VLAN one");
  AddFormSet(AddDevice(u"Pci(1,0)/MAC(0A0000000001,1)/Vlan(100)"), u"IP tagged");
  AddFormSet(AddDevice(u"Pci(8,0)"), u"Not for set-up", {});
  AddFormSet(AddDevice(u"Pci(7,0)"), u"");
  const EFI_HANDLE Card = Install<EFI_PCI_IO_PROTOCOL>(&Keep<EFI_PCI_IO_PROTOCOL>(), AddDevice(u"Pci(2,0)"));
  for (const auto* const Port : {u"Pci(2,0)/MAC(0A0000000002,1)", u"Pci(2,0)/MAC(0A0000000003,1)"}) {
    void* Interface = nullptr;
    EXPECT_SUCCESS(gBS->OpenProtocol(Card, &EFI_PCI_IO_PROTOCOL::Guid, &Interface, gImageHandle, AddDevice(Port),
                                     EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER));
  }
  AddFormSet(Card, u"Card");

  const Labels All = {"Network Device List", "Storage", "Missing String", "Not for", "IP one", "VLAN one",
                      "IP tagged",           "Card"};
  Go({"Device Manager"});
  EXPECT_EQ(Shown(All), (Labels{"Network Device List", "Storage", "Missing String"}));
  Go({"Storage"});
  EXPECT_EQ(Form.Title(), "Inside Storage");
  Form.Back();

  const std::pair<std::string, Labels> Ports[] = {{"MAC:0A:00:00:00:00:01", {"IP one", "VLAN one"}},
                                                  {"MAC:0A:00:00:00:00:01\\0064", {"IP tagged"}},
                                                  {"MAC:0A:00:00:00:00:02", {"Card"}},
                                                  {"MAC:0A:00:00:00:00:03", {"Card"}}};
  Go({"Network Device List"});
  for (const auto& [Port, Forms] : Ports) {
    Go({Port});
    EXPECT_EQ(Form.Title(), "Network Device " + Port);
    EXPECT_EQ(Shown(All), Forms);
    Go({Forms.back()});
    EXPECT_EQ(Form.Title(), "Inside " + Forms.back());
    Form.Back();
    Form.Back();
  }
}

}  // namespace
