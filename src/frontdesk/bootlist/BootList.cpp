// Listing the boot options, and booting the one chosen.
#include "frontdesk/bootlist/BootList.h"

#include "frontdesk/bootmanager/AutoOptions.h"
#include "lib/base/Debug.h"
#include "lib/base/Popup.h"
#include "lib/hii/StringTable.h"
#include "lib/loadoption/Order.h"

namespace {

struct BootListMessages : StringTable {
  EFI_STRING_ID Title = Add(2, u"Boot Manager", u"Gestionnaire de démarrage");
  EFI_STRING_ID Help =
      Add(3, u"This selection will take you to the Boot Manager", u"Ce choix mène au gestionnaire de démarrage");
  EFI_STRING_ID Keys =
      Add(4,
          u"Use the <↑> and <↓> keys to choose a boot option, the <Enter> key to select a boot option, "
          u"and the <Esc> key to exit the Boot Manager Menu.",
          u"Choisissez une option avec les touches <↑> et <↓>, lancez-la avec <Entrée> et quittez le "
          u"menu de démarrage avec <Échap>.");
  EFI_STRING_ID Menu = Add(5, u"Boot Manager Menu", u"Menu de démarrage");
  EFI_STRING_ID AnyKey = Add(6, u"Press any key to continue...", u"Appuyez sur une touche pour continuer...");
  EFI_STRING_ID Blank = Add(7, u"");
};
constexpr BootListMessages BootListText;
constexpr auto kStrings = StringPackages<kEnglishAndFrench, BootListMessages>();

constexpr EFI_GUID kFormSetGuid = "847BC3FE-B974-446D-9449-5AD5412E993B"_guid;
constexpr EFI_GUID kVendorGuid = "1DDDBE15-481D-4D2B-8277-B191EAF66525"_guid;
constexpr EFI_FORM_ID kForm = 0x1000;
constexpr UINT16 kListStart = 0, kListEnd = 1;

// The options' ids count from 1 and stay below this one, which is there only to be told when the form opens.
constexpr EFI_QUESTION_ID kOpening = 0x1212;

// clang-format off
constexpr auto kForms = Ifr::FormPackage(Ifr::FormSet(
    {kFormSetGuid, BootListText.Title, BootListText.Help}, Ifr::Classes(FrontPageEntryClassGuid),
    Ifr::Form(kForm, BootListText.Title,
        Ifr::Subtitle(BootListText.Blank), Ifr::Subtitle(BootListText.Menu), Ifr::Subtitle(BootListText.Blank),
        Ifr::SuppressIf(Ifr::kAlways, Ifr::Action({kOpening, BootListText.Blank, BootListText.Blank})),
        Ifr::Label(kListStart), Ifr::Label(kListEnd),
        Ifr::Subtitle(BootListText.Blank), Ifr::Subtitle(BootListText.Keys))));
// clang-format on

// By device type. The last serves every further type.
constexpr TextView kLegacyGroupNames[] = {
    u"Legacy BEV",    u"Legacy Floppy", u"Legacy Hard Drive",       u"Legacy CD ROM",
    u"Legacy PCMCIA", u"Legacy USB",    u"Legacy Embedded Network", u"Legacy Unknown Device",
};

std::optional<UINTN> LegacyGroupOf(const LoadOptionRecord& Option) {
  constexpr UINT16 kTypeMask = 0xF;
  const auto* const Node = Option.FilePath.First().As<BBS_BBS_DEVICE_PATH>();
  if (Node == nullptr)
    return std::nullopt;
  return std::min<UINTN>(Node->DeviceType & kTypeMask, std::size(kLegacyGroupNames) - 1);
}

// Moves each legacy option up to the others of its group.
EFI_STATUS GroupLegacyOptions() {
  OptionOrder Order = TRY(ReadOptionOrder(LoadOptionTypeBoot));
  std::array<UINTN, std::size(kLegacyGroupNames)> Ends{};  // The position after each group; 0 until it is met.
  for (UINTN Position = 0; Position < Order.size(); ++Position) {
    const auto Option = ReadLoadOption(LoadOptionTypeBoot, Order[Position]);
    const auto Group = Option ? LegacyGroupOf(*Option) : std::nullopt;
    if (!Group)
      continue;
    PlatDebugPrint(DEBUG_ERROR, "[BootManager] ==== Find Legacy Boot Option  0x%x! ==== \n", Position);
    const UINTN Place = Ends[*Group];
    if (Place == 0) {
      Ends[*Group] = Position + 1;
      continue;
    }
    std::rotate(Order.begin() + Place, Order.begin() + Position, Order.begin() + Position + 1);
    for (UINTN& End : Ends)
      End += End >= Place;
  }
  return Order.empty() ? EFI_SUCCESS : WriteOptionOrder(LoadOptionTypeBoot, Order);
}

}  // namespace

