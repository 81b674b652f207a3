// The describers, from the most telling to the one that always answers. One that does not apply fails.
#include "frontdesk/bootmanager/Descriptions.h"

#include "frontdesk/bootmanager/Devices.h"
#include "frontdesk/bootmanager/Usb.h"
#include "lib/base/Event.h"
#include "lib/base/Strings.h"
#include "uefi/protocol/DiskInfo.h"
#include "uefi/protocol/LoadFile.h"
#include "uefi/protocol/NvmExpressPassThru.h"
#include "uefi/protocol/SimpleFileSystem.h"

namespace {

constexpr Failure kDoesNotApply(EFI_UNSUPPORTED);

// Devices pad their strings with blanks. Those that lead go, and each other run becomes one.
Result<Text> SqueezeSpaces(Text Padded) {
  UINTN Length = 0;
  for (const CHAR16 Character : Padded)
    if (Character != u' ' || (Length != 0 && Padded[Length - 1] != u' '))
      Padded[Length++] = Character;
  return Checked(std::move(Padded.Truncate(Length)));
}

Result<Text> DescribeUsbDevice(EFI_HANDLE Device) {
  constexpr UINT16 kEnglish = 0x0409;
  auto& Usb = *TRY(HandleProtocol<EFI_USB_IO_PROTOCOL>(Device));
  EFI_USB_DEVICE_DESCRIPTOR Descriptor{};
  TRY(Usb.UsbGetDeviceDescriptor(&Usb, &Descriptor));
  const Text Manufacturer = ReadUsbString(Usb, kEnglish, Descriptor.StrManufacturer);
  const Text Product = ReadUsbString(Usb, kEnglish, Descriptor.StrProduct);
  const Text SerialNumber = ReadUsbString(Usb, kEnglish, Descriptor.StrSerialNumber);
  if (Manufacturer.empty() && Product.empty() && SerialNumber.empty())
    return kDoesNotApply;
  return SqueezeSpaces(Format(u"%s %s %s", Manufacturer, Product, SerialNumber));
}

Result<Text> DescribeAtaDisk(EFI_DISK_INFO_PROTOCOL& Disk) {
  struct {
    UINT16 Words0To9[10];
    CHAR8 SerialNumber[20];
    UINT16 Words20To26[7];
    CHAR8 ModelNumber[40];
    UINT16 Words47To255[209];
  } Identity{};
  static_assert(sizeof Identity == 512);
  UINT32 Size = sizeof Identity;
  TRY(Disk.Identify(&Disk, &Identity, &Size));

  // ATA puts the first of two characters in the upper byte of a word.
  const ByteSpan Bytes = BytesOf(Identity);
  for (UINTN Index = 0; Index < Bytes.size(); Index += 2)
    std::swap(Bytes[Index], Bytes[Index + 1]);
  return SqueezeSpaces(Format(u"%a %a", FieldView(Identity.ModelNumber), FieldView(Identity.SerialNumber)));
}

Result<Text> DescribeScsiDisk(EFI_DISK_INFO_PROTOCOL& Disk) {
  struct {
    UINT8 Capabilities[8];
    CHAR8 Vendor[8];
    CHAR8 Product[16];
    UINT8 Rest[64];
  } Inquiry{};
  UINT32 Size = sizeof Inquiry;
  TRY(Disk.Inquiry(&Disk, &Inquiry, &Size));
  return SqueezeSpaces(Format(u"%a %a", FieldView(Inquiry.Vendor), FieldView(Inquiry.Product)));
}

Result<Text> DescribeCard(DevicePathView Path) {
  while (!Path.empty() && Path.First().Type() != MESSAGING_DEVICE_PATH)
    Path = Path.WithoutFirst();
  if (Path.First().Is<SD_DEVICE_PATH>())
    return Checked(Text(u"SD Device"));
  if (Path.First().Is<EMMC_DEVICE_PATH>())
    return Checked(Text(u"eMMC Device"));
  return kDoesNotApply;
}

Result<Text> DescribeDiskInfoDevice(EFI_HANDLE Device) {
  auto& Disk = *TRY(HandleProtocol<EFI_DISK_INFO_PROTOCOL>(Device));
  if (Disk.Interface == EFI_DISK_INFO_IDE_INTERFACE_GUID || Disk.Interface == EFI_DISK_INFO_AHCI_INTERFACE_GUID)
    return DescribeAtaDisk(Disk);
  if (Disk.Interface == EFI_DISK_INFO_SCSI_INTERFACE_GUID)
    return DescribeScsiDisk(Disk);
  if (Disk.Interface == EFI_DISK_INFO_SD_MMC_INTERFACE_GUID)
    return DescribeCard(PlatDevicePathFromHandle(Device));
  return kDoesNotApply;
}

// Removes the first node from Rest, if it is of that kind.
template <class Node>
bool TakeNode(DevicePathView& Rest) {
  const bool Found = Rest.First().Is<Node>();
  if (Found)
    Rest = Rest.WithoutFirst();
  return Found;
}

Result<Text> DescribeNetworkBoot(EFI_HANDLE Device) {
  DevicePathView Rest = PlatDevicePathFromHandle(Device);
  const auto* Mac = Rest.Find<MAC_ADDR_DEVICE_PATH>();
  if (Mac == nullptr || !HasProtocol(Device, EFI_LOAD_FILE_PROTOCOL::Guid))
    return kDoesNotApply;
  Rest = Rest.From(*Mac).WithoutFirst();
  const auto* Vlan = Rest.First().As<VLAN_DEVICE_PATH>();
  TakeNode<VLAN_DEVICE_PATH>(Rest);
  TakeNode<WIFI_DEVICE_PATH>(Rest);
  const bool IsIp6 = !TakeNode<IPv4_DEVICE_PATH>(Rest) && TakeNode<IPv6_DEVICE_PATH>(Rest);
  TakeNode<DNS_DEVICE_PATH>(Rest);

  const UINT8* Address = Mac->MacAddress.Addr;
  Text Description = Format(u"%sv%d (MAC:%02x%02x%02x%02x%02x%02x", TakeNode<URI_DEVICE_PATH>(Rest) ? u"HTTP" : u"PXE",
                            IsIp6 ? 6 : 4, Address[0], Address[1], Address[2], Address[3], Address[4], Address[5]);
  if (Vlan != nullptr)
    Description.AppendFormat(u" VLAN%d", UINT16{Vlan->VlanId});
  return Checked(std::move(Description.Append(u')')));
}

Result<Text> DescribeLoadFileHandle(EFI_HANDLE Device) {
  if (HasProtocol(Device, EFI_LOAD_FILE_PROTOCOL::Guid))
    for (const DevicePathNode Node : PlatDevicePathFromHandle(Device))
      if (Node.Is<FILEPATH_DEVICE_PATH>())
        return Checked(Node.FileName());
  return kDoesNotApply;
}

Result<Text> DescribeNvmeDevice(EFI_HANDLE Device) {
  constexpr UINT32 kIdentifyOpcode = 6, kControllerData = 1;
  struct ControllerData {
    UINT16 Vendor, SubsystemVendor;
    CHAR8 SerialNumber[20];
    CHAR8 ModelNumber[40];
    UINT8 Rest[4032];
  };
  static_assert(sizeof(ControllerData) == 4096);

  const auto Found = TRY(LocateDevicePath(EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL::Guid, PlatDevicePathFromHandle(Device)));
  const auto* Namespace = Found.Rest.First().As<NVME_NAMESPACE_DEVICE_PATH>();
  if (Namespace == nullptr)
    return kDoesNotApply;
  auto* const Controller = TRY(HandleProtocol<EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL>(Found.Handle));

  const auto Data = TRY(Make<ControllerData>());
  EFI_NVM_EXPRESS_COMMAND Command{.Cdw0 = kIdentifyOpcode, .Flags = CDW10_VALID, .Cdw10 = kControllerData};
  EFI_NVM_EXPRESS_COMPLETION Completion{};
  EFI_NVM_EXPRESS_PASS_THRU_COMMAND_PACKET Packet{.CommandTimeout = Seconds(5),
                                                  .TransferBuffer = Data.Get(),
                                                  .TransferLength = sizeof(ControllerData),
                                                  .QueueType = NVME_ADMIN_QUEUE,
                                                  .NvmeCmd = &Command,
                                                  .NvmeCompletion = &Completion};
  TRY(Controller->PassThru(Controller, 0, &Packet, nullptr));
  return SqueezeSpaces(
      Format(u"%a %a %u", FieldView(Data->ModelNumber), FieldView(Data->SerialNumber), UINT32{Namespace->NamespaceId}));
}

bool OnlyLogicalUnits(DevicePathView Rest) {
  while (TakeNode<DEVICE_LOGICAL_UNIT_DEVICE_PATH>(Rest)) {
  }
  return Rest.empty();
}

TextView MediaTypeName(EFI_HANDLE Device) {
  constexpr UINT32 kFloppyProduct = 0x0604;
  const Medium Kind = MediumOf(Device);
  const DevicePathView Path = PlatDevicePathFromHandle(Device);
  for (const DevicePathNode Node : Path) {
    if (const auto* Acpi = ViewAt<ACPI_HID_DEVICE_PATH>(Node.Bytes());
        Node.Type() == ACPI_DEVICE_PATH && Acpi != nullptr && Acpi->HID >> 16 == kFloppyProduct)
      return u"Floppy";
    if (Node.Is<CONTROLLER_DEVICE_PATH>())
      return Kind == Medium::NotBlock ? u"Misc Device" : Kind == Medium::Removable ? u"Removable Disk" : u"Hard Drive";
    if (!OnlyLogicalUnits(Path.After(Node)))
      continue;
    if (Node.Is<SCSI_DEVICE_PATH>())
      return u"SCSI Device";
    if (Node.Is<USB_DEVICE_PATH>())
      return u"USB Device";
    if (Node.Is<ATAPI_DEVICE_PATH>() || Node.Is<SATA_DEVICE_PATH>())
      return Kind == Medium::Removable ? u"DVD/CDROM" : u"Hard Drive";
  }
  return HasProtocol(Device, EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid) ? u"Non-Block Boot Device" : u"Misc Device";
}

Result<Text> DescribeByMediaType(EFI_HANDLE Device) { return Checked(Text(MediaTypeName(Device))); }

}  // namespace

Result<Text> DescribeBootDevice(EFI_HANDLE Device) {
  for (const auto Describe : {DescribeUsbDevice, DescribeDiskInfoDevice, DescribeNetworkBoot, DescribeLoadFileHandle,
                              DescribeNvmeDevice, DescribeByMediaType}) {
    const auto Description = Describe(Device);
    if (Description)
      return Checked(Format(u"UEFI %s", *Description));

    // Another name would make it another option, which would lose its place in the order.
    if (Description.error() == EFI_OUT_OF_RESOURCES)
      break;
  }
  return Failure(EFI_OUT_OF_RESOURCES);
}
