// The VLAN form set: its variable store, its texts and its two forms.
#pragma once

#include "lib/hii/Form.h"
#include "lib/hii/StringTable.h"

inline constexpr EFI_GUID kVlanFormSetGuid = "D79DF6B0-EF44-43BD-9797-43E93BCF5FA8"_guid;
inline constexpr UINTN kMostListedVlans = 100;

// Only a scratch area: it always starts empty, and the VLAN configuration protocol keeps the VLANs.
struct VlanNvData {
  UINT16 VlanId;
  UINT8 Priority;
  BOOLEAN Ticks[kMostListedVlans];  // The question id of each is its offset.
  UINT8 Padding;
};
static_assert(sizeof(VlanNvData) == 104 && offsetof(VlanNvData, Ticks) == 3);

inline constexpr EFI_VARSTORE_ID kVlanStore = 1;
inline constexpr const CHAR16* kVlanStoreName = u"VlanNvData";
inline constexpr EFI_FORM_ID kListForm = 1, kEntryForm = 2;
inline constexpr UINT16 kListLabel = 1;

enum VlanQuestion : EFI_QUESTION_ID {
  kIdQuestion = 1,
  kPriorityQuestion = 2,
  kAddQuestion = 0x1000,
  kRemoveQuestion = 0x2000,
  kEnterQuestion = 0x3000,
};

struct VlanMessages : StringTable {
  EFI_STRING_ID FormSetTitle = Add(2, u"VLAN Configuration");
  EFI_STRING_ID FormSetHelp = Add(3, u"VLAN configuration for this network device");
  EFI_STRING_ID FormTitle = Add(4, u"VLAN Configuration");
  EFI_STRING_ID FormHelp = Add(5, u"VLAN configuration for this network device");
  EFI_STRING_ID Enter = Add(6, u"Enter Configuration Menu");
  EFI_STRING_ID EnterHelp = Add(7, u"Press ENTER to enter configuration menu for VLAN configuration.");
  EFI_STRING_ID CreateHeading = Add(8, u"Create new VLAN");
  EFI_STRING_ID Id = Add(9, u"  VLAN ID");
  EFI_STRING_ID IdHelp = Add(10, u"VLAN ID of new VLAN or existing VLAN, valid value is 0~4094");
  EFI_STRING_ID Priority = Add(11, u"  Priority");
  EFI_STRING_ID PriorityHelp = Add(12, u"802.1Q Priority, valid value is 0~7");
  EFI_STRING_ID AddVlan = Add(13, u"Add VLAN");
  EFI_STRING_ID AddHelp = Add(14, u"Create a new VLAN or update existing VLAN");
  EFI_STRING_ID Blank = Add(15, u"");
  EFI_STRING_ID ListHeading = Add(16, u"Configured VLAN List");
  EFI_STRING_ID TickHelp = Add(17, u"Select for remove");
  EFI_STRING_ID RemoveVlan = Add(18, u"Remove VLAN");
  EFI_STRING_ID RemoveHelp = Add(19, u"Remove selected VLANs");
};
inline constexpr VlanMessages VlanText;
inline constexpr auto kVlanStrings = StringPackages<kEnglishOnly, VlanMessages>();

// clang-format off
inline constexpr auto kVlanForms = Ifr::FormPackage(Ifr::FormSet(
    {kVlanFormSetGuid, VlanText.FormSetTitle, VlanText.FormSetHelp}, Ifr::Classes(EFI_HII_PLATFORM_SETUP_FORMSET_GUID),
    Ifr::VarStore<VlanNvData>(kVlanStore, kVlanFormSetGuid, "VlanNvData"),
    Ifr::Form(kEntryForm, VlanText.FormTitle,
        Ifr::Goto({.Id = kEnterQuestion, .Prompt = VlanText.Enter, .Help = VlanText.EnterHelp,
                   .Flags = EFI_IFR_FLAG_CALLBACK}, kListForm)),
    Ifr::Form(kListForm, VlanText.FormTitle,
        Ifr::Subtitle(VlanText.CreateHeading),
        Ifr::Numeric<UINT16>({kIdQuestion, VlanText.Id, VlanText.IdHelp, kVlanStore, offsetof(VlanNvData, VlanId)},
                             {.Maximum = 4094}),
        Ifr::Numeric<UINT8>({kPriorityQuestion, VlanText.Priority, VlanText.PriorityHelp, kVlanStore,
                             offsetof(VlanNvData, Priority)}, {.Maximum = 7}),
        Ifr::Action({kAddQuestion, VlanText.AddVlan, VlanText.AddHelp}),
        Ifr::Subtitle(VlanText.Blank),
        Ifr::Subtitle(VlanText.ListHeading),
        Ifr::Label(kListLabel),
        Ifr::Label(kEndLabel),
        Ifr::Action({kRemoveQuestion, VlanText.RemoveVlan, VlanText.RemoveHelp}))));
// clang-format on
