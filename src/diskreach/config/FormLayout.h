// The form "iSCSI Configuration": its variable store, its texts and its two forms.
#pragma once

#include "diskreach/config/Settings.h"
#include "diskreach/config/TextForms.h"
#include "lib/hii/Form.h"
#include "lib/hii/StringTable.h"
#include "lib/net/Address.h"

// The same text stands in narrow letters in the form's VarStore. Requests from the browser name
// the store by it, so the two must change together.
inline constexpr CHAR16 kIscsiStoreName[] = u"ISCSI_CONFIG_IFR_NVDATA";

// UCS-2 texts. One that fills its field has no terminator.
struct ISCSI_CONFIG_IFR_NVDATA {
  // Takes 224 units of two bytes, which puts the next field at 448.
  CHAR16 InitiatorName[kIscsiNameSize];
  // The one-byte fields come in pairs, here and at TargetByDhcp, so each text after them starts at
  // an even offset and the compiler adds no padding.
  UINT8 Enabled;
  UINT8 InitiatorByDhcp;
  CHAR16 InitiatorAddress[kLongestAddressText + 1];
  CHAR16 SubnetMask[kLongestAddressText + 1];
  CHAR16 Gateway[kLongestAddressText + 1];
  CHAR16 TargetName[kIscsiNameSize];
  CHAR16 TargetAddress[kLongestAddressText + 1];
  // A number, not text: the form edits it with a numeric question, and SavePort replaces 0 with
  // the default.
  UINT16 TargetPort;
  CHAR16 BootLun[kLunTextSize];
  UINT8 TargetByDhcp;
  UINT8 CHAPType;
  CHAR16 CHAPName[kChapNameSize];
  // Holds a typed secret only until TakeSecret has copied it and wiped the field. FillPortFields
  // leaves it empty.
  CHAR16 CHAPSecret[kChapSecretSize];
  CHAR16 ReverseCHAPName[kChapNameSize];
  CHAR16 ReverseCHAPSecret[kChapSecretSize];
  CHAR16 IsidText[kIsidTextSize];
};
// The questions reach their values by byte offset, so a moved field would make the browser and the
// driver read different bytes. These checks stop the build when a size or the order changes.
static_assert(sizeof(ISCSI_CONFIG_IFR_NVDATA) == 1674);
// Two flag bytes follow the 448 of the initiator name, then three addresses of 32 bytes each: 450
// + 96 = 546.
static_assert(offsetof(ISCSI_CONFIG_IFR_NVDATA, Enabled) == 448 &&
              offsetof(ISCSI_CONFIG_IFR_NVDATA, TargetName) == 546);
// The target name takes 448 bytes and its address 32: 546 + 480 = 1026. The port's 2 bytes and the
// LUN text's 42 then lead to 1070.
static_assert(offsetof(ISCSI_CONFIG_IFR_NVDATA, TargetPort) == 1026 &&
              offsetof(ISCSI_CONFIG_IFR_NVDATA, TargetByDhcp) == 1070);
// A CHAP name takes 254 bytes and a secret 34. So 1326 + 34 + 254 = 1614, and 34 more give 1648,
// where the 26 bytes of the ISID text begin.
static_assert(offsetof(ISCSI_CONFIG_IFR_NVDATA, CHAPSecret) == 1326 &&
              offsetof(ISCSI_CONFIG_IFR_NVDATA, ReverseCHAPSecret) == 1614 &&
              offsetof(ISCSI_CONFIG_IFR_NVDATA, IsidText) == 1648);

// Must not be 0, which in a question's header stands for no store at all.
inline constexpr EFI_VARSTORE_ID kIscsiStore = 1;
inline constexpr EFI_FORM_ID kMainForm = 1, kPortForm = 2;
// Marks the place for the port rows in the main form. The end label follows it directly, so the
// list is empty as built.
inline constexpr UINT16 kPortListLabel = 0x1234;

