// Device paths for new and modified options.
#include "shell/commands/bcfg/OptionPaths.h"

#include "shell/commands/bcfg/Bcfg.h"
#include "shell/library/FileSearch.h"
#include "shell/library/Handles.h"
#include "uefi/protocol/LoadedImage.h"

namespace {

bool IsController(EFI_HANDLE Handle) {
  return !ListManagingDrivers(Handle).empty() || !ListParentControllers(Handle).empty() ||
         !ListChildControllers(Handle).empty();
}

Result<DevicePath> BuildDriverImagePath(EFI_HANDLE Handle) {
  const auto Image = HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(Handle);
  const DevicePathView Device = Image ? PlatDevicePathFromHandle((*Image)->DeviceHandle) : DevicePathView();
  if (!Device)
    return Failure(EFI_NOT_FOUND);
  return PlatDevicePathAppend(Device, (*Image)->FilePath);
}

}  // namespace

Result<DevicePath> PathOfFile(const Invocation& Call, const CHAR16* Pattern) {
  const Result<FileList> Files = OpenWildcardFileList(Pattern);
  if (!Files)
    return Call.Fail(SHELL_INVALID_PARAMETER, BcfgText.CannotOpen, Pattern);
  if (Files->HasSeveral())
    return Call.Fail(SHELL_INVALID_PARAMETER, BcfgText.SeveralFiles, Pattern);
  const EFI_SHELL_FILE_INFO& File = Files->front();
  if (EFI_ERROR(File.Status))
    return Call.Fail(SHELL_INVALID_PARAMETER, BcfgText.DidNotOpen, Pattern);

  DevicePath Path = DevicePath::Adopt(gShell->GetDevicePathFromFilePath(File.FullName));
  if (!Path)
    return Call.Fail(SHELL_UNSUPPORTED, BcfgText.FileHasNoPath, File.FullName);
  return Path;
}

Result<DevicePath> PathFromPartition(const Invocation& Call, const CHAR16* Pattern) {
  const DevicePath Whole = TRY(PathOfFile(Call, Pattern));
  for (const DevicePathNode Node : Whole)
    if (Node.Is<HARDDRIVE_DEVICE_PATH>())
      return PlatDevicePathDuplicate(Whole.From(Node));
  return Failure(EFI_INVALID_PARAMETER);
}

Result<DevicePath> PathOfHandle(const Invocation& Call, LoadOptionKind Kind, UINTN HandleIndex, bool Modifying) {
  constexpr const CHAR16* kHandleNumber = u"Handle Number";
  if (Modifying && HandleIndex == 0)
    return Failure(EFI_INVALID_PARAMETER);
  const EFI_HANDLE Handle = LookupHandleByIndex(HandleIndex);
  if (Handle == nullptr)
    return Call.InvalidArgument(kHandleNumber);

  const DevicePathView Path = PlatDevicePathFromHandle(Handle);
  const bool Controller = IsController(Handle);
  if (Kind == LoadOptionTypeDriver) {
    if (!Controller && !Path)
      return BuildDriverImagePath(Handle);
    if (Modifying && Controller)
      return Call.Fail(SHELL_NOT_FOUND, BcfgSetText.InvalidArgument, u"Handle should point to driver image.");
    return Call.InvalidArgument(kHandleNumber);
  }
  if (Modifying && !Controller)
    return Call.Fail(SHELL_NOT_FOUND, BcfgSetText.InvalidArgument, u"Handle should point to controller.");
  if (!Controller || !Path)
    return Call.Fail(SHELL_INVALID_PARAMETER, BcfgText.HandleHasNoPath, HandleIndex);
  return PlatDevicePathDuplicate(Path);
}
