// load tries every file, whatever became of those before it.
#include "shell/commands/level2/Load.h"

#include "lib/base/DevicePath.h"
#include "shell/library/FileSearch.h"
#include "uefi/protocol/LoadedImage.h"

namespace {

bool IsDriver(const EFI_LOADED_IMAGE_PROTOCOL& Image) {
  return Image.ImageCodeType == EfiBootServicesCode || Image.ImageCodeType == EfiRuntimeServicesCode;
}

EFI_STATUS LoadAndStartImage(const Invocation& Call, const CHAR16* FileName, bool ConnectAll) {
  const DevicePath Path = DevicePath::Adopt(gShell->GetDevicePathFromFilePath(FileName));
  if (!Path)
    return EFI_INVALID_PARAMETER;

  EFI_HANDLE Handle = nullptr;
  if (const EFI_STATUS Status = gBS->LoadImage(FALSE, gImageHandle, Path.Raw(), nullptr, 0, &Handle);
      EFI_ERROR(Status)) {
    // An image that the platform's policy forbids to start is in memory all the same.
    if (Status == EFI_SECURITY_VIOLATION)
      gBS->UnloadImage(Handle);
    Call.Print(LoadText.NotImage, FileName);
    return Status;
  }
  const auto Image = HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(Handle);
  if (!Image || !IsDriver(**Image)) {
    gBS->Exit(Handle, EFI_INVALID_PARAMETER, 0, nullptr);
    return Call.FailPlainly(SHELL_INVALID_PARAMETER, LoadText.NotDriver, FileName);
  }

  const void* const Base = (*Image)->ImageBase;
  const EFI_STATUS Status = gBS->StartImage(Handle, nullptr, nullptr);
  if (EFI_ERROR(Status)) {
    Call.Print(LoadText.StartFailed, FileName, Status);
    return Status;
  }
  Call.Print(LoadText.Loaded, FileName, Base, Status);
  if (ConnectAll)
    for (const EFI_HANDLE Controller : TRY(LocateAllHandles()))
      gBS->ConnectController(Controller, nullptr, nullptr, TRUE);
  return EFI_SUCCESS;
}

}  // namespace

SHELL_STATUS CmdLoad(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  static constexpr OptionSpec kOptions[] = {{u"-nc"}};
  const Invocation Call(Level2, u"load", kOptions, {.Least = 1});
  if (!Call)
    return Call.Status();

  SHELL_STATUS Status = SHELL_SUCCESS;
  for (const CHAR16* const Pattern : Call.Arguments()) {
    const Result<FileList> Files = OpenWildcardFileList(Pattern);
    if (!Files) {
      Status = Call.Fail(SHELL_NOT_FOUND, Level2Text.FileNotFound, Pattern);
      continue;
    }
    for (const EFI_SHELL_FILE_INFO& File : *Files)
      if (EFI_ERROR(LoadAndStartImage(Call, File.FullName, !Call.Has(u"-nc"))) && Status == SHELL_SUCCESS)
        Status = SHELL_DEVICE_ERROR;
  }
  return Status;
}
