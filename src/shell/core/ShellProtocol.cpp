// The table of the shell protocol, with those of its members that are too small for a file of their own.
#include "shell/core/ShellProtocol.h"

#include "lib/base/File.h"
#include "shell/core/Aliases.h"
#include "shell/core/DeviceName.h"
#include "shell/core/Environment.h"
#include "shell/core/FileLists.h"
#include "shell/core/FileOpening.h"
#include "shell/core/HelpLookup.h"
#include "shell/core/Images.h"
#include "shell/core/Paths.h"
#include "shell/core/ShellState.h"
#include "shell/core/Splitting.h"
#include "shell/library/GuidNames.h"
#include "shell/library/Registry.h"
#include "shell/library/Script.h"

namespace {

constexpr TextView kImageExtension = u".efi";

EFI_STATUS ShellProtoGetHelpText(const CHAR16* Command, const CHAR16* Sections, CHAR16** HelpText) {
  if (Command == nullptr || HelpText == nullptr)
    return EFI_INVALID_PARAMETER;
  const BuiltinCommandEntry* const Builtin = LookupBuiltinCommand(Command);
  if (Builtin != nullptr && Builtin->Set->ManFileName != nullptr)
    return ExtractManualPage(Builtin->Set->ManFileName, Command, Sections, HelpText);

  Text Name = TRY(Text(Command));
  if (HasExtension(Name, kImageExtension))
    Name.Truncate(Name.size() - kImageExtension.size());
  return ExtractManualPage(Name.CStr(), Name.CStr(), Sections, HelpText);
}

// The shell's file handles are file protocols, the special ones too.
EFI_FILE_PROTOCOL* AsFile(SHELL_FILE_HANDLE Handle) { return static_cast<EFI_FILE_PROTOCOL*>(Handle); }

template <auto Member, class... Types>
EFI_STATUS ForwardToFile(SHELL_FILE_HANDLE Handle, Types... Arguments) {
  return Handle != nullptr ? (AsFile(Handle)->*Member)(AsFile(Handle), Arguments...) : EFI_INVALID_PARAMETER;
}

EFI_FILE_INFO* ShellProtoGetFileInfo(SHELL_FILE_HANDLE Handle) {
  if (Handle == nullptr)
    return nullptr;
  auto Info = PlatFileGetInfo(AsFile(Handle));
  return Info ? Info->Release() : nullptr;
}

EFI_STATUS ShellProtoSetFileInfo(SHELL_FILE_HANDLE Handle, const EFI_FILE_INFO* Info) {
  return Handle != nullptr && Info != nullptr ? PlatFileSetInfo(AsFile(Handle), *Info) : EFI_INVALID_PARAMETER;
}

EFI_STATUS ShellProtoGetFileSize(SHELL_FILE_HANDLE Handle, UINT64* Size) {
  if (Handle == nullptr || Size == nullptr)
    return EFI_INVALID_PARAMETER;
  *Size = TRY(PlatFileGetSize(AsFile(Handle)));
  return EFI_SUCCESS;
}

EFI_STATUS ShellProtoRegisterGuidName(const EFI_GUID* Guid, const CHAR16* GuidName) {
  return Guid != nullptr && GuidName != nullptr ? RegisterGuidName(*Guid, GuidName) : EFI_INVALID_PARAMETER;
}

EFI_STATUS ShellProtoGetGuidName(const EFI_GUID* Guid, const CHAR16** GuidName) {
  if (Guid == nullptr || GuidName == nullptr)
    return EFI_INVALID_PARAMETER;
  Result<Text> Name = LookupNameOfGuid(*Guid);
  if (!Name || Name->empty())
    return EFI_NOT_FOUND;
  *GuidName = KeepUntilCommandEnds(*std::move(Name));
  return *GuidName != nullptr ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

BOOLEAN ShellProtoBatchIsActive() { return GetActiveScript() != nullptr; }
BOOLEAN ShellProtoIsRootShell() { return ShellInfoObject.IsRootInstance; }
void ShellProtoEnablePageBreak() { ShellInfoObject.PageBreakEnabled = true; }
void ShellProtoDisablePageBreak() { ShellInfoObject.PageBreakEnabled = false; }
BOOLEAN ShellProtoGetPageBreak() { return ShellInfoObject.PageBreakEnabled; }

EFI_STATUS ShellProtoGetGuidFromName(const CHAR16* GuidName, EFI_GUID* Guid) {
  if (GuidName == nullptr || Guid == nullptr)
    return EFI_INVALID_PARAMETER;
  *Guid = TRY(LookupGuidByName(GuidName));
  return EFI_SUCCESS;
}

constinit EFI_SHELL_PROTOCOL mShellProtocol = {
    .Execute = ShellProtoExecute,
    .GetEnv = ShellProtoGetEnv,
    .SetEnv = ShellProtoSetEnv,
    .GetAlias = ShellProtoGetAlias,
    .SetAlias = ShellProtoSetAlias,
    .GetHelpText = ShellProtoGetHelpText,
    .GetDevicePathFromMap = ShellProtoGetDevicePathFromMap,
    .GetMapFromDevicePath = ShellProtoGetMapFromDevicePath,
    .GetDevicePathFromFilePath = ShellProtoGetDevicePathFromFilePath,
    .GetFilePathFromDevicePath = ShellProtoGetFilePathFromDevicePath,
    .SetMap = ShellProtoSetMap,
    .GetCurDir = ShellProtoGetCurDir,
    .SetCurDir = ShellProtoSetCurDir,
    .OpenFileList = ShellProtoOpenFileList,
    .FreeFileList = ShellProtoFreeFileList,
    .RemoveDupInFileList = ShellProtoRemoveDupInFileList,
    .BatchIsActive = ShellProtoBatchIsActive,
    .IsRootShell = ShellProtoIsRootShell,
    .EnablePageBreak = ShellProtoEnablePageBreak,
    .DisablePageBreak = ShellProtoDisablePageBreak,
    .GetPageBreak = ShellProtoGetPageBreak,
    .GetDeviceName = ShellProtoGetDeviceName,
    .GetFileInfo = ShellProtoGetFileInfo,
    .SetFileInfo = ShellProtoSetFileInfo,
    .OpenFileByName = ShellProtoOpenFileByName,
    .CloseFile = ShellProtoCloseFile,
    .CreateFile = ShellProtoCreateFile,
    .ReadFile = ForwardToFile<&EFI_FILE_PROTOCOL::Read>,
    .WriteFile = ForwardToFile<&EFI_FILE_PROTOCOL::Write>,
    .DeleteFile = ShellProtoDeleteFile,
    .DeleteFileByName = ShellProtoDeleteFileByName,
    .GetFilePosition = ForwardToFile<&EFI_FILE_PROTOCOL::GetPosition>,
    .SetFilePosition = ForwardToFile<&EFI_FILE_PROTOCOL::SetPosition>,
    .FlushFile = ForwardToFile<&EFI_FILE_PROTOCOL::Flush>,
    .FindFiles = ShellProtoFindFiles,
    .FindFilesInDir = ShellProtoFindFilesInDir,
    .GetFileSize = ShellProtoGetFileSize,
    .OpenRoot = ShellProtoOpenRoot,
    .OpenRootByHandle = ShellProtoOpenRootByHandle,
    .MajorVersion = SHELL_MAJOR_VERSION,
    .MinorVersion = SHELL_MINOR_VERSION,
    .RegisterGuidName = ShellProtoRegisterGuidName,
    .GetGuidName = ShellProtoGetGuidName,
    .GetGuidFromName = ShellProtoGetGuidFromName,
    .GetEnvEx = ShellProtoGetEnvEx,
};

}  // namespace

EFI_STATUS PublishedShellProtocol::Publish() {
  mExecutionBreak = TRY(Event::Create(0));
  mShellProtocol.ExecutionBreak = mExecutionBreak.Get();

  const auto Handles = LocateHandles(EFI_SHELL_PROTOCOL::Guid);
  if (StatusOf(Handles) == EFI_NOT_FOUND) {
    mInstalled = TRY(InstalledProtocol::Install<EFI_SHELL_PROTOCOL>(gImageHandle, &mShellProtocol));
  } else {
    TRY(StatusOf(Handles));
    TRY(mOldShellList.Reserve(Handles->size()));
    for (const EFI_HANDLE Handle : *Handles) {
      const auto Old = HandleProtocol<EFI_SHELL_PROTOCOL>(Handle);
      if (Old && !EFI_ERROR(gBS->ReinstallProtocolInterface(Handle, &EFI_SHELL_PROTOCOL::Guid, *Old, &mShellProtocol)))
        TRY(mOldShellList.Append({Handle, *Old}));
    }
  }
  ShellInfoObject.NewEfiShellProtocol = &mShellProtocol;
  return EFI_SUCCESS;
}

PublishedShellProtocol::~PublishedShellProtocol() {
  for (const auto& [Handle, Interface] : mOldShellList)
    gBS->ReinstallProtocolInterface(Handle, &EFI_SHELL_PROTOCOL::Guid, &mShellProtocol, Interface);
  ShellInfoObject.NewEfiShellProtocol = nullptr;
  mShellProtocol.ExecutionBreak = nullptr;
}
