// The form's exchanges with a browser that the test plays: each field's check, saving, the secrets and the list of
// ports.
#include "diskreach/config/FormLayout.h"
#include "lib/base/Protocol.h"
#include "lib/base/Strings.h"
#include "lib/hii/Config.h"
#include "lib/hii/OpcodeStream.h"
#include "lib/hii/Packages.h"
#include "tests/diskreach/config/IscsiConfigTest.h"
#include "uefi/protocol/FormBrowser2.h"
#include "uefi/protocol/ManagedNetwork.h"
#include "uefi/protocol/SimpleTextOutput.h"

namespace {

using Store = ISCSI_CONFIG_IFR_NVDATA;

// The fixture is the form's user and its browser at once. Tests put text in Typed and call the
// driver through Access; while such a call runs, the driver reads and writes Typed through
// HandOver. What the driver itself holds for a port is seen by Enter or Extract.
class IscsiForm : public IscsiMachine, public EFI_FORM_BROWSER2_PROTOCOL {
 protected:
  IscsiForm() : EFI_FORM_BROWSER2_PROTOCOL{.BrowserCallback = Method<&IscsiForm::HandOver>} {
    // In place before SetUp starts the driver, which then has this browser to call.
    Install<EFI_FORM_BROWSER2_PROTOCOL>(this);
  }

  void SetUp() override {
    // Just the first port is started; tests that need the second connect it themselves.
    StartSettings({&First});
    Access = Find<EFI_HII_CONFIG_ACCESS_PROTOCOL>();
    ASSERT_NE(Access, nullptr);
  }

  // The browser's side of the store: the form reads Typed, and what it writes back lands there.
  EFI_STATUS HandOver(UINTN* Size, CHAR16* Data, BOOLEAN Retrieve, const EFI_GUID*, const CHAR16*) {
    if (Retrieve) {
      // The conversions of gHiiConfigRouting work on text with a header, and the browser
      // protocol's text has none. So DUMMY_CONFIG_HEADER is put in for the conversion and cut off
      // again below.
      const Text Request = TRY(WholeBlockRequest(DUMMY_CONFIG_HEADER, sizeof(Typed)));
      Owned<CHAR16> Config;
      const CHAR16* Progress = nullptr;
      TRY(gHiiConfigRouting->BlockToConfig(gHiiConfigRouting, Request.CStr(), BytesOf(Typed).data(), sizeof(Typed),
                                           Config.Out(), &Progress));
      // Skips the header and the & after it. The count of characters includes the terminator: with
      // a header of 10 in a text of 30, the answer starts at 11 and has 20, of which 19 are text.
      return AnswerSized(BytesOfElements(std::span(Config.Get() + DUMMY_CONFIG_HEADER.size() + 1,
                                                   BoundedView(Config.Get()).size() - DUMMY_CONFIG_HEADER.size())),
                         Size, Data);
    }
    const Text Config = TRY(Format(u"%s&%s", DUMMY_CONFIG_HEADER, Data));
    UINTN Room = sizeof(Typed);
    const CHAR16* Progress = nullptr;
    // Counts the times that the form wrote back, which tells a taken field from a refused one.
    ++WrittenBack;
    return gHiiConfigRouting->ConfigToBlock(gHiiConfigRouting, Config.CStr(), BytesOf(Typed).data(), &Room, &Progress);
  }

  // Loads the store as a browser does, with a request that names no offsets, and turns the answer
  // into a Store. Where a failure is expected, the Store returned is all zeros.
  Store Extract(EFI_STATUS Expected = EFI_SUCCESS) {
    const Text Header = *BuildConfigHeader(kIscsiFormSetGuid, kIscsiStoreName);
    const CHAR16* Progress = nullptr;
    Owned<CHAR16> Results;
    EXPECT_EQ(Access->ExtractConfig(Access, Header.CStr(), &Progress, Results.Out()), Expected);
    Store Data{};
    UINTN Size = sizeof(Data);
    if (Expected == EFI_SUCCESS)
      EXPECT_SUCCESS(
          gHiiConfigRouting->ConfigToBlock(gHiiConfigRouting, Results.Get(), BytesOf(Data).data(), &Size, &Progress));
    return Data;
  }

  // Calls back as the browser does; a pop-up is acknowledged, and its line kept.
  EFI_STATUS Call(EFI_BROWSER_ACTION Action, EFI_QUESTION_ID Question) {
    // Row 12 is read below, so nothing of an earlier pop-up may be left there.
    gST->ConOut->ClearScreen(gST->ConOut);
    Request = EFI_BROWSER_ACTION_REQUEST_NONE;
    EFI_IFR_TYPE_VALUE Value{};
    // The callback can stop at a pop-up, so it is started and left to wait for a key. Value is
    // captured by reference and has to live until Finish.
    Start([=, this, &Value] { return Access->Callback(Access, Action, Question, 0, &Value, &Request); });
    Popup.clear();
    if (IsRunning()) {
      const std::string Row = Term().Row(12);
      // The three bytes are the UTF-8 form of the frame's vertical line. The search goes byte by
      // byte, so frame and blanks are stripped from both ends and the text is left.
      const size_t First = Row.find_first_not_of(" \xe2\x94\x82");
      Popup = Row.substr(First, Row.find_last_not_of(" \xe2\x94\x82") + 1 - First);
      Type("\n");
    }
    return Finish();
  }
  EFI_STATUS Change(EFI_QUESTION_ID Question) { return Call(EFI_BROWSER_ACTION_CHANGED, Question); }
  // A port's question is numbered by its place in the list, counted from kFirstPortQuestion, and
  // choosing it is reported as CHANGING, not CHANGED.
  EFI_STATUS Enter(UINT16 Port) { return Call(EFI_BROWSER_ACTION_CHANGING, kFirstPortQuestion + Port); }

