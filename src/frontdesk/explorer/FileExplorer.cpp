// The file explorer's forms and their callback.
#include "frontdesk/explorer/FileExplorer.h"

#include "frontdesk/bootmanager/Reporting.h"
#include "lib/hii/StringTable.h"
#include "uefi/protocol/SimpleFileSystem.h"

namespace {

struct ExplorerMessages : StringTable {
  EFI_STRING_ID Blank = Add(2, u" ");
  EFI_STRING_ID Title = Add(3, u"File Explorer", u"Explorateur de fichiers");
  EFI_STRING_ID NewFile = Add(4, u"***NEW FILE***", u"***NOUVEAU FICHIER***");
  EFI_STRING_ID NewFileHelp =
      Add(5, u"This menu used to create a new file in current directory, jump to next page to name the new file",
          u"Crée un fichier dans ce répertoire ; son nom se saisit à la page suivante");
  EFI_STRING_ID FileTitle = Add(6, u"Create a new file", u"Créer un fichier");
  EFI_STRING_ID FolderTitle = Add(7, u"Create a new folder", u"Créer un dossier");
  EFI_STRING_ID FileName = Add(8, u"File Name", u"Nom du fichier");
  EFI_STRING_ID FileNameHelp = Add(9, u"Please input a name for the new file", u"Saisissez le nom du nouveau fichier");
  EFI_STRING_ID CreateFile = Add(10, u"Create File and Exit", u"Créer le fichier et quitter");
  EFI_STRING_ID Discard = Add(11, u"Discard Create and Exit", u"Quitter sans créer");
  EFI_STRING_ID NewFolder = Add(12, u"***NEW FOLDER***", u"***NOUVEAU DOSSIER***");
  EFI_STRING_ID NewFolderHelp =
      Add(13, u"This menu used to create a new folder in current directory, jump to next page to name the new folder",
          u"Crée un dossier dans ce répertoire ; son nom se saisit à la page suivante");
  EFI_STRING_ID FolderName = Add(14, u"Folder Name", u"Nom du dossier");
  EFI_STRING_ID FolderNameHelp =
      Add(15, u"Please input a name for the new folder", u"Saisissez le nom du nouveau dossier");
  EFI_STRING_ID CreateFolder = Add(16, u"Create Folder and Exit", u"Créer le dossier et quitter");
};
constexpr ExplorerMessages ExplorerText;
constexpr auto kStrings = StringPackages<kEnglishAndFrench, ExplorerMessages>();

constexpr EFI_GUID kFormSetGuid = "FE561596-E6BF-41A6-8376-C72B719874D0"_guid;
constexpr EFI_FORM_ID kListForm = 0x1000, kFileForm = 0x2000, kFolderForm = 0x3000;
constexpr EFI_QUESTION_ID kFileName = 0x2001, kCreateFile = 0x2002, kDiscardFile = 0x2003;
constexpr EFI_QUESTION_ID kFolderName = 0x3001, kCreateFolder = 0x3002, kDiscardFolder = 0x3003;
constexpr UINT8 kShortestName = 2, kLongestName = 20;

// Each page has ids that the one before did not, or the browser would keep its highlight where it was. They go round
// within their ranges.
constexpr EFI_QUESTION_ID kNewFileIds = 0x5000, kNewFolderIds = 0x6000, kNewItemIdCount = 0x1000;
constexpr EFI_QUESTION_ID kEntryIds = 0x8000, kEntryIdCount = 0x8000;
constexpr UINTN kLeastIdStep = 200;

constexpr Ifr::Question Interactive(EFI_QUESTION_ID Id, EFI_STRING_ID Prompt, EFI_STRING_ID Help = ExplorerText.Blank) {
  return {.Id = Id, .Prompt = Prompt, .Help = Help, .Flags = EFI_IFR_FLAG_CALLBACK};
}

// clang-format off
constexpr auto kForms = Ifr::FormPackage(Ifr::FormSet(
    {kFormSetGuid, ExplorerText.Title, ExplorerText.Blank}, Ifr::Classes(),
    Ifr::Form(kListForm, ExplorerText.Title, Ifr::Label(kListForm), Ifr::Label(kEndLabel)),
    Ifr::Form(kFileForm, ExplorerText.FileTitle,
        Ifr::String(Interactive(kFileName, ExplorerText.FileName, ExplorerText.FileNameHelp),
                    kShortestName, kLongestName),
        Ifr::Subtitle(ExplorerText.Blank),
        Ifr::Action(Interactive(kCreateFile, ExplorerText.CreateFile)),
        Ifr::Action(Interactive(kDiscardFile, ExplorerText.Discard))),
    Ifr::Form(kFolderForm, ExplorerText.FolderTitle,
        Ifr::String(Interactive(kFolderName, ExplorerText.FolderName, ExplorerText.FolderNameHelp),
                    kShortestName, kLongestName),
        Ifr::Subtitle(ExplorerText.Blank),
        Ifr::Action(Interactive(kCreateFolder, ExplorerText.CreateFolder)),
        Ifr::Action(Interactive(kDiscardFolder, ExplorerText.Discard)))));
// clang-format on

void AppendNewItemGotos(OpcodeStream& Page, UINT16 Turn) {
  Page.AppendGotoOpcode(Interactive(kNewFileIds + Turn, ExplorerText.NewFile, ExplorerText.NewFileHelp), kFileForm);
  Page.AppendGotoOpcode(Interactive(kNewFolderIds + Turn, ExplorerText.NewFolder, ExplorerText.NewFolderHelp),
                        kFolderForm);
  Page.Append(Ifr::Text(ExplorerText.Blank, ExplorerText.Blank));
}

}  // namespace