// Ids must be unique across both forms. Questions 1 to 4 are built without the callback flag, so
// their values wait in the browser's data until SavePort reads them. Those made through Field, 257
// to 266 and 268 to 270, carry the flag and are handled as soon as they change.
enum IscsiQuestion : EFI_QUESTION_ID {
  kEnableQuestion = 1,
  kTargetByDhcpQuestion = 2,
  kTargetPortQuestion = 3,
  kChapTypeQuestion = 4,
  kBackQuestion = 5,
  kInitiatorNameQuestion = 257,
  kInitiatorByDhcpQuestion = 258,
  kInitiatorAddressQuestion = 259,
  kSubnetMaskQuestion = 260,
  kGatewayQuestion = 261,
  kTargetAddressQuestion = 262,
  kChapNameQuestion = 263,
  kChapSecretQuestion = 264,
  kReverseChapNameQuestion = 265,
  kReverseChapSecretQuestion = 266,
  kSaveQuestion = 267,
  kTargetNameQuestion = 268,
  kBootLunQuestion = 269,
  kIsidQuestion = 270,
  // Lies far above the fixed ids, so the ports can count upwards without meeting them: the third
  // port has 0x1002.
  kFirstPortQuestion = 0x1000,  // One for each port, in the order of the list.
};

// The ids run from 2 to 42 in the order of declaration, without a gap. Id 1 is left out because an
// HII string package keeps the name of its language there.
struct IscsiFormMessages : StringTable {
  EFI_STRING_ID FormSetTitle = Add(2, u"iSCSI Configuration");
  EFI_STRING_ID FormSetHelp = Add(3, u"Configure the iSCSI parameters.");
  EFI_STRING_ID MainTitle = Add(4, u"iSCSI Configuration");
  EFI_STRING_ID InitiatorName = Add(5, u"iSCSI Initiator Name");
  EFI_STRING_ID InitiatorNameHelp =
      Add(6, u"The worldwide unique name of the initiator. Only iqn. format is accepted.");
  EFI_STRING_ID PortTitle = Add(7, u"Port");  // Names the port at run time.
  EFI_STRING_ID Enable = Add(8, u"Enable iSCSI");
  EFI_STRING_ID EnableHelp = Add(9, u"Log in to the target when this port starts.");
  EFI_STRING_ID Dhcp = Add(10, u"Enable DHCP");
  EFI_STRING_ID DhcpHelp = Add(11, u"Get the initiator's address, mask and gateway from a DHCP server.");
  EFI_STRING_ID InitiatorAddress = Add(12, u"  Initiator IP Address");
  EFI_STRING_ID SubnetMask = Add(13, u"  Initiator Subnet Mask");
  EFI_STRING_ID Gateway = Add(14, u"  Gateway");
  EFI_STRING_ID AddressHelp = Add(15, u"Enter IP address in dotted-decimal notation.");
  EFI_STRING_ID TargetByDhcp = Add(16, u"Get target info via DHCP");
  EFI_STRING_ID TargetByDhcpHelp = Add(17, u"Take the target from the root path that the DHCP server offers.");
  EFI_STRING_ID TargetName = Add(18, u"  Target Name");
  EFI_STRING_ID NameHelp = Add(19, u"An iSCSI name in iqn. format, such as iqn.2004-05.com.example:disk1.");
  EFI_STRING_ID TargetAddress = Add(20, u"  Target IP Address");
  EFI_STRING_ID TargetPort = Add(21, u"  Target Port");
  // SavePort makes this true by putting the default in place of 0, so the text and that line
  // belong together.
  EFI_STRING_ID TargetPortHelp = Add(22, u"The TCP port of the target; 0 stands for 3260.");
  EFI_STRING_ID BootLun = Add(23, u"  Boot LUN");
  EFI_STRING_ID BootLunHelp = Add(24,
                                  u"Hexadecimal representation of the LU number. Examples are: 4752-3A4F-6b7e-2F99, "
                                  u"6734-9-156f-127, 4186-9");
  EFI_STRING_ID ChapType = Add(25, u"CHAP Type");
  EFI_STRING_ID ChapTypeHelp = Add(26, u"None, One way CHAP or mutual CHAP");
  EFI_STRING_ID ChapNone = Add(27, u"None");
  EFI_STRING_ID ChapOneWay = Add(28, u"One way");
  EFI_STRING_ID ChapMutual = Add(29, u"Mutual");
  EFI_STRING_ID ChapName = Add(30, u"  CHAP Name");
  EFI_STRING_ID ChapNameHelp = Add(31, u"The name under which this initiator answers the target's challenge.");
  EFI_STRING_ID ChapSecret = Add(32, u"  CHAP Secret");
  // The form enforces the same limits through kShortestSecret and kLongestSecret; a change to one
  // needs a change to the other.
  EFI_STRING_ID SecretHelp = Add(33, u"The minimum length is 12 bytes and the maximum length is 16 bytes.");
  EFI_STRING_ID ReverseChapName = Add(34, u"  Reverse CHAP Name");
  EFI_STRING_ID ReverseChapNameHelp = Add(35, u"The name that the target must answer with under mutual CHAP.");
  EFI_STRING_ID ReverseChapSecret = Add(36, u"  Reverse CHAP Secret");
  EFI_STRING_ID Isid = Add(37, u"ISID");
  // ChangeIsid does what this example says, and it refuses anything but six digits.
  EFI_STRING_ID IsidHelp = Add(38,
                               u"OUI-format ISID in 6 bytes, default value are derived from MAC address. Only last 3 "
                               u"bytes are configurable. Example: update 0ABBCCDDEEFF to 0ABBCCF07901 by input "
                               u"F07901.");
  EFI_STRING_ID Save = Add(39, u"Save Changes");
  EFI_STRING_ID SaveHelp = Add(40, u"Check these settings and keep them for the next start.");
  EFI_STRING_ID Back = Add(41, u"Back to Previous Page");
  EFI_STRING_ID BackHelp = Add(42, u"Return to the list of ports.");
};
inline constexpr IscsiFormMessages IscsiFormText;