  template <UINTN Size>
  EFI_STATUS Type(CHAR16 (&Field)[Size], std::u16string_view Typed, EFI_QUESTION_ID Question) {
    // Cleared first, so that a short text leaves nothing of a longer one behind it. Text beyond
    // the field is cut, and one that fills it has no terminator.
    std::ranges::fill(Field, 0);
    std::ranges::copy(Typed.substr(0, Size), Field);
    return Change(Question);
  }
  using IscsiMachine::Type;

  // A port ready to be saved.
  void FillFirstPort() {
    // Enter comes first: it makes the port the current one and has its settings written to Typed,
    // so anything typed before would be lost.
    ASSERT_SUCCESS(Enter(0));
    Typed.Enabled = TRUE;
    ASSERT_SUCCESS(Type(Typed.InitiatorAddress, u"192.168.5.20", kInitiatorAddressQuestion));
    ASSERT_SUCCESS(Type(Typed.SubnetMask, u"255.255.255.0", kSubnetMaskQuestion));
    ASSERT_SUCCESS(Type(Typed.TargetAddress, u"192.168.5.1", kTargetAddressQuestion));
    ASSERT_SUCCESS(Type(Typed.TargetName, u"iqn.2004-05.com.example:disk", kTargetNameQuestion));
  }

  EFI_HII_CONFIG_ACCESS_PROTOCOL* Access = nullptr;
  Store Typed{};
  EFI_BROWSER_ACTION_REQUEST Request = 0;
  std::string Popup;
  int WrittenBack = 0;
};

TEST_F(IscsiForm, APortWithoutSettingsShowsItsDefaults) {
  // The first port is the one that was started, so position 1 is empty.
  EXPECT_EQ(Enter(1), EFI_NOT_FOUND);
  ASSERT_SUCCESS(Enter(0));
  // The ISID is derived from the port's MAC, 52-54-00-12-34-56: its first byte 52 becomes 12,
  // losing the bit 40, and the rest is kept.
  EXPECT_EQ(FieldView(Typed.IsidText), u"125400123456");
  EXPECT_EQ(FieldView(Typed.InitiatorAddress), u"0.0.0.0");
  EXPECT_EQ(FieldView(Typed.BootLun), u"0");
  EXPECT_EQ(Typed.CHAPType, 0);
  EXPECT_EQ(LookupHiiString(ListHiiHandles()->back(), IscsiFormText.PortTitle)->View(),
            TextView(u"Port 52-54-00-12-34-56"));
  // Extracting shows the same port.
  EXPECT_EQ(FieldView(Extract().IsidText), u"125400123456");
}

TEST_F(IscsiForm, EachFieldIsCheckedAsItChanges) {
  ASSERT_SUCCESS(Enter(0));
  // Takes a pointer to member, so that fields of different lengths fit into the one table. The
  // text is not cut here, so it must fit its field.
  const auto Set = [](auto Member, std::u16string_view Text) {
    return [=](Store& Data) {
      auto& Field = Data.*Member;
      std::ranges::fill(Field, 0);
      std::ranges::copy(Text, Field);
    };
  };
  const struct {
    EFI_QUESTION_ID Question;
    std::function<void(Store&)> Fill;
    EFI_STATUS Status;
    const char* Popup;
  } Cases[] = {
      {kInitiatorAddressQuestion, Set(&Store::InitiatorAddress, u"10.0.0.300"), EFI_INVALID_PARAMETER,
       "Invalid IP address!"},
      {kInitiatorAddressQuestion, Set(&Store::InitiatorAddress, u"10.0.0.5"), EFI_SUCCESS, ""},
      {kSubnetMaskQuestion, Set(&Store::SubnetMask, u"255.0.255.0"), EFI_INVALID_PARAMETER, "Invalid Subnet Mask!"},
      {kSubnetMaskQuestion, Set(&Store::SubnetMask, u"255.255.255.0"), EFI_SUCCESS, ""},
      // Now that the mask is known, the host part counts.
      {kInitiatorAddressQuestion, Set(&Store::InitiatorAddress, u"10.0.0.255"), EFI_INVALID_PARAMETER,
       "Invalid IP address!"},
      {kGatewayQuestion, Set(&Store::Gateway, u"10.0.0.0"), EFI_INVALID_PARAMETER, "Invalid Gateway!"},
      {kGatewayQuestion, Set(&Store::Gateway, u"0.0.0.0"), EFI_SUCCESS, ""},
      {kGatewayQuestion, Set(&Store::Gateway, u"10.0.0.1"), EFI_SUCCESS, ""},
      {kTargetAddressQuestion, Set(&Store::TargetAddress, u"255.255.255.255"), EFI_INVALID_PARAMETER,
       "Invalid IP address!"},
      {kTargetAddressQuestion, Set(&Store::TargetAddress, u"0.0.0.0"), EFI_INVALID_PARAMETER, "Invalid IP address!"},
      {kTargetAddressQuestion, Set(&Store::TargetAddress, u"10.0.1.9"), EFI_SUCCESS, ""},
      {kTargetNameQuestion, Set(&Store::TargetName, u"eui.0123456789abcdef"), EFI_PROTOCOL_ERROR,
       "Invalid iSCSI Name!"},
      {kTargetNameQuestion, Set(&Store::TargetName, u"iqn.2004-05.COM.Example:Disk"), EFI_SUCCESS, ""},
      {kBootLunQuestion, Set(&Store::BootLun, u"1-2-3-4-5"), EFI_INVALID_PARAMETER, "Invalid LUN string!"},
      {kBootLunQuestion, Set(&Store::BootLun, u"4186-9"), EFI_SUCCESS, ""},
      {kIsidQuestion, Set(&Store::IsidText, u"ABC"), EFI_INVALID_PARAMETER,
       "Error! Input is incorrect, please input 6 hex numbers!"},
      {kIsidQuestion, Set(&Store::IsidText, u"12540012345G"), EFI_INVALID_PARAMETER,
       "Error! Input is incorrect, please input 6 hex numbers!"},
      {kIsidQuestion, Set(&Store::IsidText, u"F0790G"), EFI_INVALID_PARAMETER,
       "Error! Input is incorrect, please input 6 hex numbers!"},
      {kIsidQuestion, Set(&Store::IsidText, u"f07901"), EFI_SUCCESS, ""},
  };
  for (const auto& Case : Cases) {
    Case.Fill(Typed);
    const int Before = WrittenBack;
    EXPECT_EQ(Change(Case.Question), Case.Status) << &Case - Cases;
    EXPECT_EQ(Popup, Case.Popup) << &Case - Cases;
    // One write back for a taken field and none for a refused one, whose text stays as the user
    // typed it.
    EXPECT_EQ(WrittenBack - Before, Case.Status == EFI_SUCCESS) << &Case - Cases;
  }
  // What was taken is shown as it is kept.
  EXPECT_EQ(FieldView(Typed.TargetName), u"iqn.2004-05.com.example:disk");
  // Six digits replace just the last three bytes: 125400 stays and F07901 follows, in capitals.
  EXPECT_EQ(FieldView(Typed.IsidText), u"125400F07901");

  // Leaving the port and coming back shows what the fields took, not what was last typed.
  Typed = {};
  ASSERT_SUCCESS(Enter(0));
  EXPECT_EQ(FieldView(Typed.InitiatorAddress), u"10.0.0.5");
  EXPECT_EQ(FieldView(Typed.SubnetMask), u"255.255.255.0");
  EXPECT_EQ(FieldView(Typed.Gateway), u"10.0.0.1");
  EXPECT_EQ(FieldView(Typed.TargetAddress), u"10.0.1.9");
  EXPECT_EQ(FieldView(Typed.BootLun), u"4186-9");
  EXPECT_FALSE(StoredSettings()) << "nothing is stored before a save";
}

TEST_F(IscsiForm, SavingChecksTheFieldsTogether) {
  FillFirstPort();
  ASSERT_SUCCESS(Type(Typed.Gateway, u"192.168.6.1", kGatewayQuestion));
  EXPECT_EQ(Change(kSaveQuestion), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Popup, "Local IP and Gateway are not in the same subnet.");
  ASSERT_SUCCESS(Type(Typed.SubnetMask, u"0.0.0.0", kSubnetMaskQuestion));
  EXPECT_EQ(Change(kSaveQuestion), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Popup, "Gateway address is set but subnet mask is zero.");
  ASSERT_SUCCESS(Type(Typed.SubnetMask, u"255.255.0.0", kSubnetMaskQuestion));

  // No callback is needed for this one: a save reads the browser's current data.
  Typed.CHAPType = kChapOneWay;
  EXPECT_EQ(Change(kSaveQuestion), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Popup, "CHAP Name or CHAP Secret is invalid!");
  ASSERT_SUCCESS(Type(Typed.CHAPName, u"initiator", kChapNameQuestion));
  ASSERT_SUCCESS(Type(Typed.CHAPSecret, u"secret123456", kChapSecretQuestion));
  Typed.CHAPType = kChapMutual;
  EXPECT_EQ(Change(kSaveQuestion), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Popup, "Reverse CHAP Name or Reverse CHAP Secret is invalid!");
  EXPECT_FALSE(StoredSettings()) << "a refused save writes nothing";
  Typed.CHAPType = kChapOneWay;
  EXPECT_SUCCESS(Change(kSaveQuestion));
  EXPECT_EQ(Popup, "");
  EXPECT_EQ(Request, EFI_BROWSER_ACTION_REQUEST_FORM_APPLY);
  EXPECT_EQ(Typed.TargetPort, 3260);
  EXPECT_EQ(StoredChap()->CHAPType, kChapOneWay);

  // The target's checks, on a port that has none.
  Typed = {};
  ASSERT_SUCCESS(gBS->ConnectController(Second.Handle(), nullptr, nullptr, TRUE));
  ASSERT_SUCCESS(Enter(1));
  Typed.Enabled = TRUE;
  EXPECT_EQ(Change(kSaveQuestion), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Popup, "Target IP is invalid!");
  ASSERT_SUCCESS(Type(Typed.TargetAddress, u"10.9.9.9", kTargetAddressQuestion));
  EXPECT_EQ(Change(kSaveQuestion), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Popup, "iSCSI target name is NULL!");
  // By DHCP, neither is needed; and a disabled port is saved whatever its fields say.
  Typed.InitiatorByDhcp = Typed.TargetByDhcp = TRUE;
  EXPECT_SUCCESS(Change(kSaveQuestion));
  // Emptied, so that the flags checked below can come from nowhere but the driver.
  Typed = {};
  ASSERT_SUCCESS(Enter(1));
  EXPECT_EQ(Typed.Enabled && Typed.InitiatorByDhcp && Typed.TargetByDhcp, TRUE);
  // The target name is still empty, which would stop the save of an enabled port.
  Typed.Enabled = FALSE;
  Typed.InitiatorByDhcp = Typed.TargetByDhcp = FALSE;
  EXPECT_SUCCESS(Change(kSaveQuestion));
  EXPECT_EQ(StoredSettings(kSecondPort)->Enabled, FALSE);
}

TEST_F(IscsiForm, SavesBothVariablesInTheirLayouts) {
  FillFirstPort();
  ASSERT_SUCCESS(Type(Typed.BootLun, u"4186-9", kBootLunQuestion));
  ASSERT_SUCCESS(Type(Typed.IsidText, u"F07901", kIsidQuestion));
  // Each text is typed long, then short, one after the other on one stack: nothing of what was typed before may
  // reach the variable behind the end of the text.
  const auto TypeOver = [this](auto& Field, std::u16string_view Longer, std::u16string_view Text,
                               EFI_QUESTION_ID Question) {
    // The driver is called directly, without the Start that Call goes through, so that both calls
    // run at the same depth of the same stack.
    for (const std::u16string_view Typing : {Longer, Text}) {
      std::ranges::fill(Field, 0);
      std::ranges::copy(Typing, Field);
      EFI_IFR_TYPE_VALUE Value{};
      ASSERT_SUCCESS(Access->Callback(Access, EFI_BROWSER_ACTION_CHANGED, Question, 0, &Value, &Request));
    }
  };
  // 126 characters and a terminator fill the 127 bytes that a name has in the variable; the long
  // secrets, of 16 characters, fill their 17 likewise.
  const std::u16string LongName(126, u'n');
  TypeOver(Typed.CHAPName, LongName, u"initiator", kChapNameQuestion);
  TypeOver(Typed.CHAPSecret, u"secret1234567890", u"secret123456", kChapSecretQuestion);
  TypeOver(Typed.ReverseCHAPName, LongName, u"target", kReverseChapNameQuestion);
  TypeOver(Typed.ReverseCHAPSecret, u"terces6543210987", u"terces654321", kReverseChapSecretQuestion);
  Typed.CHAPType = kChapMutual;
  // 0 is replaced by the default: 3260 is 0CBC, stored below as BC 0C, low byte first.
  Typed.TargetPort = 0;
  ASSERT_SUCCESS(Change(kSaveQuestion));

  UINT32 Attributes = 0;
  const Buffer Settings = PlatVariableReadAlloc(kFirstPort, kIscsiSettingsVendor, &Attributes).value();
  EXPECT_EQ(Attributes, EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS);
  ASSERT_EQ(Settings.size(), 259);
  // The layout is packed: 14 bytes of flags and addresses, a zero at 14, 224 for the name from 15,
  // and from 239 the target's address, its port, the LUN's eight bytes and the ISID's six, which
  // end at 259.
  std::vector<UINT8> Expected(259);
  const std::vector<UINT8> Head = {1, 0, 192, 168, 5, 20, 255, 255, 255, 0, 0, 0, 0, 0};
  std::ranges::copy(Head, Expected.begin());
  std::ranges::copy(std::string_view("iqn.2004-05.com.example:disk"), Expected.begin() + 15);
  const std::vector<UINT8> Tail = {192, 168, 5, 1, 0xBC, 0x0C, 0x41, 0x86, 0,    9,
                                   0,   0,   0, 0, 0x12, 0x54, 0x00, 0xF0, 0x79, 0x01};
  std::ranges::copy(Tail, Expected.begin() + 239);
  EXPECT_EQ(std::vector<UINT8>(Settings.begin(), Settings.end()), Expected);

  const Buffer Chap = PlatVariableReadAlloc(kFirstPort, kIscsiChapVendor, &Attributes).value();
  EXPECT_EQ(Attributes, EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS);
  // One byte for the type, then a name and a secret, twice: 1 + 127 + 17 + 127 + 17 = 289. What is
  // not filled in below has to be zero, so a leftover of the longer texts would show.
  std::string ExpectedChap(289, '\0');
  ExpectedChap[0] = kChapMutual;
  std::ranges::copy(std::string_view("initiator"), ExpectedChap.begin() + 1);
  std::ranges::copy(std::string_view("secret123456"), ExpectedChap.begin() + 128);
  std::ranges::copy(std::string_view("target"), ExpectedChap.begin() + 145);
  std::ranges::copy(std::string_view("terces654321"), ExpectedChap.begin() + 272);
  EXPECT_EQ(std::string(Chap.begin(), Chap.end()), ExpectedChap);
}

// The secrets go from the browser to the variable and never back.
TEST_F(IscsiForm, SecretsAreNeverHandedOut) {
  IscsiChapSettings Chap{.CHAPType = kChapMutual,
                         .CHAPName = "me",
                         .CHAPSecret = "oldsecret123",
                         .ReverseCHAPName = "it",
                         .ReverseCHAPSecret = "oldreverse12"};
  // The :: picks the function that writes a variable; a plain Store here is the form's data type.
  ASSERT_SUCCESS(::Store(kFirstPort, Chap));
  // Stopped and connected again, so that the port reads the stored secrets as it starts.
  ASSERT_SUCCESS(StopPort(First));
  ASSERT_SUCCESS(gBS->ConnectController(First.Handle(), nullptr, nullptr, TRUE));
  FillFirstPort();
  EXPECT_EQ(FieldView(Typed.CHAPName), u"me");
  EXPECT_EQ(FieldView(Typed.CHAPSecret), u"");
  EXPECT_EQ(FieldView(Typed.ReverseCHAPSecret), u"");
  const Store Shown = Extract();
  EXPECT_EQ(FieldView(Shown.CHAPName), u"me");
  // The whole fields have to be zero, since characters behind a terminator would be handed out
  // too.
  EXPECT_TRUE(PlatMemIsZero(BytesOf(Shown.CHAPSecret)) && PlatMemIsZero(BytesOf(Shown.ReverseCHAPSecret)));

  // Not typed again, a secret stays as it was.
  EXPECT_SUCCESS(Change(kSaveQuestion));
  EXPECT_STREQ(StoredChap()->CHAPSecret, "oldsecret123");
  EXPECT_STREQ(StoredChap()->ReverseCHAPSecret, "oldreverse12");

  // Typed, it is taken, and wiped from the browser's data.
  ASSERT_SUCCESS(Type(Typed.CHAPSecret, u"newsecret123", kChapSecretQuestion));
  EXPECT_TRUE(PlatMemIsZero(BytesOf(Typed.CHAPSecret)));
  EXPECT_SUCCESS(Change(kSaveQuestion));
  EXPECT_STREQ(StoredChap()->CHAPSecret, "newsecret123");
  EXPECT_STREQ(StoredChap()->ReverseCHAPSecret, "oldreverse12");
  const Store Again = Extract();
  EXPECT_TRUE(PlatMemIsZero(BytesOf(Again.CHAPSecret)));
}

TEST_F(IscsiForm, ASaveThatCannotBeWrittenSaysSoAndKeepsTheOld) {
  FillFirstPort();
  ASSERT_SUCCESS(Change(kSaveQuestion));
  const IscsiPortSettings Before = StoredSettings().value();
  ASSERT_SUCCESS(Type(Typed.TargetAddress, u"192.168.5.2", kTargetAddressQuestion));
  // A save writes two variables, so each write is made to fail in turn. Whichever it is, the
  // stored settings have to be the old ones byte for byte.
  for (const UINT64 Nth : {1, 2}) {
    FailVariableWrite(Nth, 1);
    EXPECT_EQ(Change(kSaveQuestion), EFI_DEVICE_ERROR) << Nth;
    EXPECT_EQ(Popup, "The settings could not be saved!");
    EXPECT_NE(Request, EFI_BROWSER_ACTION_REQUEST_FORM_APPLY);
    const IscsiPortSettings After = StoredSettings().value();
    EXPECT_TRUE(SameBytes(BytesOf(After), BytesOf(Before))) << Nth;
    FailVariableWrite(0);
  }
  // Nothing is typed again: the new address is still in the form after the failed saves.
  EXPECT_SUCCESS(Change(kSaveQuestion));
  EXPECT_EQ(StoredSettings()->TargetAddress, (EFI_IPv4_ADDRESS{192, 168, 5, 2}));
}

// Whichever allocation fails, both variables are the old ones or both the new, and the outcome says which.
TEST_F(IscsiForm, ASaveThatRunsOutOfPoolWritesAllOrNothing) {
  FillFirstPort();
  ASSERT_SUCCESS(Change(kSaveQuestion));
  // Counts the allocations of a save that goes well, so that the loop can fail each of them once.
  // The save before it has already created the variables, as is the case in the loop.
  const UINT64 Before = AllocationCount();
  ASSERT_SUCCESS(Change(kSaveQuestion));
  const UINT64 Needed = AllocationCount() - Before;
  ASSERT_LT(Needed, 150);
  for (UINT64 Nth = 1; Nth <= Needed; ++Nth) {
    const std::string Round = std::to_string(100 + Nth);  // Unlike the address that the port had.
    const std::u16string Typing(Round.begin(), Round.end());
    // Both variables get this round's number, so a value left from an earlier round cannot pass
    // for a new one.
    ASSERT_SUCCESS(Type(Typed.TargetAddress, u"192.168.5." + Typing, kTargetAddressQuestion));
    ASSERT_SUCCESS(Type(Typed.CHAPName, Typing, kChapNameQuestion));
    FailAllocation(Nth);
    const EFI_STATUS Status = Change(kSaveQuestion);
    FailAllocation(0);
    const bool Saved = StoredSettings()->TargetAddress.Addr[3] == 100 + Nth;
    // The CHAP name has to be new exactly when the address is, so neither variable may be written
    // alone.
    EXPECT_EQ(Saved, StoredChap()->CHAPName == Round) << Nth;
    EXPECT_EQ(Saved, Status == EFI_SUCCESS) << Nth;
  }
}

// A field that could not be shown back to the browser is not taken behind its back.
TEST_F(IscsiForm, AFieldIsTakenOnlyWhenTheBrowserHearsOfIt) {
  FillFirstPort();
  const UINT64 Before = AllocationCount();
  ASSERT_SUCCESS(Type(Typed.TargetAddress, u"192.168.5.100", kTargetAddressQuestion));
  const UINT64 Needed = AllocationCount() - Before;
  ASSERT_LT(Needed, 150);
  for (UINT64 Nth = 1; Nth <= Needed; ++Nth) {
    // Starts at 101, apart from the 100 typed for the count, so that each round's text is new.
    const std::string Round = std::to_string(100 + Nth);
    FailAllocation(Nth);
    const EFI_STATUS Status =
        Type(Typed.TargetAddress, u"192.168.5." + std::u16string(Round.begin(), Round.end()), kTargetAddressQuestion);
    FailAllocation(0);
    // Overwrites Typed with what the driver holds, which shows whether the address was taken.
    ASSERT_SUCCESS(Enter(0));
    EXPECT_EQ(FieldView(Typed.TargetAddress) == u"192.168.5." + std::u16string(Round.begin(), Round.end()),
              Status == EFI_SUCCESS)
        << Nth;
  }
}

TEST_F(IscsiForm, DhcpHidesTheTargetOnlyWhileItIsOn) {
  ASSERT_SUCCESS(Enter(0));
  Typed.InitiatorByDhcp = TRUE;
  Typed.TargetByDhcp = TRUE;
  ASSERT_SUCCESS(Change(kInitiatorByDhcpQuestion));
  EXPECT_EQ(Typed.TargetByDhcp, TRUE);
  // Switching off DHCP for the initiator has to clear the target's flag too, though the user did
  // not touch that one.
  Typed.InitiatorByDhcp = FALSE;
  ASSERT_SUCCESS(Change(kInitiatorByDhcpQuestion));
  EXPECT_EQ(Typed.TargetByDhcp, FALSE);
}

TEST_F(IscsiForm, TheInitiatorNameGoesThroughTheProtocol) {
  EXPECT_EQ(Type(Typed.InitiatorName, u"iqn.x y", kInitiatorNameQuestion), EFI_PROTOCOL_ERROR);
  EXPECT_EQ(Popup, "Invalid iSCSI Name!");
  EXPECT_EQ(Request, EFI_BROWSER_ACTION_REQUEST_FORM_APPLY);
  // A character outside ASCII gets another status than the blank above, which is ASCII but not
  // allowed in a name.
  EXPECT_EQ(Type(Typed.InitiatorName, u"iqn.\u0101", kInitiatorNameQuestion), EFI_INVALID_PARAMETER);

  EXPECT_SUCCESS(Type(Typed.InitiatorName, u"IQN.2004-05.Com.Example:Host", kInitiatorNameQuestion));
  EXPECT_EQ(Request, EFI_BROWSER_ACTION_REQUEST_FORM_APPLY);
  EXPECT_EQ(FieldView(Typed.InitiatorName), u"iqn.2004-05.com.example:host");
  EXPECT_EQ(FieldView(Extract().InitiatorName), u"iqn.2004-05.com.example:host");
}

TEST_F(IscsiForm, AnswersOnlyForItsOwnStore) {
  const CHAR16* Progress = nullptr;
  CHAR16* Results = nullptr;
  EXPECT_EQ(Access->ExtractConfig(Access, DUMMY_CONFIG_HEADER.data(), &Progress, &Results), EFI_NOT_FOUND);
  EXPECT_EQ(Access->ExtractConfig(Access, nullptr, nullptr, &Results), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Access->RouteConfig(Access, DUMMY_CONFIG_HEADER.data(), &Progress), EFI_NOT_FOUND);
  EXPECT_EQ(Progress, DUMMY_CONFIG_HEADER.data());
  EXPECT_EQ(Access->RouteConfig(Access, nullptr, &Progress), EFI_INVALID_PARAMETER);

  const Text Header = *BuildConfigHeader(kIscsiFormSetGuid, kIscsiStoreName);
  const Text Config = *WholeBlockRequest(Header, sizeof(Store));
  EXPECT_SUCCESS(Access->RouteConfig(Access, Config.CStr(), &Progress));
  EXPECT_EQ(Progress, Config.end());

  // A whole-store answer even to a request without offsets.
  Owned<CHAR16> Answer;
  EXPECT_SUCCESS(Access->ExtractConfig(Access, nullptr, &Progress, Answer.Out()));
  // 68A is 1674, the size of the store in bytes, counted from offset 0.
  EXPECT_TRUE(BoundedView(Answer.Get()).contains(u"&OFFSET=0&WIDTH=000000000000068A&VALUE="));

  EFI_BROWSER_ACTION_REQUEST Ignored = 0;
  // The value is null, so these actions have to be turned down before it is looked at.
  EXPECT_EQ(Access->Callback(Access, EFI_BROWSER_ACTION_RETRIEVE, kEnableQuestion, 0, nullptr, &Ignored),
            EFI_UNSUPPORTED);
  EXPECT_EQ(Access->Callback(Access, EFI_BROWSER_ACTION_FORM_OPEN, kEnableQuestion, 0, nullptr, &Ignored),
            EFI_UNSUPPORTED);
}

// The references that the main form holds, as prompt and help.
std::vector<std::u16string> PortRows(EFI_HII_HANDLE Form) {
  std::vector<std::u16string> Rows;
  const Buffer List = ExportPackageList(Form).value();
  for (const HiiPackage Package : PackagesOf(List).value()) {
    if (Package.Type() != EFI_HII_PACKAGE_FORMS)
      continue;
    for (const HiiOpcode Opcode : OpcodesOf(Package.Data()).value()) {
      // As gives null for other opcodes. The ports' questions are numbered from kFirstPortQuestion
      // up, so references with lower numbers are left out.
      const auto* const Ref = Opcode.As<EFI_IFR_REF>();
      if (Ref == nullptr || Ref->Question.QuestionId < kFirstPortQuestion)
        continue;
      EXPECT_EQ(Ref->FormId, kPortForm);
      EXPECT_EQ(Ref->Question.Flags, EFI_IFR_FLAG_CALLBACK);
      Rows.push_back(std::u16string(LookupHiiString(Form, Ref->Question.Header.Prompt)->View()) + u" / " +
                     std::u16string(LookupHiiString(Form, Ref->Question.Header.Help)->View()));
    }
  }
  return Rows;
}

TEST_F(IscsiForm, ListsThePortsInTheOrderTheyStarted) {
  const EFI_HII_HANDLE Form = ListHiiHandles()->back();
  ASSERT_SUCCESS(StopPort(First));
  EXPECT_EQ(PortRows(Form), std::vector<std::u16string>{});
  // Started in the opposite order to their addresses, so a list sorted by MAC would fail.
  for (const Wire* Port : {&Second, &First})
    ASSERT_SUCCESS(gBS->ConnectController(Port->Handle(), nullptr, nullptr, TRUE));
  EXPECT_EQ(PortRows(Form), (std::vector<std::u16string>{
                                u"Port 52-54-00-12-34-57 / Set the iSCSI parameters on port 52-54-00-12-34-57",
                                u"Port 52-54-00-12-34-56 / Set the iSCSI parameters on port 52-54-00-12-34-56"}));
  // Position 0 is the second port now, the one stopped next, so the form is left showing a port
  // that is gone.
  ASSERT_SUCCESS(Enter(0));
  ASSERT_SUCCESS(StopPort(Second));
  EXPECT_EQ(PortRows(Form).size(), 1);
  // The port that was shown has gone, so there is nothing to change or save.
  EXPECT_EQ(Change(kSaveQuestion), EFI_NOT_FOUND);
  // The first port has moved up to position 0.
  ASSERT_SUCCESS(Enter(0));
  EXPECT_EQ(LookupHiiString(Form, IscsiFormText.PortTitle)->View(), TextView(u"Port 52-54-00-12-34-56"));
}

TEST_F(IscsiForm, PortsThatHaveGoneLoseTheirSettings) {
  constexpr CHAR16 kGone[] = u"52-54-00-AA-BB-CC";
  // A VLAN is part of a port's name: a backslash and 0007 follow the MAC. This port counts as gone
  // although its MAC is the first port's.
  constexpr CHAR16 kGoneVlan[] = u"52-54-00-12-34-56\\0007";
  for (const CHAR16* Port : {kGone, kGoneVlan, kFirstPort}) {
    ASSERT_SUCCESS(::Store(Port, IscsiPortSettings{.Enabled = TRUE}));
    ASSERT_SUCCESS(::Store(Port, IscsiChapSettings{.CHAPType = kChapOneWay}));
  }
  // The gone ones, the first port twice, and one whose MAC length is out of bounds.
  std::vector<UINT8> List = {5};
  // An entry is 35 bytes: the MAC padded to 32, its length, and the VLAN with its low byte first.
  // The 5 ahead of them is the number of entries.
  const auto Add = [&](std::vector<UINT8> Mac, UINT16 Vlan, UINT8 Length) {
    Mac.resize(32);
    List.insert(List.end(), Mac.begin(), Mac.end());
    List.push_back(Length);
    List.push_back(Vlan & 0xFF);
    List.push_back(Vlan >> 8);
  };
  Add({0x52, 0x54, 0x00, 0xAA, 0xBB, 0xCC}, 0, 6);
  Add({0x52, 0x54, 0x00, 0x12, 0x34, 0x56}, 7, 6);
  Add({0x52, 0x54, 0x00, 0x12, 0x34, 0x56}, 0, 6);
  Add({}, 0, 200);
  Add({0x52, 0x54, 0x00, 0x12, 0x34, 0x56}, 0, 6);
  ASSERT_SUCCESS(WriteVariable(u"iSCSIDeviceList", kIscsiFormSetGuid, kIscsiVariableAttributes, List));

  Extract();
  for (const CHAR16* Port : {kGone, kGoneVlan}) {
    EXPECT_FALSE(StoredSettings(Port));
    EXPECT_FALSE(StoredChap(Port));
  }
  EXPECT_TRUE(StoredSettings() && StoredChap());
  const Buffer Written = PlatVariableReadAlloc(u"iSCSIDeviceList", kIscsiFormSetGuid).value();
  // The list now holds the ports that are there: the first, and also the second, which this test
  // does not start. Entries begin at 1 and 36, and the sixth bytes of their MACs, 56 and 57, tell
  // them apart.
  ASSERT_EQ(Written.size(), 1 + 2 * 35);
  EXPECT_EQ(Written[0], 2);
  EXPECT_EQ(Written[1 + 5], 0x56);
  EXPECT_EQ(Written[1 + 32], 6);
  EXPECT_EQ(Written[1 + 35 + 5], 0x57);

  // Once for each load of the form.
  ASSERT_SUCCESS(::Store(kGone, IscsiPortSettings{}));
  Extract();
  EXPECT_TRUE(StoredSettings(kGone));
}

// A port whose address cannot be read might be any of those listed, so none of them is forgotten.
TEST_F(IscsiForm, APortThatCannotBeToldKeepsTheListAsItIs) {
  constexpr CHAR16 kGone[] = u"52-54-00-AA-BB-CC";
  ASSERT_SUCCESS(::Store(kGone, IscsiPortSettings{.Enabled = TRUE}));
  const std::vector<UINT8> List = [] {
    std::vector<UINT8> Bytes = {1, 0x52, 0x54, 0x00, 0xAA, 0xBB, 0xCC};
    Bytes.resize(1 + 32);
    Bytes.insert(Bytes.end(), {6, 0, 0});
    return Bytes;
  }();
  ASSERT_SUCCESS(WriteVariable(u"iSCSIDeviceList", kIscsiFormSetGuid, kIscsiVariableAttributes, List));
  // Neither function gives out a child, so the address of this port cannot be read.
  const EFI_SERVICE_BINDING_PROTOCOL Nameless{
      [](EFI_SERVICE_BINDING_PROTOCOL*, EFI_HANDLE*) { return EFI_DEVICE_ERROR; },
      [](EFI_SERVICE_BINDING_PROTOCOL*, EFI_HANDLE) { return EFI_DEVICE_ERROR; }};
  const EFI_HANDLE Bare = Install(EFI_MANAGED_NETWORK_PROTOCOL::ServiceBindingGuid, &Nameless);

  Extract();
  EXPECT_TRUE(StoredSettings(kGone));
  const Buffer Kept = PlatVariableReadAlloc(u"iSCSIDeviceList", kIscsiFormSetGuid).value();
  EXPECT_EQ(std::vector<UINT8>(Kept.begin(), Kept.end()), List);
  // Nameless lives in this test, so its protocol has to go before the test returns.
  gBS->UninstallProtocolInterface(Bare, &EFI_MANAGED_NETWORK_PROTOCOL::ServiceBindingGuid, &Nameless);
}

TEST_F(IscsiForm, ShortOrDamagedVariablesAreNotTakenForSettings) {
  // 40 bytes, where the settings take 259.
  ASSERT_SUCCESS(WriteVariable(kFirstPort, kIscsiSettingsVendor, kIscsiVariableAttributes, std::vector<UINT8>(40, 1)));
  IscsiChapSettings Chap;
  // No text has a terminator, so the reader has to end each one itself, at the cost of its last
  // character: kChapNameSize - 1 are left. CHAPType is set afterwards, so that it at least is a
  // proper value.
  std::ranges::fill(BytesOf(Chap), 'x');
  Chap.CHAPType = kChapOneWay;
  ASSERT_SUCCESS(::Store(kFirstPort, Chap));
  const auto Port = ReadPortIdentity(First.Handle()).value();
  EXPECT_EQ(Port.MacText, TextView(kFirstPort));
  EXPECT_EQ(ReadPortSettings(Port).error(), EFI_BAD_BUFFER_SIZE);
  const auto Read = ReadChapSettings(Port).value();
  EXPECT_EQ(FieldView(Read.CHAPName).size(), kChapNameSize - 1);
  EXPECT_EQ(FieldView(Read.ReverseCHAPSecret).size(), kChapSecretSize - 1);

  ASSERT_SUCCESS(StopPort(First));
  ASSERT_SUCCESS(gBS->ConnectController(First.Handle(), nullptr, nullptr, TRUE));
  ASSERT_SUCCESS(Enter(0));
  // The short settings were passed over for the defaults, while the CHAP variable, which has its
  // full size, was still used.
  EXPECT_EQ(FieldView(Typed.IsidText), u"125400123456");
  EXPECT_EQ(FieldView(Typed.CHAPName), std::u16string(kChapNameSize - 1, u'x'));
}

}  // namespace
