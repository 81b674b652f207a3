// An interface's adapter, address and VLAN.
#include "lib/net/Interface.h"

#include "lib/base/DevicePath.h"
#include "lib/net/Driver.h"
#include "uefi/protocol/ManagedNetwork.h"

namespace {

Result<EFI_SIMPLE_NETWORK_MODE> ReadSimpleNetworkMode(EFI_HANDLE ServiceHandle) {
  if (const auto Adapter = LocateSimpleNetworkHandle(ServiceHandle))
    return *Adapter->Snp->Mode;

  const auto Mnp = TRY(
      ChildProtocol<EFI_MANAGED_NETWORK_PROTOCOL>::Create(ServiceHandle, gImageHandle, EFI_OPEN_PROTOCOL_GET_PROTOCOL));
  EFI_SIMPLE_NETWORK_MODE Mode{};
  if (const EFI_STATUS Status = Mnp->GetModeData(Mnp.Get(), nullptr, &Mode); Status != EFI_NOT_STARTED)
    TRY(Status);
  return Mode;
}

}  // namespace

Result<SimpleNetworkHandle> LocateSimpleNetworkHandle(EFI_HANDLE Handle) {
  if (!HasProtocol(Handle, EFI_SIMPLE_NETWORK_PROTOCOL::Guid))
    Handle = TRY(LocateDevicePath(EFI_SIMPLE_NETWORK_PROTOCOL::Guid, PlatDevicePathFromHandle(Handle))).Handle;
  return SimpleNetworkHandle{Handle, TRY(HandleProtocol<EFI_SIMPLE_NETWORK_PROTOCOL>(Handle))};
}

Result<HardwareAddress> ReadMacAddress(EFI_HANDLE ServiceHandle) {
  const EFI_SIMPLE_NETWORK_MODE Mode = TRY(ReadSimpleNetworkMode(ServiceHandle));
  HardwareAddress Mac{.Size = std::min<UINT32>(Mode.HwAddressSize, sizeof(EFI_MAC_ADDRESS))};
  PlatMemCopy(&Mac.Address, &Mode.CurrentAddress, Mac.Size);
  return Mac;
}

UINT16 ReadVlanId(EFI_HANDLE ServiceHandle) {
  const auto* const Vlan = PlatDevicePathFromHandle(ServiceHandle).Find<VLAN_DEVICE_PATH>();
  return Vlan != nullptr ? Vlan->VlanId : 0;
}

Result<Text> FormatMacString(EFI_HANDLE ServiceHandle) {
  const HardwareAddress Mac = TRY(ReadMacAddress(ServiceHandle));
  Text Name;
  for (const UINT8 Byte : Mac.Bytes())
    Name.AppendFormat(u"%02X", Byte);
  if (const UINT16 VlanId = ReadVlanId(ServiceHandle); VlanId != 0)
    Name.AppendFormat(u"\\%04X", VlanId);
  return Checked(std::move(Name));
}