BootList::BootList(const VideoModes& Video) : FormSetOwner(kFormSetGuid, kVendorGuid), mVideo(Video) {}

EFI_STATUS BootList::Open() { return Publish(kForms, kStrings); }

EFI_STATUS BootList::OnCallback(const FormEvent& Event) {
  if (Event.Action == EFI_BROWSER_ACTION_FORM_OPEN) {
    if (Event.Question != kOpening)
      return EFI_SUCCESS;
    // A store that cannot be written must not keep the user from booting.
    RefreshAutoBootOptions();
    GroupLegacyOptions();
    return BuildList();
  }
  if (Event.Action != EFI_BROWSER_ACTION_CHANGED)
    return EFI_UNSUPPORTED;
  if (!Event.IsComplete())
    return EFI_INVALID_PARAMETER;
  TRY(Boot(Event.Question));
  return BuildList();  // What was booted may have changed the options, and the ids go by position.
}

EFI_STATUS BootList::BuildList() {
  const auto Options = TRY(CollectLoadOptions());
  mStrings.Rewind();
  OpcodeStream Page;
  Page.AppendLabelOpcode(kListStart);
  std::optional<UINTN> OpenGroup;
  for (EFI_QUESTION_ID Id = 1; Id <= Options.size() && Id < kOpening; ++Id) {
    const LoadOptionRecord& Option = Options[Id - 1];
    if (!Option.IsOffered())
      continue;
    if (const auto Group = LegacyGroupOf(Option); Group != OpenGroup) {
      if (OpenGroup)
        Page.AppendEndOpcode();
      if (Group)
        Page.AppendSubtitleOpcode(TRY(mStrings.Add(kLegacyGroupNames[*Group])), true);
      OpenGroup = Group;
    }
    TRY(AppendOption(Page, Id, Option));
  }
  if (OpenGroup)
    Page.AppendEndOpcode();
  return UpdateForm(kForm, Page, kListEnd);
}

EFI_STATUS BootList::AppendOption(OpcodeStream& Page, EFI_QUESTION_ID Id, const LoadOptionRecord& Option) {
  const EFI_STRING_ID Prompt = TRY(mStrings.Add(Option.Description));
  const EFI_STRING_ID Help = TRY(mStrings.Add(DevicePathToDisplayText(Option.FilePath).Insert(0, u"Device Path : ")));
  Page.AppendActionOpcode(Id, Prompt, Help);
  return EFI_SUCCESS;
}

EFI_STATUS BootList::Boot(EFI_QUESTION_ID Id) {
  auto Options = TRY(CollectLoadOptions());
  if (Id == 0 || Id > Options.size())
    return EFI_INVALID_PARAMETER;
  LoadOptionRecord& Option = Options[Id - 1];
  BootFromForm(Option, mVideo);
  if (EFI_ERROR(Option.BootStatus)) {
    gST->ConOut->OutputString(gST->ConOut, TRY(LookupHiiString(Packages(), BootListText.AnyKey)).CStr());
    WaitForKeyStroke();
  }
  return EFI_SUCCESS;
}