FileExplorer::FileExplorer() : FormSetOwner(kFormSetGuid, kFrontdeskFileGuid) {}

EFI_STATUS FileExplorer::Open() { return Publish(kForms, kStrings); }

EFI_STATUS FileExplorer::ExploreForFile(Handler OnChosen) {
  Visit This{OnChosen};
  const ScopedValue Visiting(mVisit, &This);
  TRY(BuildExplorerPage(TRY(ListVolumes()), false));
  return StatusOf(SendForm());
}

EFI_STATUS FileExplorer::BuildExplorerPage(ExplorerMenu Menu, bool IsDirectory) {
  // The old page's strings are written over. Should the new one fail half way, its entries must then do nothing.
  mVisit->IdBase += std::max(kLeastIdStep, mVisit->Menu.size());
  mVisit->Menu.Clear();
  mStrings.Rewind();

  OpcodeStream Page;
  Page.AppendLabelOpcode(kListForm);
  if (IsDirectory)
    AppendNewItemGotos(Page, mDirectoriesShown++ % kNewItemIdCount);
  for (UINTN Index = 0; Index < Menu.size(); ++Index) {
    const EFI_QUESTION_ID Id = kEntryIds + (mVisit->IdBase + Index) % kEntryIdCount;
    const Ifr::Question Entry = Interactive(Id, TRY(mStrings.Add(Menu[Index].Caption)));
    Page.Append(Menu[Index].IsDirectory ? Ifr::Goto(Entry, kListForm) : Ifr::Action(Entry));
  }
  TRY(UpdateForm(kListForm, Page));
  mVisit->Menu = std::move(Menu);
  return EFI_SUCCESS;
}

ExplorerEntry* FileExplorer::ExplorerEntryAt(EFI_QUESTION_ID Id) {
  const UINTN Index = (Id - mVisit->IdBase) % kEntryIdCount;
  return Id >= kEntryIds && Index < mVisit->Menu.size() ? &mVisit->Menu[Index] : nullptr;
}

EFI_STATUS FileExplorer::Enter(ExplorerEntry& Entry) {
  ExplorerMenu Menu = TRY(ListDirectory(Entry, kEntryIdCount));
  mVisit->Directory = std::move(Entry);
  return BuildExplorerPage(std::move(Menu), true);
}

EFI_STATUS FileExplorer::TakeName(EFI_STRING_ID Typed, Text& Name) {
  auto String = Typed != 0 ? LookupHiiString(Packages(), Typed) : Failure(EFI_NOT_FOUND);
  if (!String)
    return EFI_INVALID_PARAMETER;
  Name = *std::move(String);
  return EFI_SUCCESS;
}

EFI_STATUS FileExplorer::Create(const Text& Name, UINT64 Attributes) const {
  return Name.empty() ? EFI_SUCCESS : CreateExplorerItem(mVisit->Directory, Name, Attributes);
}

EFI_STATUS FileExplorer::OnCallback(const FormEvent& Event) {
  if (mVisit == nullptr || (Event.Action != EFI_BROWSER_ACTION_CHANGING && Event.Action != EFI_BROWSER_ACTION_CHANGED))
    return EFI_UNSUPPORTED;
  if (Event.Action == EFI_BROWSER_ACTION_CHANGED)
    return Event.IsComplete() ? OnChanged(Event) : EFI_INVALID_PARAMETER;
  if (Event.Value == nullptr)
    return EFI_INVALID_PARAMETER;

  ExplorerEntry* const Entry = ExplorerEntryAt(Event.Question);
  const bool IsDirectory = Entry != nullptr && Entry->IsDirectory;
  mVisit->EnteredBy = IsDirectory ? Event.Question : 0;
  return IsDirectory ? Enter(*Entry) : EFI_SUCCESS;
}

EFI_STATUS FileExplorer::OnChanged(const FormEvent& Event) {
  switch (Event.Question) {
    case kFileName: return TakeName(Event.Value->string, mVisit->NewFileName);
    case kFolderName: return TakeName(Event.Value->string, mVisit->NewFolderName);
    case kCreateFile: TRY(Create(mVisit->NewFileName, 0)); break;
    case kCreateFolder: TRY(Create(mVisit->NewFolderName, EFI_FILE_DIRECTORY)); break;
    case kDiscardFile:
    case kDiscardFolder: break;
    default:
      const ExplorerEntry* const Entry = ExplorerEntryAt(Event.Question);
      if (std::exchange(mVisit->EnteredBy, 0) == Event.Question || Entry == nullptr || Entry->IsDirectory)
        return EFI_SUCCESS;
      if (!mVisit->OnChosen(TRY(PlatFileDevicePath(Entry->Volume, Entry->Path))))
        return EFI_SUCCESS;
  }
  *Event.Request = EFI_BROWSER_ACTION_REQUEST_EXIT;
  return EFI_SUCCESS;
}
