// Asking drivers what they call a device.
#include "shell/core/DeviceName.h"

#include "lib/base/DevicePathText.h"
#include "lib/base/Protocol.h"
#include "lib/base/Strings.h"
#include "shell/library/DriverNames.h"

namespace {

using Opener = EFI_OPEN_PROTOCOL_INFORMATION_ENTRY;

// Whether any protocol of Device has an opener that satisfies Test.
bool AnyOpener(EFI_HANDLE Device, FunctionRef<bool(const Opener&)> Test) {
  if (const auto Protocols = ProtocolsOnHandle(Device))
    for (const EFI_GUID* const Protocol : *Protocols)
      if (const auto Openers = OpenersOfProtocol(Device, *Protocol))
        if (std::any_of(Openers->begin(), Openers->end(), Test))
          return true;
  return false;
}

const CHAR16* AskDriver(EFI_HANDLE Driver, EFI_HANDLE Controller, EFI_HANDLE Child, AsciiView Language) {
  const Result<DriverNames> Names = OpenDriverNames(Driver, Language);
  const CHAR16* Name = nullptr;
  if (!Names ||
      EFI_ERROR(Names->Protocol->GetControllerName(Names->Protocol, Controller, Child, Names->Language.CStr(), &Name)))
    return nullptr;
  return Name;
}

const CHAR16* AskDriversOf(EFI_HANDLE Controller, EFI_HANDLE Child, AsciiView Language) {
  const CHAR16* Name = nullptr;
  AnyOpener(Controller, [&](const Opener& Entry) {
    if (Entry.Attributes & (EFI_OPEN_PROTOCOL_BY_DRIVER | EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER))
      Name = AskDriver(Entry.AgentHandle, Controller, Child, Language);
    return Name != nullptr;
  });
  return Name;
}

const CHAR16* ComponentNameOf(EFI_HANDLE Device, AsciiView Language) {
  if (const CHAR16* const Name = AskDriversOf(Device, nullptr, Language))
    return Name;

  const auto MadeDevice = [Device](const Opener& Entry) {
    return (Entry.Attributes & EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER) && Entry.ControllerHandle == Device;
  };
  if (const auto Handles = LocateAllHandles())
    for (const EFI_HANDLE Parent : *Handles)
      if (AnyOpener(Parent, MadeDevice))
        if (const CHAR16* const Name = AskDriversOf(Parent, Device, Language))
          return Name;
  return nullptr;
}

Result<Text> BestNameOf(EFI_HANDLE Device, EFI_SHELL_DEVICE_NAME_FLAGS Flags, AsciiView Language) {
  if (Flags & EFI_DEVICE_NAME_USE_COMPONENT_NAME)
    if (const CHAR16* const Name = ComponentNameOf(Device, Language))
      return Checked(Text(Name));
  if (Flags & EFI_DEVICE_NAME_USE_DEVICE_PATH)
    if (const DevicePathView Path = PlatDevicePathFromHandle(Device))
      return Checked(PlatDevicePathToText(Path, kDisplayStyle));
  return Failure(EFI_NOT_FOUND);
}

}  // namespace

EFI_STATUS ShellProtoGetDeviceName(EFI_HANDLE DeviceHandle, EFI_SHELL_DEVICE_NAME_FLAGS Flags, const CHAR8* Language,
                                   CHAR16** BestDeviceName) {
  if (BestDeviceName == nullptr || DeviceHandle == nullptr ||
      (Flags & (EFI_DEVICE_NAME_USE_COMPONENT_NAME | EFI_DEVICE_NAME_USE_DEVICE_PATH)) == 0)
    return EFI_INVALID_PARAMETER;
  *BestDeviceName = nullptr;
  *BestDeviceName = TRY(BestNameOf(DeviceHandle, Flags, BoundedView(Language))).Release();
  return *BestDeviceName != nullptr ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}
