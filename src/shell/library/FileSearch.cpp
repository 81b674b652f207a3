// Wildcard lists, tests of existence and the search path.
#include "shell/library/FileSearch.h"

#include "lib/base/Strings.h"
#include "shell/library/OlderShell.h"
#include "shell/library/Print.h"

namespace {

Result<bool> OpensAsDirectory(const CHAR16* Name) {
  const ShellFile Opened = TRY(OpenFileByPath(Name));
  const auto Info = GetOpenFileInfo(Opened.Get());
  return Info && IsDirectory(**Info);
}

// "FS0:" and "FS0:\".
bool NamesVolume(TextView Name) {
  if (gShell == nullptr)
    return !Name.empty() && Name.find(u'\\') == Name.size() - 1;
  if (Name.ends_with(u":\\") || Name.ends_with(u":/"))
    Name.remove_suffix(1);
  return Name.ends_with(u':') && gShell->GetDevicePathFromMap(Text(Name).CStr()) != nullptr;
}

}  // namespace

EFI_STATUS FileList::Add(const CHAR16* Pattern, UINT64 OpenMode) {
  if (Pattern == nullptr)
    return EFI_INVALID_PARAMETER;
  if (gShell == nullptr && mEfiShellEnvironment2 == nullptr)
    return EFI_UNSUPPORTED;
  const Text Unquoted = TRY(CopyWithoutQuotes(Pattern));
  if (mHead == nullptr) {
    mHead = TRY(Make<EFI_SHELL_FILE_INFO>()).Release();
    PlatListInit(mHead->Link);
  }

  EFI_STATUS Status = EFI_SUCCESS;
  if (gShell != nullptr) {
    const EFI_STATUS Opened = gShell->OpenFileList(Unquoted.CStr(), OpenMode, &mHead);
    Status = gShell->RemoveDupInFileList(&mHead);
    if (EFI_ERROR(Opened))
      Status = Opened;
  } else {
    Status = OlderOpenFileList(Unquoted.CStr(), *mHead);
  }
  return empty() && Status != EFI_OUT_OF_RESOURCES ? EFI_NOT_FOUND : Status;
}

void FileList::Clear() {
  EFI_SHELL_FILE_INFO* Head = std::exchange(mHead, nullptr);
  if (Head == nullptr)
    return;
  if (gShell != nullptr)
    gShell->FreeFileList(&Head);
  else
    OlderFreeFileList(Head);
}

SHELL_STATUS FileList::ForEach(FunctionRef<SHELL_STATUS(EFI_SHELL_FILE_INFO&)> Visit) const {
  SHELL_STATUS Outcome = SHELL_SUCCESS;
  for (EFI_SHELL_FILE_INFO& Entry : *this) {
    const SHELL_STATUS Status = Visit(Entry);
    if (Status == SHELL_ABORTED || IsBreakRequested())
      return SHELL_ABORTED;
    Outcome = Outcome != SHELL_SUCCESS ? Outcome : Status;
  }
  return Outcome;
}

Result<FileList> OpenWildcardFileList(const CHAR16* Pattern, UINT64 OpenMode) {
  FileList Files;
  TRY(Files.Add(Pattern, OpenMode));
  return Files;
}

bool DoesAnyFileMatch(const CHAR16* Pattern) { return OpenWildcardFileList(Pattern).has_value(); }

bool IsExistingFile(const CHAR16* Name) { return !OpensAsDirectory(Name).value_or(true); }

bool IsExistingDirectory(const CHAR16* Name) {
  const Result<bool> Directory = OpensAsDirectory(Name);
  return Directory ? *Directory : NamesVolume(BoundedView(Name));
}

Result<Text> LocateFileViaPath(const CHAR16* FileName) {
  Text Candidate;
  const auto Try = [&Candidate](TextView Directory, TextView Separator, TextView Name) {
    Candidate.Clear().Append(Directory).Append(Separator).Append(Name);
    return !EFI_ERROR(Candidate.Status()) && IsExistingFile(Candidate.CStr());
  };

  TextView Name = FileName;
  if (Try({}, {}, Name))
    return Candidate;
  if (const CHAR16* const Current = QueryShellVariable(u"cwd"); Current != nullptr && Try(Current, u"\\", Name))
    return Candidate;

  TakePrefix(Name, u"\\");
  for (TextView Path = BoundedView(QueryShellVariable(u"path")); !Path.empty();) {
    const TextView Directory = TakeUntil(Path, u';');
    if (Try(Directory, Directory.ends_with(u'\\') ? u"" : u"\\", Name))
      return Candidate;
  }
  return Failure(EFI_NOT_FOUND);
}

Result<Text> LocateFileTryingExtensions(const CHAR16* FileName) {
  for (const CHAR16* const Extension : {u"", u".NSH", u".EFI"}) {
    const Text Name = TRY(Format(u"%s%s", FileName, Extension));
    if (Result<Text> Found = LocateFileViaPath(Name.CStr()))
      return Found;
  }
  return Failure(EFI_NOT_FOUND);
}

Text CopyWithoutQuotes(TextView Quoted) { return CopyWithReplacement(Quoted, u"\"", {}); }
