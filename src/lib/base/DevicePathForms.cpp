// The table of device path text forms.
#include "lib/base/DevicePathForms.h"

#include <array>
#include <bit>
#include <type_traits>

#include "lib/base/Memory.h"

namespace DevicePathForms {
namespace {

using enum Style;
using enum Vocabulary;

constexpr Keyword kKeywords[] = {
    {Channel, 0, "Primary"},
    {Channel, 1, "Secondary"},
    {Drive, 0, "Master"},
    {Drive, 1, "Slave"},
    {Default, 0, "DEFAULT"},
    {Parity, 0, "D"},
    {Parity, 1, "N"},
    {Parity, 2, "E"},
    {Parity, 3, "O"},
    {Parity, 4, "M"},
    {Parity, 5, "S"},
    {StopBits, 0, "D"},
    {StopBits, 1, "1"},
    {StopBits, 2, "1.5"},
    {StopBits, 3, "2"},
    {FlowControl, 0, "None"},
    {FlowControl, 1, "Hardware"},
    {FlowControl, 2, "XonXoff"},
    {Transport, 17, "UDP"},
    {Transport, 6, "TCP"},
    {Ipv4Origin, 0, "DHCP"},
    {Ipv4Origin, 1, "Static"},
    {Ipv6Origin, 0, "Static"},
    {Ipv6Origin, 1, "StatelessAutoConfigure"},
    {Ipv6Origin, 2, "StatefulAutoConfigure"},
    {Digest, 0, "None"},
    {Digest, 1, "CRC32C"},
    {Authentication, 1, "None"},
    {Authentication, 3, "None"},
    {Authentication, 0, "CHAP_BI"},
    {Authentication, 2, "CHAP_UNI"},
    {IscsiTransport, 0, "TCP"},
    {Topology, 0, "NoTopology"},
    {SasDevice, 0, "SAS"},
    {SasDevice, 1, "SATA"},
    {SasLocation, 0, "Internal"},
    {SasLocation, 1, "External"},
    {SasConnection, 0, "Direct"},
    {SasConnection, 1, "Expanded"},
    {Partitioning, SIGNATURE_TYPE_GUID, "GPT"},
    {Partitioning, SIGNATURE_TYPE_MBR, "MBR"},
    {BootDevice, 1, "Floppy"},
    {BootDevice, 2, "HD"},
    {BootDevice, 3, "CDROM"},
    {BootDevice, 4, "PCMCIA"},
    {BootDevice, 5, "USB"},
    {BootDevice, 6, "Network"},
};

constexpr EFI_GUID kFixedGuids[] = {
    EFI_PC_ANSI_GUID,
    EFI_VT_100_GUID,
    EFI_VT_100_PLUS_GUID,
    EFI_VT_UTF8_GUID,
    EFI_DEBUGPORT_PROTOCOL_GUID,
    DEVICE_PATH_MESSAGING_UART_FLOW_CONTROL,
    DEVICE_PATH_MESSAGING_SAS,
    EFI_VIRTUAL_DISK_GUID,
    EFI_VIRTUAL_CD_GUID,
    EFI_PERSISTENT_VIRTUAL_DISK_GUID,
    EFI_PERSISTENT_VIRTUAL_CD_GUID,
};

template <typename Node>
constexpr NodeKind Of{Node::kType, Node::kSubType, sizeof(Node)};
template <typename Node>
constexpr NodeKind ShortcutOf{Node::kType, Node::kSubType, sizeof(Node), true};
template <UINT8 Type>
constexpr NodeKind AnyOf{Type, 0, sizeof(EFI_DEVICE_PATH_PROTOCOL)};

// A member's place is found by marking it in a node of zeros.
template <typename Member, typename Node>
consteval Field As(Style Kind, Member Node::* Which, UINT16 Argument = 0) {
  using Image = std::array<UINT8, sizeof(Node)>;
  auto Marked = std::bit_cast<Node>(Image{});
  if constexpr (std::is_array_v<Member>)
    (Marked.*Which)[0] = 1;
  else
    Marked.*Which = std::bit_cast<Member>(std::array<UINT8, sizeof(Member)>{1});
  UINT8 Offset = 0;
  while (std::bit_cast<Image>(Marked)[Offset] == 0)
    ++Offset;
  return {.Kind = Kind, .Offset = Offset, .Size = sizeof(Member), .Argument = Argument};
}

consteval Field Number(auto Which) { return As(Hex, Which); }
consteval Field Named(auto Which, Vocabulary Set, Style Kind = Word) {
  return As(Kind, Which, static_cast<UINT16>(Set));
}

consteval Field Is(auto Which, const EFI_GUID& Value) {
  UINT16 Index = 0;
  while (kFixedGuids[Index] != Value)
    ++Index;
  return As(FixedGuid, Which, Index);
}

// Some bits of a 16-bit field, all in one of its bytes.
consteval Field Bits(Field Whole, UINT16 Mask) {
  const bool High = Mask > MAX_UINT8;
  Whole.Offset += High;
  Whole.Size = 1;
  Whole.Mask = High ? Mask >> 8 : Mask;
  return Whole;
}

consteval Field Detail(Field Whole) {
  Whole.Detail = true;
  return Whole;
}

template <typename Node>
consteval Field Tail(Style Kind, UINT16 Index = 0) {
  return {.Kind = Kind, .Offset = sizeof(Node), .Argument = Index};
}

using Header = EFI_DEVICE_PATH_PROTOCOL;
using Acpi = ACPI_HID_DEVICE_PATH;
using AcpiEx = ACPI_EXTENDED_HID_DEVICE_PATH;
using Ata = ATAPI_DEVICE_PATH;
using Bbs = BBS_BBS_DEVICE_PATH;
using Cdrom = CDROM_DEVICE_PATH;
using Disk = HARDDRIVE_DEVICE_PATH;
using Infiniband = INFINIBAND_DEVICE_PATH;
using Ip4 = IPv4_DEVICE_PATH;
using Ip6 = IPv6_DEVICE_PATH;
using Iscsi = ISCSI_DEVICE_PATH;
using Memory = MEMMAP_DEVICE_PATH;
using Ram = MEDIA_RAM_DISK_DEVICE_PATH;
using Range = MEDIA_RELATIVE_OFFSET_RANGE_DEVICE_PATH;
using Sas = SAS_DEVICE_PATH;
using SasEx = SASEX_DEVICE_PATH;
using Sata = SATA_DEVICE_PATH;
using Uart = UART_DEVICE_PATH;
using Usb = USB_CLASS_DEVICE_PATH;
using Vendor = MSG_VENDOR_DEVICE_PATH;
using Wwid = USB_WWID_DEVICE_PATH;

// The three strings of an extended ACPI node. Its smallest form has their terminators.
enum : UINT16 { kHidString, kUidString, kCidString, kAcpiStrings };
constexpr NodeKind kAcpiEx{AcpiEx::kType, AcpiEx::kSubType, sizeof(AcpiEx) + kAcpiStrings};
constexpr NodeKind kTerminatedBbs{Bbs::kType, Bbs::kSubType, sizeof(Bbs) + 1};
constexpr NodeKind kOlderIp4{Ip4::kType, Ip4::kSubType, offsetof(Ip4, GatewayIpAddress)};
constexpr NodeKind kOlderIp6{Ip6::kType, Ip6::kSubType, offsetof(Ip6, PrefixLength)};

consteval Field Pnp(UINT16 Product) { return As(FixedPnpId, &Acpi::HID, Product); }
constexpr Field kUid = Number(&Acpi::UID);

consteval Field Class(UINT8 Value) { return As(Fixed, &Usb::DeviceClass, Value); }
consteval Field SubClass(UINT8 Value) { return As(Fixed, &Usb::DeviceSubClass, Value); }
constexpr UINT8 kApplicationSpecific = 0xFE;
constexpr Field kUsbVendor = Number(&Usb::VendorId), kUsbProduct = Number(&Usb::ProductId);
constexpr Field kUsbSubClass = Number(&Usb::DeviceSubClass), kUsbProtocol = Number(&Usb::DeviceProtocol);

// A SAS topology says how much of itself is valid: nothing, the kind of device, or the drive bay too.
template <typename Node>
struct SasFields {
  static consteval Field Valid(UINT8 Level) { return Bits(As(Fixed, &Node::DeviceTopology, Level), 0x000F); }
  static constexpr Field kPort = Number(&Node::RelativeTargetPort);
  static constexpr Field kTopology = Named(&Node::DeviceTopology, Topology);
  static constexpr Field kDevice = Bits(Named(&Node::DeviceTopology, SasDevice), 0x0010);
  static constexpr Field kLocation = Bits(Named(&Node::DeviceTopology, SasLocation), 0x0020);
  static constexpr Field kConnection = Bits(Named(&Node::DeviceTopology, SasConnection), 0x0040);
  static constexpr Field kBay = Bits(As(DriveBay, &Node::DeviceTopology), 0xFF00);
};
using Old = SasFields<Sas>;
using Ex = SasFields<SasEx>;
constexpr Field kSas = Is(&Sas::Guid, DEVICE_PATH_MESSAGING_SAS), kSasReserved = Number(&Sas::Reserved);
constexpr Field kSasAddress = Number(&Sas::SasAddress), kSasLun = Number(&Sas::Lun);
constexpr Field kSasExAddress = As(BigEndian, &SasEx::SasAddress), kSasExLun = As(BigEndian, &SasEx::Lun);

constexpr Field kPartition = As(Decimal, &Disk::PartitionNumber);
constexpr Field kPartitioning = Named(&Disk::SignatureType, Partitioning, WordOrDecimal);
constexpr Field kDiskSignature{Signature, offsetof(Disk, Signature), sizeof(UINT32)};
constexpr Field kDiskStart = Detail(Number(&Disk::PartitionStart)), kDiskSize = Detail(Number(&Disk::PartitionSize));

constexpr Field kRamStart = Number(&Ram::StartingAddr), kRamEnd = Number(&Ram::EndingAddr);
constexpr Field kRamInstance = As(Decimal, &Ram::Instance);

constexpr Field kZero{Zero};
constexpr Field kVendorGuid = As(Guid, &Vendor::Guid), kVendorData = Tail<Vendor>(Data);
constexpr Field kSubType = As(Decimal, &Header::SubType), kData = Tail<Header>(Data);

constexpr Form kForms[] = {
    {"Pci", Of<PCI_DEVICE_PATH>, {Number(&PCI_DEVICE_PATH::Device), Number(&PCI_DEVICE_PATH::Function)}},
    {"PcCard", Of<PCCARD_DEVICE_PATH>, {Number(&PCCARD_DEVICE_PATH::FunctionNumber)}},
    {"MemoryMapped",
     Of<Memory>,
     {Number(&Memory::MemoryType), Number(&Memory::StartingAddress), Number(&Memory::EndingAddress)}},
    {"VenHw", Of<VENDOR_DEVICE_PATH>, {kVendorGuid, kVendorData}},
    {"Ctrl", Of<CONTROLLER_DEVICE_PATH>, {Number(&CONTROLLER_DEVICE_PATH::ControllerNumber)}},
    {"BMC", Of<BMC_DEVICE_PATH>, {Number(&BMC_DEVICE_PATH::InterfaceType), Number(&BMC_DEVICE_PATH::BaseAddress)}},
    {"HardwarePath", AnyOf<HARDWARE_DEVICE_PATH>, {kSubType, kData}},

    {"PciRoot", Of<Acpi>, {Pnp(0x0A03), kUid}},
    {"PcieRoot", Of<Acpi>, {Pnp(0x0A08), kUid}},
    {"Floppy", Of<Acpi>, {Pnp(0x0604), kUid}},
    {"Keyboard", Of<Acpi>, {Pnp(0x0301), kUid}},
    {"Serial", Of<Acpi>, {Pnp(0x0501), kUid}},
    {"ParallelPort", Of<Acpi>, {Pnp(0x0401), kUid}},
    {"Acpi", Of<Acpi>, {As(EisaId, &Acpi::HID), kUid}},
    {"AcpiEx",
     kAcpiEx,
     {As(EisaId, &AcpiEx::HID), As(EisaId, &AcpiEx::CID), Number(&AcpiEx::UID), Tail<AcpiEx>(Ascii, kHidString),
      Tail<AcpiEx>(Ascii, kCidString), Tail<AcpiEx>(Ascii, kUidString)}},
    {"AcpiExp", kAcpiEx, {As(EisaId, &AcpiEx::HID), As(EisaId, &AcpiEx::CID), Tail<AcpiEx>(Ascii, kUidString)}},
    {"AcpiAdr", Of<ACPI_ADR_DEVICE_PATH>, {Number(&ACPI_ADR_DEVICE_PATH::ADR), Tail<ACPI_ADR_DEVICE_PATH>(Addresses)}},
    {"NvdimmAcpiAdr", Of<ACPI_NVDIMM_DEVICE_PATH>, {Number(&ACPI_NVDIMM_DEVICE_PATH::NFITDeviceHandle)}},
    {"AcpiPath", AnyOf<ACPI_DEVICE_PATH>, {kSubType, kData}},

    {"Ata",
     Of<Ata>,
     {Detail(Named(&Ata::PrimarySecondary, Channel)), Detail(Named(&Ata::SlaveMaster, Drive)), Number(&Ata::Lun)}},
    {"Scsi", Of<SCSI_DEVICE_PATH>, {Number(&SCSI_DEVICE_PATH::Pun), Number(&SCSI_DEVICE_PATH::Lun)}},
    {"Fibre",
     Of<FIBRECHANNEL_DEVICE_PATH>,
     {Number(&FIBRECHANNEL_DEVICE_PATH::WWN), Number(&FIBRECHANNEL_DEVICE_PATH::Lun)}},
    {"FibreEx",
     Of<FIBRECHANNELEX_DEVICE_PATH>,
     {As(BigEndian, &FIBRECHANNELEX_DEVICE_PATH::WWN), As(BigEndian, &FIBRECHANNELEX_DEVICE_PATH::Lun)}},
    {"I1394", Of<F1394_DEVICE_PATH>, {As(Eui64, &F1394_DEVICE_PATH::Guid)}},
    {"USB",
     Of<USB_DEVICE_PATH>,
     {Number(&USB_DEVICE_PATH::ParentPortNumber), Number(&USB_DEVICE_PATH::InterfaceNumber)}},
    {"I2O", Of<I2O_DEVICE_PATH>, {Number(&I2O_DEVICE_PATH::Tid)}},
    {"Infiniband",
     Of<Infiniband>,
     {Number(&Infiniband::ResourceFlags), As(Guid, &Infiniband::PortGid), Number(&Infiniband::ServiceId),
      Number(&Infiniband::TargetPortId), Number(&Infiniband::DeviceId)}},
    {"VenPcAnsi", ShortcutOf<Vendor>, {Is(&Vendor::Guid, EFI_PC_ANSI_GUID)}},
    {"VenVt100", ShortcutOf<Vendor>, {Is(&Vendor::Guid, EFI_VT_100_GUID)}},
    {"VenVt100Plus", ShortcutOf<Vendor>, {Is(&Vendor::Guid, EFI_VT_100_PLUS_GUID)}},
    {"VenUtf8", ShortcutOf<Vendor>, {Is(&Vendor::Guid, EFI_VT_UTF8_GUID)}},
    {"DebugPort", ShortcutOf<Vendor>, {Is(&Vendor::Guid, EFI_DEBUGPORT_PROTOCOL_GUID)}},
    {"UartFlowCtrl",
     ShortcutOf<UART_FLOW_CONTROL_DEVICE_PATH>,
     {Is(&Vendor::Guid, DEVICE_PATH_MESSAGING_UART_FLOW_CONTROL),
      Named(&UART_FLOW_CONTROL_DEVICE_PATH::FlowControlMap, FlowControl)}},
    {"SAS",
     ShortcutOf<Sas>,
     {kSas, Old::Valid(0), kSasAddress, kSasLun, Old::kPort, Old::kTopology, kZero, kZero, kZero, kSasReserved}},
    {"SAS",
     ShortcutOf<Sas>,
     {kSas, Old::Valid(1), kSasAddress, kSasLun, Old::kPort, Old::kDevice, Old::kLocation, Old::kConnection, kZero,
      kSasReserved}},
    {"SAS",
     ShortcutOf<Sas>,
     {kSas, Old::Valid(2), kSasAddress, kSasLun, Old::kPort, Old::kDevice, Old::kLocation, Old::kConnection, Old::kBay,
      kSasReserved}},
    {"VenMsg", Of<Vendor>, {kVendorGuid, kVendorData}},
    {"SasEx", Of<SasEx>, {Ex::Valid(0), kSasExAddress, kSasExLun, Ex::kPort, Ex::kTopology, kZero, kZero, kZero}},
    {"SasEx",
     Of<SasEx>,
     {Ex::Valid(1), kSasExAddress, kSasExLun, Ex::kPort, Ex::kDevice, Ex::kLocation, Ex::kConnection, kZero}},
    {"SasEx",
     Of<SasEx>,
     {Ex::Valid(2), kSasExAddress, kSasExLun, Ex::kPort, Ex::kDevice, Ex::kLocation, Ex::kConnection, Ex::kBay}},
    {"MAC",
     Of<MAC_ADDR_DEVICE_PATH>,
     {As(MacAddress, &MAC_ADDR_DEVICE_PATH::MacAddress), Number(&MAC_ADDR_DEVICE_PATH::IfType)}},
    {"IPv4",
     Of<Ip4>,
     {As(Ipv4, &Ip4::RemoteIpAddress), Detail(Named(&Ip4::Protocol, Transport)),
      Detail(Named(&Ip4::StaticIpAddress, Ipv4Origin)), Detail(As(Ipv4, &Ip4::LocalIpAddress)),
      Detail(As(Ipv4, &Ip4::GatewayIpAddress)), Detail(As(Ipv4, &Ip4::SubnetMask))}},
    {"IPv4",
     kOlderIp4,
     {As(Ipv4, &Ip4::RemoteIpAddress), Detail(Named(&Ip4::Protocol, Transport)),
      Detail(Named(&Ip4::StaticIpAddress, Ipv4Origin)), Detail(As(Ipv4, &Ip4::LocalIpAddress))}},
    {"IPv6",
     Of<Ip6>,
     {As(Ipv6, &Ip6::RemoteIpAddress), Detail(Named(&Ip6::Protocol, Transport)),
      Detail(Named(&Ip6::IpAddressOrigin, Ipv6Origin)), Detail(As(Ipv6, &Ip6::LocalIpAddress)),
      Detail(Number(&Ip6::PrefixLength)), Detail(As(Ipv6, &Ip6::GatewayIpAddress))}},
    {"IPv6",
     kOlderIp6,
     {As(Ipv6, &Ip6::RemoteIpAddress), Detail(Named(&Ip6::Protocol, Transport)),
      Detail(Named(&Ip6::IpAddressOrigin, Ipv6Origin)), Detail(As(Ipv6, &Ip6::LocalIpAddress))}},
    {"Uart",
     Of<Uart>,
     {Named(&Uart::BaudRate, Default, WordOrDecimal), Named(&Uart::DataBits, Default, WordOrDecimal),
      Named(&Uart::Parity, Parity), Named(&Uart::StopBits, StopBits)}},
    {"UsbAudio", Of<Usb>, {Class(0x01), kUsbVendor, kUsbProduct, kUsbSubClass, kUsbProtocol}},
    {"UsbCDCControl", Of<Usb>, {Class(0x02), kUsbVendor, kUsbProduct, kUsbSubClass, kUsbProtocol}},
    {"UsbHID", Of<Usb>, {Class(0x03), kUsbVendor, kUsbProduct, kUsbSubClass, kUsbProtocol}},
    {"UsbImage", Of<Usb>, {Class(0x06), kUsbVendor, kUsbProduct, kUsbSubClass, kUsbProtocol}},
    {"UsbPrinter", Of<Usb>, {Class(0x07), kUsbVendor, kUsbProduct, kUsbSubClass, kUsbProtocol}},
    {"UsbMassStorage", Of<Usb>, {Class(0x08), kUsbVendor, kUsbProduct, kUsbSubClass, kUsbProtocol}},
    {"UsbHub", Of<Usb>, {Class(0x09), kUsbVendor, kUsbProduct, kUsbSubClass, kUsbProtocol}},
    {"UsbCDCData", Of<Usb>, {Class(0x0A), kUsbVendor, kUsbProduct, kUsbSubClass, kUsbProtocol}},
    {"UsbSmartCard", Of<Usb>, {Class(0x0B), kUsbVendor, kUsbProduct, kUsbSubClass, kUsbProtocol}},
    {"UsbVideo", Of<Usb>, {Class(0x0E), kUsbVendor, kUsbProduct, kUsbSubClass, kUsbProtocol}},
    {"UsbDiagnostic", Of<Usb>, {Class(0xDC), kUsbVendor, kUsbProduct, kUsbSubClass, kUsbProtocol}},
    {"UsbWireless", Of<Usb>, {Class(0xE0), kUsbVendor, kUsbProduct, kUsbSubClass, kUsbProtocol}},
    {"UsbDeviceFirmwareUpdate",
     Of<Usb>,
     {Class(kApplicationSpecific), SubClass(1), kUsbVendor, kUsbProduct, kUsbProtocol}},
    {"UsbIrdaBridge", Of<Usb>, {Class(kApplicationSpecific), SubClass(2), kUsbVendor, kUsbProduct, kUsbProtocol}},
    {"UsbTestAndMeasurement",
     Of<Usb>,
     {Class(kApplicationSpecific), SubClass(3), kUsbVendor, kUsbProduct, kUsbProtocol}},
    {"UsbClass", Of<Usb>, {kUsbVendor, kUsbProduct, Number(&Usb::DeviceClass), kUsbSubClass, kUsbProtocol}},
    {"UsbWwid",
     Of<Wwid>,
     {Number(&Wwid::VendorId), Number(&Wwid::ProductId), Number(&Wwid::InterfaceNumber), Tail<Wwid>(QuotedText)}},
    {"Unit", Of<DEVICE_LOGICAL_UNIT_DEVICE_PATH>, {Number(&DEVICE_LOGICAL_UNIT_DEVICE_PATH::Lun)}},
    {"Sata", Of<Sata>, {Number(&Sata::HBAPortNumber), Number(&Sata::PortMultiplierPortNumber), Number(&Sata::Lun)}},
    {"iSCSI",
     Of<Iscsi>,
     {Tail<Iscsi>(Ascii), Number(&Iscsi::TargetPortalGroupTag), As(BigEndian, &Iscsi::Lun),
      Bits(Named(&Iscsi::LoginOption, Digest), ISCSI_LOGIN_OPTION_HEADER_DIGEST_USING_CRC32C),
      Bits(Named(&Iscsi::LoginOption, Digest), ISCSI_LOGIN_OPTION_DATA_DIGEST_USING_CRC32C),
      Bits(Named(&Iscsi::LoginOption, Authentication), ISCSI_LOGIN_OPTION_AUTHMETHOD_NON | ISCSI_LOGIN_OPTION_CHAP_UNI),
      Named(&Iscsi::NetworkProtocol, IscsiTransport)}},
    {"Vlan", Of<VLAN_DEVICE_PATH>, {As(Decimal, &VLAN_DEVICE_PATH::VlanId)}},
    {"NVMe",
     Of<NVME_NAMESPACE_DEVICE_PATH>,
     {Number(&NVME_NAMESPACE_DEVICE_PATH::NamespaceId), As(DashedEui64, &NVME_NAMESPACE_DEVICE_PATH::NamespaceUuid)}},
    {"Uri", Of<URI_DEVICE_PATH>, {Tail<URI_DEVICE_PATH>(Uri)}},
    {"UFS", Of<UFS_DEVICE_PATH>, {Number(&UFS_DEVICE_PATH::Pun), Number(&UFS_DEVICE_PATH::Lun)}},
    {"SD", Of<SD_DEVICE_PATH>, {Number(&SD_DEVICE_PATH::SlotNumber)}},
    {"eMMC", Of<EMMC_DEVICE_PATH>, {Number(&EMMC_DEVICE_PATH::SlotNumber)}},
    {"Bluetooth", Of<BLUETOOTH_DEVICE_PATH>, {As(Bytes, &BLUETOOTH_DEVICE_PATH::Address)}},
    {"BluetoothLE",
     Of<BLUETOOTH_LE_DEVICE_PATH>,
     {As(Bytes, &BLUETOOTH_LE_DEVICE_PATH::Address), Number(&BLUETOOTH_LE_DEVICE_PATH::AddressType)}},
    {"Wi-Fi", Of<WIFI_DEVICE_PATH>, {As(PaddedAscii, &WIFI_DEVICE_PATH::SSId)}},
    {"Dns", Of<DNS_DEVICE_PATH>, {Tail<DNS_DEVICE_PATH>(Servers)}},
    {"Msg", AnyOf<MESSAGING_DEVICE_PATH>, {kSubType, kData}},

    {"HD",
     Of<Disk>,
     {As(Fixed, &Disk::SignatureType, SIGNATURE_TYPE_GUID),
      As(Implied, &Disk::MBRType, MBR_TYPE_EFI_PARTITION_TABLE_HEADER), kPartition, kPartitioning,
      As(Guid, &Disk::Signature), kDiskStart, kDiskSize}},
    {"HD",
     Of<Disk>,
     {As(Fixed, &Disk::SignatureType, SIGNATURE_TYPE_MBR), As(Implied, &Disk::MBRType, MBR_TYPE_PCAT), kPartition,
      kPartitioning, kDiskSignature, kDiskStart, kDiskSize}},
    {"HD", Of<Disk>, {kPartition, kPartitioning, kZero, kDiskStart, kDiskSize}},
    {"CDROM",
     Of<Cdrom>,
     {Number(&Cdrom::BootEntry), Detail(Number(&Cdrom::PartitionStart)), Detail(Number(&Cdrom::PartitionSize))}},
    {"VenMedia", Of<MEDIA_VENDOR_DEVICE_PATH>, {kVendorGuid, kVendorData}},
    {"Media", Of<MEDIA_PROTOCOL_DEVICE_PATH>, {As(Guid, &MEDIA_PROTOCOL_DEVICE_PATH::Protocol)}},
    {"FvFile", Of<MEDIA_FW_VOL_FILEPATH_DEVICE_PATH>, {As(Guid, &MEDIA_FW_VOL_FILEPATH_DEVICE_PATH::FvFileName)}},
    {"Fv", Of<MEDIA_FW_VOL_DEVICE_PATH>, {As(Guid, &MEDIA_FW_VOL_DEVICE_PATH::FvName)}},
    {"Offset", Of<Range>, {Number(&Range::StartingOffset), Number(&Range::EndingOffset)}},
    {"VirtualDisk", Of<Ram>, {Is(&Ram::TypeGuid, EFI_VIRTUAL_DISK_GUID), kRamStart, kRamEnd, kRamInstance}},
    {"VirtualCD", Of<Ram>, {Is(&Ram::TypeGuid, EFI_VIRTUAL_CD_GUID), kRamStart, kRamEnd, kRamInstance}},
    {"PersistentVirtualDisk",
     Of<Ram>,
     {Is(&Ram::TypeGuid, EFI_PERSISTENT_VIRTUAL_DISK_GUID), kRamStart, kRamEnd, kRamInstance}},
    {"PersistentVirtualCD",
     Of<Ram>,
     {Is(&Ram::TypeGuid, EFI_PERSISTENT_VIRTUAL_CD_GUID), kRamStart, kRamEnd, kRamInstance}},
    {"RamDisk", Of<Ram>, {kRamStart, kRamEnd, kRamInstance, As(Guid, &Ram::TypeGuid)}},
    {"MediaPath", AnyOf<MEDIA_DEVICE_PATH>, {kSubType, kData}},

    {"BBS", kTerminatedBbs, {Named(&Bbs::DeviceType, BootDevice), Tail<Bbs>(Ascii), Detail(Number(&Bbs::StatusFlag))}},
    {"BbsPath", AnyOf<BBS_DEVICE_PATH>, {kSubType, kData}},

    {"Path", AnyOf<0>, {As(Decimal, &Header::Type), kSubType, kData}},
};

bool Agrees(const Field& Field, const UINT8* Node) {
  switch (Field.Kind) {
    case Fixed: return Field.Read(Node) == Field.Argument;
    case FixedPnpId: return Field.Read(Node) == EISA_PNP_ID(Field.Argument);
    case FixedGuid: return *reinterpret_cast<const EFI_GUID*>(Node + Field.Offset) == Field.FixedGuid();
    default: return true;
  }
}

}  // namespace

UINT64 Field::Read(const UINT8* Node) const {
  if (Mask != 0)
    return (Node[Offset] & Mask) >> std::countr_zero(Mask);
  UINT64 Value = 0;
  PlatMemCopy(&Value, Node + Offset, Size);
  return Value;
}

bool Field::Write(UINT8* Node, UINT64 Value) const {
  if (Mask != 0)
    Node[Offset] |= (Value << std::countr_zero(Mask)) & Mask;
  else
    PlatMemCopy(Node + Offset, &Value, Size);
  return Read(Node) == Value;
}

const EFI_GUID& Field::FixedGuid() const { return kFixedGuids[Argument]; }

bool Form::Fits(std::span<const UINT8> Node) const {
  const auto& Head = *reinterpret_cast<const Header*>(Node.data());
  if ((Kind.Type != 0 && Kind.Type != Head.Type) || (Kind.SubType != 0 && Kind.SubType != Head.SubType) ||
      Node.size() < Kind.Size)
    return false;
  for (const Field& Field : Fields) {
    if (!Agrees(Field, Node.data()))
      return false;
  }
  return true;
}

std::span<const Form> Forms() { return kForms; }
std::span<const Keyword> Keywords() { return kKeywords; }

UINTN FindString(std::span<const UINT8> Node, UINTN Offset, UINTN Index) {
  for (; Index > 0 && Offset < Node.size(); ++Offset)
    Index -= Node[Offset] == 0;
  return Offset;
}

}  // namespace DevicePathForms