// Built from the same type that gives the form its ids, so a prompt and its text come from one
// declaration and cannot drift apart.
inline constexpr auto kIscsiStrings = StringPackages<kEnglishOnly, IscsiFormMessages>();

// Runs at compile time and yields the finished form package. The helpers at the top fix what
// similar questions share; the tree below them sets the order on the screen.
inline constexpr auto kIscsiForms = [] {
  using Data = ISCSI_CONFIG_IFR_NVDATA;
  const IscsiFormMessages& Say = IscsiFormText;
  constexpr UINT8 kCallback = EFI_IFR_FLAG_CALLBACK;
  // The shortest name has the length of the prefix iqn. and the longest is 223, which leaves room
  // for a terminator and still fits in a UINT8.
  constexpr UINT8 kShortestName = 4, kLongestName = kIscsiNameSize - 1;
  constexpr UINT8 kLongestChapName = kChapNameSize - 1;
  // IFR keeps a password's limits in 16 bits and a string's in 8, hence the wider type. The
  // longest secret is 17 - 1 = 16 characters.
  constexpr UINT16 kShortestSecret = 12, kLongestSecret = kChapSecretSize - 1;
  // Ties a question to the store and sets its callback flag. A question that must not call the
  // driver on a change is written out without this helper.
  const auto Field = [](IscsiQuestion Id, EFI_STRING_ID Prompt, EFI_STRING_ID Help, UINT16 Offset) {
    return Ifr::Question{Id, Prompt, Help, kIscsiStore, Offset, kCallback};
  };
  const auto Address = [&](IscsiQuestion Id, EFI_STRING_ID Prompt, UINT16 Offset) {
    return Ifr::String(Field(Id, Prompt, Say.AddressHelp, Offset), kShortestAddressText, kLongestAddressText);
  };
  // A secret is typed twice and never shown; the driver never hands it back to the browser.
  const auto Secret = [&](IscsiQuestion Id, EFI_STRING_ID Prompt, UINT16 Offset) {
    return Ifr::Password(Field(Id, Prompt, Say.SecretHelp, Offset), kShortestSecret, kLongestSecret);
  };
  // The browser evaluates these conditions itself against the current answers, so fields appear
  // and vanish as the user changes a box, before anything is saved.
  const auto IsDhcp = Ifr::Equals(kInitiatorByDhcpQuestion, TRUE);
  const auto IsChapNone = Ifr::Equals(kChapTypeQuestion, kChapNone);

  // A suppressed question is hidden but keeps its value in the store. The target fields depend on
  // the TargetByDhcp box alone, and that box is itself hidden without DHCP, which is why
  // ChangePortField has to clear it. The limits on texts bind only what is typed in the browser.
  // The ISID field takes 6 to 12 characters, so it has room for the whole ISID as shown as well as
  // for the six digits that the user enters.
  return Ifr::FormPackage(Ifr::FormSet(
      {kIscsiFormSetGuid, Say.FormSetTitle, Say.FormSetHelp}, Ifr::Classes(EFI_HII_PLATFORM_SETUP_FORMSET_GUID),
      Ifr::DefaultStore(EFI_HII_DEFAULT_CLASS_STANDARD), Ifr::DefaultStore(EFI_HII_DEFAULT_CLASS_MANUFACTURING),
      Ifr::VarStore<Data>(kIscsiStore, kIscsiFormSetGuid, "ISCSI_CONFIG_IFR_NVDATA"),
      Ifr::Form(kMainForm, Say.MainTitle,
                Ifr::String(Field(kInitiatorNameQuestion, Say.InitiatorName, Say.InitiatorNameHelp,
                                  offsetof(Data, InitiatorName)),
                            kShortestName, kLongestName),
                Ifr::Label(kPortListLabel), Ifr::Label(kEndLabel)),
      Ifr::Form(
          kPortForm, Say.PortTitle,
          Ifr::Checkbox({kEnableQuestion, Say.Enable, Say.EnableHelp, kIscsiStore, offsetof(Data, Enabled)}),
          Ifr::Checkbox(Field(kInitiatorByDhcpQuestion, Say.Dhcp, Say.DhcpHelp, offsetof(Data, InitiatorByDhcp))),
          Ifr::SuppressIf(IsDhcp,
                          Address(kInitiatorAddressQuestion, Say.InitiatorAddress, offsetof(Data, InitiatorAddress)),
                          Address(kSubnetMaskQuestion, Say.SubnetMask, offsetof(Data, SubnetMask)),
                          Address(kGatewayQuestion, Say.Gateway, offsetof(Data, Gateway))),
          Ifr::SuppressIf(!IsDhcp, Ifr::Checkbox({kTargetByDhcpQuestion, Say.TargetByDhcp, Say.TargetByDhcpHelp,
                                                  kIscsiStore, offsetof(Data, TargetByDhcp)})),
          Ifr::SuppressIf(
              Ifr::Equals(kTargetByDhcpQuestion, TRUE),
              Ifr::String(Field(kTargetNameQuestion, Say.TargetName, Say.NameHelp, offsetof(Data, TargetName)),
                          kShortestName, kLongestName),
              Address(kTargetAddressQuestion, Say.TargetAddress, offsetof(Data, TargetAddress)),
              Ifr::Numeric<UINT16>(
                  {kTargetPortQuestion, Say.TargetPort, Say.TargetPortHelp, kIscsiStore, offsetof(Data, TargetPort)},
                  {.Maximum = MAX_UINT16}),
              Ifr::String(Field(kBootLunQuestion, Say.BootLun, Say.BootLunHelp, offsetof(Data, BootLun)), 1,
                          kLunTextSize - 1)),
          Ifr::OneOf<UINT8>({kChapTypeQuestion, Say.ChapType, Say.ChapTypeHelp, kIscsiStore, offsetof(Data, CHAPType)},
                            Ifr::Option(Say.ChapNone, UINT8{kChapNone}, EFI_IFR_OPTION_DEFAULT),
                            Ifr::Option(Say.ChapOneWay, UINT8{kChapOneWay}),
                            Ifr::Option(Say.ChapMutual, UINT8{kChapMutual})),
          Ifr::SuppressIf(
              IsChapNone,
              Ifr::String(Field(kChapNameQuestion, Say.ChapName, Say.ChapNameHelp, offsetof(Data, CHAPName)), 0,
                          kLongestChapName),
              Secret(kChapSecretQuestion, Say.ChapSecret, offsetof(Data, CHAPSecret))),
          Ifr::SuppressIf(!Ifr::Equals(kChapTypeQuestion, kChapMutual),
                          Ifr::String(Field(kReverseChapNameQuestion, Say.ReverseChapName, Say.ReverseChapNameHelp,
                                            offsetof(Data, ReverseCHAPName)),
                                      0, kLongestChapName),
                          Secret(kReverseChapSecretQuestion, Say.ReverseChapSecret, offsetof(Data, ReverseCHAPSecret))),
          Ifr::String(Field(kIsidQuestion, Say.Isid, Say.IsidHelp, offsetof(Data, IsidText)), 6, kIsidTextSize - 1),
          Ifr::Action({kSaveQuestion, Say.Save, Say.SaveHelp}),
          Ifr::Goto({kBackQuestion, Say.Back, Say.BackHelp}, kMainForm))));
}();
