// Several drivers, or one for each of its devices, may publish the same form set: the device path tells them apart.
#include "platform/services/browser/Destination.h"

#include "lib/base/DevicePathText.h"
#include "lib/base/Protocol.h"
#include "lib/hii/Hii.h"
#include "platform/services/browser/Layout.h"
#include "uefi/protocol/DevicePathToText.h"

namespace {

// Not every path can be read back from its text, least of all from that of the firmware underneath.
bool IsWrittenAs(DevicePathView Path, TextView PathText) {
  const auto Writer = LocateProtocol<EFI_DEVICE_PATH_TO_TEXT_PROTOCOL>();
  for (const bool AllowShortcuts : {false, true})
    if (Writer && Text::Adopt((*Writer)->ConvertDevicePathToText(Path.Raw(), FALSE, AllowShortcuts)) == PathText)
      return true;
  return false;
}

}  // namespace

Result<EFI_HII_HANDLE> FindDestination(const EFI_GUID* FormSetGuid, TextView PathText) {
  const auto Named = PlatDevicePathFromText(PathText);
  const auto IsAtPath = [&](EFI_HII_HANDLE HiiHandle) {
    EFI_HANDLE Driver = nullptr;
    gHiiDatabase->GetPackageListHandle(gHiiDatabase, HiiHandle, &Driver);
    const DevicePathView Path = Driver != nullptr ? PlatDevicePathFromHandle(Driver) : DevicePathView();
    return Path && ((Named && *Named == Path) || IsWrittenAs(Path, PathText));
  };
  for (const EFI_HII_HANDLE Each : TRY(ListHiiHandles()))
    if ((PathText.empty() || IsAtPath(Each)) && Layout::Parse(Each, FormSetGuid))
      return Each;
  return Failure(Named || PathText.empty() ? EFI_NOT_FOUND : EFI_INVALID_PARAMETER);
}
