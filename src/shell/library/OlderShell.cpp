// Output, files and file lists under a pre-UEFI shell.
#include "shell/library/OlderShell.h"

#include "lib/base/DevicePath.h"
#include "lib/base/List.h"

namespace {

EFI_FILE_PROTOCOL* AsFile(SHELL_FILE_HANDLE Handle) { return static_cast<EFI_FILE_PROTOCOL*>(Handle); }

// Passes a call on to the member of the file protocol that takes the same arguments.
template <auto Member, class... Types>
EFI_STATUS Forward(SHELL_FILE_HANDLE Handle, Types... Arguments) {
  return (AsFile(Handle)->*Member)(AsFile(Handle), Arguments...);
}

}  // namespace

constexpr FileOperationTable kOlderFileOperations{
    .GetFileInfo =
        [](SHELL_FILE_HANDLE Handle) {
          auto Info = PlatFileGetInfo(AsFile(Handle));
          return Info ? Info->Release() : nullptr;
        },
    .SetFileInfo = [](SHELL_FILE_HANDLE Handle,
                      const EFI_FILE_INFO* Info) { return PlatFileSetInfo(AsFile(Handle), *Info); },
    .ReadFile = Forward<&EFI_FILE_PROTOCOL::Read>,
    .WriteFile = Forward<&EFI_FILE_PROTOCOL::Write>,
    .CloseFile = Forward<&EFI_FILE_PROTOCOL::Close>,
    .DeleteFile = Forward<&EFI_FILE_PROTOCOL::Delete>,
    .GetFilePosition = Forward<&EFI_FILE_PROTOCOL::GetPosition>,
    .SetFilePosition = Forward<&EFI_FILE_PROTOCOL::SetPosition>,
    .FlushFile = Forward<&EFI_FILE_PROTOCOL::Flush>,
    .GetFileSize = [](SHELL_FILE_HANDLE Handle, UINT64* Size) -> EFI_STATUS {
      *Size = TRY(PlatFileGetSize(AsFile(Handle)));
      return EFI_SUCCESS;
    },
};

EFI_STATUS OlderWriteToStandardOutput(TextView Output) {
  // The console of such a shell counts in characters; the file that output is redirected to counts in bytes.
  UINTN Size = mEfiShellInterface->RedirArgc == 0 ? Output.size() : BytesOfElements(Output).size();
  EFI_FILE_PROTOCOL* const StdOut = mEfiShellInterface->StdOut;
  return StdOut->Write(StdOut, &Size, Output.data());
}

Result<ShellFile> OlderOpenFile(const CHAR16* FileName, UINT64 OpenMode, UINT64 Attributes) {
  const DevicePath Path = DevicePath::Adopt(mEfiShellEnvironment2->NameToPath(FileName));
  if (!Path)
    return Failure(EFI_DEVICE_ERROR);

  const LocatedDevice Volume = TRY(LocateDevicePath(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid, Path));
  File Current = TRY(File::OpenVolume(Volume.Handle));
  for (const DevicePathNode Node : Volume.Rest) {
    if (!Node.Is<FILEPATH_DEVICE_PATH>())
      return Failure(EFI_INVALID_PARAMETER);
    const Text Name = TRY(Node.FileName());
    Result<File> Next = File::Open(Current.Get(), Name.CStr(), OpenMode & ~EFI_FILE_MODE_CREATE);
    if (!Next && (OpenMode & EFI_FILE_MODE_CREATE) != 0)
      Next = File::Open(Current.Get(), Name.CStr(), OpenMode, Attributes);
    Current = TRY(std::move(Next));
  }
  return ShellFile(Current.Release());
}

EFI_STATUS OlderOpenFileList(const CHAR16* Pattern, EFI_SHELL_FILE_INFO& Head) {
  LIST_ENTRY Matches;
  PlatListInit(Matches);
  const Finally FreeMatches([&] { mEfiShellEnvironment2->FreeFileList(&Matches); });
  TRY(mEfiShellEnvironment2->FileMetaArg(Pattern, &Matches));

  for (SHELL_FILE_ARG& Match : ListOf<SHELL_FILE_ARG>(Matches)) {
    if (EFI_ERROR(Match.Status))
      continue;
    EFI_SHELL_FILE_INFO* const Entry = TRY(Make<EFI_SHELL_FILE_INFO>()).Release();
    Entry->FullName = std::exchange(Match.FullName, nullptr);
    Entry->FileName = std::exchange(Match.FileName, nullptr);
    Entry->Handle = std::exchange(Match.Handle, nullptr);
    Entry->Info = std::exchange(Match.Info, nullptr);
    PlatListInsertTail(Head.Link, Entry->Link);
  }
  return EFI_SUCCESS;
}

void OlderFreeFileList(EFI_SHELL_FILE_INFO* Head) {
  for (const EFI_SHELL_FILE_INFO& Entry : ListOf<EFI_SHELL_FILE_INFO>(Head->Link)) {
    File(AsFile(Entry.Handle)).Close();
    PlatPoolFree(Entry.FullName);
    PlatPoolFree(Entry.FileName);
    PlatPoolFree(Entry.Info);
    PlatPoolFree(&Entry);
  }
  PlatPoolFree(Head);
}
