// The standard kinds of device path node (UEFI 10.3). Each struct is the fixed part of its node.
#pragma once

#include "uefi/Types.h"

// Lays out device path nodes byte for byte, so that code can build them or read them in place. A
// path is a run of such nodes, each starting where the Length of the one before ends, up to an end
// node. A reader compares a header's type and subtype with a struct's kType and kSubType, and for
// vendor nodes the GUID as well, before it reads the fields. A maker fills in the fields, and
// where variable data follows the fixed part it must also raise the Length that the header starts
// with.
inline constexpr UINT8 HARDWARE_DEVICE_PATH = 0x01;
inline constexpr UINT8 ACPI_DEVICE_PATH = 0x02;
inline constexpr UINT8 MESSAGING_DEVICE_PATH = 0x03;
inline constexpr UINT8 MEDIA_DEVICE_PATH = 0x04;
inline constexpr UINT8 BBS_DEVICE_PATH = 0x05;
inline constexpr UINT8 END_DEVICE_PATH_TYPE = 0x7F;

// Ends one instance of a path that names several devices, with the next instance right behind it.
// Code that wants the whole path goes on past this node and stops at subtype 0xFF.
inline constexpr UINT8 END_INSTANCE_DEVICE_PATH_SUBTYPE = 0x01;
inline constexpr UINT8 END_ENTIRE_DEVICE_PATH_SUBTYPE = 0xFF;

// Subtypes count afresh within each type: 0x01 is PCI here, but ATAPI under messaging and a hard
// drive under media. A subtype therefore means nothing until the type has been compared.
inline constexpr UINT8 HW_PCI_DP = 0x01;
inline constexpr UINT8 HW_PCCARD_DP = 0x02;
inline constexpr UINT8 HW_MEMMAP_DP = 0x03;
inline constexpr UINT8 HW_VENDOR_DP = 0x04;
inline constexpr UINT8 HW_CONTROLLER_DP = 0x05;
inline constexpr UINT8 HW_BMC_DP = 0x06;

inline constexpr UINT8 ACPI_DP = 0x01;
inline constexpr UINT8 ACPI_EXTENDED_DP = 0x02;
inline constexpr UINT8 ACPI_ADR_DP = 0x03;
inline constexpr UINT8 ACPI_NVDIMM_DP = 0x04;

inline constexpr UINT8 MSG_ATAPI_DP = 0x01;
inline constexpr UINT8 MSG_SCSI_DP = 0x02;
inline constexpr UINT8 MSG_FIBRECHANNEL_DP = 0x03;
inline constexpr UINT8 MSG_1394_DP = 0x04;
inline constexpr UINT8 MSG_USB_DP = 0x05;
inline constexpr UINT8 MSG_I2O_DP = 0x06;
inline constexpr UINT8 MSG_INFINIBAND_DP = 0x09;
// Three structs below share this subtype: the plain vendor node, UART flow control and SAS.
inline constexpr UINT8 MSG_VENDOR_DP = 0x0A;
inline constexpr UINT8 MSG_MAC_ADDR_DP = 0x0B;
inline constexpr UINT8 MSG_IPv4_DP = 0x0C;
inline constexpr UINT8 MSG_IPv6_DP = 0x0D;
inline constexpr UINT8 MSG_UART_DP = 0x0E;
inline constexpr UINT8 MSG_USB_CLASS_DP = 0x0F;
inline constexpr UINT8 MSG_USB_WWID_DP = 0x10;
inline constexpr UINT8 MSG_DEVICE_LOGICAL_UNIT_DP = 0x11;
inline constexpr UINT8 MSG_SATA_DP = 0x12;
inline constexpr UINT8 MSG_ISCSI_DP = 0x13;
inline constexpr UINT8 MSG_VLAN_DP = 0x14;
inline constexpr UINT8 MSG_FIBRECHANNELEX_DP = 0x15;
inline constexpr UINT8 MSG_SASEX_DP = 0x16;
inline constexpr UINT8 MSG_NVME_NAMESPACE_DP = 0x17;
inline constexpr UINT8 MSG_URI_DP = 0x18;
inline constexpr UINT8 MSG_UFS_DP = 0x19;
inline constexpr UINT8 MSG_SD_DP = 0x1A;
inline constexpr UINT8 MSG_BLUETOOTH_DP = 0x1B;
inline constexpr UINT8 MSG_WIFI_DP = 0x1C;
inline constexpr UINT8 MSG_EMMC_DP = 0x1D;
inline constexpr UINT8 MSG_BLUETOOTH_LE_DP = 0x1E;
inline constexpr UINT8 MSG_DNS_DP = 0x1F;

inline constexpr UINT8 MEDIA_HARDDRIVE_DP = 0x01;
inline constexpr UINT8 MEDIA_CDROM_DP = 0x02;
inline constexpr UINT8 MEDIA_VENDOR_DP = 0x03;
inline constexpr UINT8 MEDIA_FILEPATH_DP = 0x04;
inline constexpr UINT8 MEDIA_PROTOCOL_DP = 0x05;
inline constexpr UINT8 MEDIA_PIWG_FW_FILE_DP = 0x06;
inline constexpr UINT8 MEDIA_PIWG_FW_VOL_DP = 0x07;
inline constexpr UINT8 MEDIA_RELATIVE_OFFSET_RANGE_DP = 0x08;
inline constexpr UINT8 MEDIA_RAM_DISK_DP = 0x09;

inline constexpr UINT8 BBS_BBS_DP = 0x01;

// A node's header starts out right for its fixed part, so one is made by `PCI_DEVICE_PATH{.Function = 0, .Device = 2}`.

struct [[gnu::packed]] PCI_DEVICE_PATH {
  // Static members take no room in the node, so these two leave the layout alone while generic
  // code can still ask a struct which header it matches.
  static constexpr UINT8 kType = HARDWARE_DEVICE_PATH, kSubType = HW_PCI_DP;
  // A default member initializer sees the whole struct, so sizeof already counts the fields below
  // it: 4 + 1 + 1 = 6 here.
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(PCI_DEVICE_PATH)};
  // Function lies before Device in the node. Designated initializers have to follow the same
  // order, or the code does not compile.
  UINT8 Function{};
  UINT8 Device{};
};
// Holds the layout to what firmware reads and writes. A field added, resized or left to padding
// stops the build here instead of shifting the bytes of a path.
static_assert(sizeof(PCI_DEVICE_PATH) == 6);

struct [[gnu::packed]] PCCARD_DEVICE_PATH {
  static constexpr UINT8 kType = HARDWARE_DEVICE_PATH, kSubType = HW_PCCARD_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(PCCARD_DEVICE_PATH)};
  UINT8 FunctionNumber{};
};
static_assert(sizeof(PCCARD_DEVICE_PATH) == 5);

struct [[gnu::packed]] MEMMAP_DEVICE_PATH {
  static constexpr UINT8 kType = HARDWARE_DEVICE_PATH, kSubType = HW_MEMMAP_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(MEMMAP_DEVICE_PATH)};
  // A value of EFI_MEMORY_TYPE, held as a plain 32-bit number. It also brings the two addresses to
  // offsets 8 and 16.
  UINT32 MemoryType{};
  EFI_PHYSICAL_ADDRESS StartingAddress{};
  EFI_PHYSICAL_ADDRESS EndingAddress{};
};
static_assert(sizeof(MEMMAP_DEVICE_PATH) == 24);

// The vendor's data follows.
struct [[gnu::packed]] VENDOR_DEVICE_PATH {
  static constexpr UINT8 kType = HARDWARE_DEVICE_PATH, kSubType = HW_VENDOR_DP;
  // The Length counts the header and the GUID only. With 16 bytes of vendor data behind them it
  // must become 20 + 16 = 36, or a walk would take the data for the next node.
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(VENDOR_DEVICE_PATH)};
  EFI_GUID Guid{};
};
static_assert(sizeof(VENDOR_DEVICE_PATH) == 20);

struct [[gnu::packed]] CONTROLLER_DEVICE_PATH {
  static constexpr UINT8 kType = HARDWARE_DEVICE_PATH, kSubType = HW_CONTROLLER_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(CONTROLLER_DEVICE_PATH)};
  UINT32 ControllerNumber{};
};
static_assert(sizeof(CONTROLLER_DEVICE_PATH) == 8);

struct [[gnu::packed]] BMC_DEVICE_PATH {
  static constexpr UINT8 kType = HARDWARE_DEVICE_PATH, kSubType = HW_BMC_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(BMC_DEVICE_PATH)};
  UINT8 InterfaceType{};
  // Lies at offset 4 + 1 = 5. Without packing it would move to 8 and the struct would grow from 13
  // bytes to 16. Read it through the struct, since a plain UINT64 pointer to it would be
  // misaligned.
  UINT64 BaseAddress{};
};
static_assert(sizeof(BMC_DEVICE_PATH) == 13);

// The compressed form of the id "PNPxxxx".
constexpr UINT32 EISA_PNP_ID(UINT16 Product) { return UINT32{Product} << 16 | 0x41D0; }

struct [[gnu::packed]] ACPI_HID_DEVICE_PATH {
  static constexpr UINT8 kType = ACPI_DEVICE_PATH, kSubType = ACPI_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(ACPI_HID_DEVICE_PATH)};
  // Takes what EISA_PNP_ID makes: for a PCI root bridge, PNP0A03, 0x0A03 << 16 | 0x41D0 gives
  // 0x0A0341D0.
  UINT32 HID{};
  // Tells apart devices with the same HID, such as two root bridges.
  UINT32 UID{};
};
static_assert(sizeof(ACPI_HID_DEVICE_PATH) == 12);

// The same three ids follow as terminated ASCII strings.
struct [[gnu::packed]] ACPI_EXTENDED_HID_DEVICE_PATH {
  static constexpr UINT8 kType = ACPI_DEVICE_PATH, kSubType = ACPI_EXTENDED_DP;
  // Covers the three numbers only. Even when all three strings are empty their terminators are
  // there, so a complete node is at least 16 + 3 = 19 bytes long.
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(ACPI_EXTENDED_HID_DEVICE_PATH)};
  UINT32 HID{};
  UINT32 UID{};
  UINT32 CID{};
};
static_assert(sizeof(ACPI_EXTENDED_HID_DEVICE_PATH) == 16);

// More addresses may follow.
struct [[gnu::packed]] ACPI_ADR_DEVICE_PATH {
  static constexpr UINT8 kType = ACPI_DEVICE_PATH, kSubType = ACPI_ADR_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(ACPI_ADR_DEVICE_PATH)};
  // The first address. The Length tells how many there are: (Length - 4) / 4, so a node of 16
  // bytes holds three.
  UINT32 ADR{};
};
static_assert(sizeof(ACPI_ADR_DEVICE_PATH) == 8);

struct [[gnu::packed]] ACPI_NVDIMM_DEVICE_PATH {
  static constexpr UINT8 kType = ACPI_DEVICE_PATH, kSubType = ACPI_NVDIMM_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(ACPI_NVDIMM_DEVICE_PATH)};
  UINT32 NFITDeviceHandle{};
};
static_assert(sizeof(ACPI_NVDIMM_DEVICE_PATH) == 8);

struct [[gnu::packed]] ATAPI_DEVICE_PATH {
  static constexpr UINT8 kType = MESSAGING_DEVICE_PATH, kSubType = MSG_ATAPI_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(ATAPI_DEVICE_PATH)};
  // 0 for the primary channel and 1 for the secondary. In the next field 0 is the master and 1 the
  // slave.
  UINT8 PrimarySecondary{};
  UINT8 SlaveMaster{};
  UINT16 Lun{};
};
static_assert(sizeof(ATAPI_DEVICE_PATH) == 8);

struct [[gnu::packed]] SCSI_DEVICE_PATH {
  static constexpr UINT8 kType = MESSAGING_DEVICE_PATH, kSubType = MSG_SCSI_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(SCSI_DEVICE_PATH)};
  UINT16 Pun{};
  UINT16 Lun{};
};
static_assert(sizeof(SCSI_DEVICE_PATH) == 8);

struct [[gnu::packed]] FIBRECHANNEL_DEVICE_PATH {
  static constexpr UINT8 kType = MESSAGING_DEVICE_PATH, kSubType = MSG_FIBRECHANNEL_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(FIBRECHANNEL_DEVICE_PATH)};
  // Fills offsets 4 to 7, so that the two 64-bit fields start at 8 and 16.
  UINT32 Reserved{};
  UINT64 WWN{};
  UINT64 Lun{};
};
static_assert(sizeof(FIBRECHANNEL_DEVICE_PATH) == 24);

struct [[gnu::packed]] FIBRECHANNELEX_DEVICE_PATH {
  static constexpr UINT8 kType = MESSAGING_DEVICE_PATH, kSubType = MSG_FIBRECHANNELEX_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(FIBRECHANNELEX_DEVICE_PATH)};
  UINT32 Reserved{};
  // Same offset and size as in FIBRECHANNEL_DEVICE_PATH, but as bytes in the order they are
  // written. The UINT64 there is stored with its low byte first, so copying one into the other as
  // raw memory can reverse the name.
  UINT8 WWN[8]{};
  UINT8 Lun[8]{};
};
static_assert(sizeof(FIBRECHANNELEX_DEVICE_PATH) == 24);

struct [[gnu::packed]] F1394_DEVICE_PATH {
  static constexpr UINT8 kType = MESSAGING_DEVICE_PATH, kSubType = MSG_1394_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(F1394_DEVICE_PATH)};
  UINT32 Reserved{};
  // Eight bytes, unlike the 16 of an EFI_GUID, as the total of 4 + 4 + 8 = 16 shows.
  UINT64 Guid{};
};
static_assert(sizeof(F1394_DEVICE_PATH) == 16);

struct [[gnu::packed]] USB_DEVICE_PATH {
  static constexpr UINT8 kType = MESSAGING_DEVICE_PATH, kSubType = MSG_USB_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(USB_DEVICE_PATH)};
  // The port on the parent hub or controller, not a bus address. A device behind a hub has one USB
  // node for each port on the way to it.
  UINT8 ParentPortNumber{};
  UINT8 InterfaceNumber{};
};
static_assert(sizeof(USB_DEVICE_PATH) == 6);

struct [[gnu::packed]] USB_CLASS_DEVICE_PATH {
  static constexpr UINT8 kType = MESSAGING_DEVICE_PATH, kSubType = MSG_USB_CLASS_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(USB_CLASS_DEVICE_PATH)};
  // In this node 0xFFFF matches any vendor or product, and 0xFF any class, subclass or protocol.
  // The zeroes that the fields start with are not wildcards.
  UINT16 VendorId{};
  UINT16 ProductId{};
  UINT8 DeviceClass{};
  UINT8 DeviceSubClass{};
  UINT8 DeviceProtocol{};
};
static_assert(sizeof(USB_CLASS_DEVICE_PATH) == 11);

// The end of the serial number follows in UCS-2.
struct [[gnu::packed]] USB_WWID_DEVICE_PATH {
  static constexpr UINT8 kType = MESSAGING_DEVICE_PATH, kSubType = MSG_USB_WWID_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(USB_WWID_DEVICE_PATH)};
  UINT16 InterfaceNumber{};
  UINT16 VendorId{};
  // The serial number starts right after this, at offset 10, and its size comes from the Length: a
  // node of 30 bytes has (30 - 10) / 2 = 10 characters.
  UINT16 ProductId{};
};
static_assert(sizeof(USB_WWID_DEVICE_PATH) == 10);

struct [[gnu::packed]] DEVICE_LOGICAL_UNIT_DEVICE_PATH {
  static constexpr UINT8 kType = MESSAGING_DEVICE_PATH, kSubType = MSG_DEVICE_LOGICAL_UNIT_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(DEVICE_LOGICAL_UNIT_DEVICE_PATH)};
  UINT8 Lun{};
};
static_assert(sizeof(DEVICE_LOGICAL_UNIT_DEVICE_PATH) == 5);

struct [[gnu::packed]] SATA_DEVICE_PATH {
  static constexpr UINT8 kType = MESSAGING_DEVICE_PATH, kSubType = MSG_SATA_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(SATA_DEVICE_PATH)};
  UINT16 HBAPortNumber{};
  // 0xFFFF when the drive is attached to the controller directly. The default 0 names port 0 of a
  // multiplier, so a maker has to set this field for a direct drive.
  UINT16 PortMultiplierPortNumber{};
  UINT16 Lun{};
};
static_assert(sizeof(SATA_DEVICE_PATH) == 10);

struct [[gnu::packed]] I2O_DEVICE_PATH {
  static constexpr UINT8 kType = MESSAGING_DEVICE_PATH, kSubType = MSG_I2O_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(I2O_DEVICE_PATH)};
  UINT32 Tid{};
};
static_assert(sizeof(I2O_DEVICE_PATH) == 8);

struct [[gnu::packed]] INFINIBAND_DEVICE_PATH {
  static constexpr UINT8 kType = MESSAGING_DEVICE_PATH, kSubType = MSG_INFINIBAND_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(INFINIBAND_DEVICE_PATH)};
  UINT32 ResourceFlags{};
  // Starts at offset 8 and runs to 24, which leaves the three 64-bit ids after it aligned within
  // the node: 24 + 3 * 8 = 48.
  UINT8 PortGid[16]{};
  UINT64 ServiceId{};
  UINT64 TargetPortId{};
  UINT64 DeviceId{};
};
static_assert(sizeof(INFINIBAND_DEVICE_PATH) == 48);

struct [[gnu::packed]] MAC_ADDR_DEVICE_PATH {
  static constexpr UINT8 kType = MESSAGING_DEVICE_PATH, kSubType = MSG_MAC_ADDR_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(MAC_ADDR_DEVICE_PATH)};
  // Room for 32 bytes whatever the network: 4 + 32 + 1 = 37. An Ethernet address fills the first
  // six.
  EFI_MAC_ADDRESS MacAddress{};
  UINT8 IfType{};
};
static_assert(sizeof(MAC_ADDR_DEVICE_PATH) == 37);

// Older firmware ends this node before the gateway.
struct [[gnu::packed]] IPv4_DEVICE_PATH {
  static constexpr UINT8 kType = MESSAGING_DEVICE_PATH, kSubType = MSG_IPv4_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(IPv4_DEVICE_PATH)};
  EFI_IPv4_ADDRESS LocalIpAddress{};
  EFI_IPv4_ADDRESS RemoteIpAddress{};
  UINT16 LocalPort{};
  UINT16 RemotePort{};
  // The IP protocol number, such as 6 for TCP or 17 for UDP.
  UINT16 Protocol{};
  BOOLEAN StaticIpAddress{};
  // Starts at offset 4 + 4 + 4 + 2 + 2 + 2 + 1 = 19. A node with a Length of 19 stops here, and
  // reading this field or the mask would run into the next node, so compare the Length first.
  EFI_IPv4_ADDRESS GatewayIpAddress{};
  EFI_IPv4_ADDRESS SubnetMask{};
};
static_assert(sizeof(IPv4_DEVICE_PATH) == 27);

// Older firmware ends this node before the prefix length.
struct [[gnu::packed]] IPv6_DEVICE_PATH {
  static constexpr UINT8 kType = MESSAGING_DEVICE_PATH, kSubType = MSG_IPv6_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(IPv6_DEVICE_PATH)};
  EFI_IPv6_ADDRESS LocalIpAddress{};
  EFI_IPv6_ADDRESS RemoteIpAddress{};
  UINT16 LocalPort{};
  UINT16 RemotePort{};
  UINT16 Protocol{};
  // 0 means an address set by hand. That is the reverse of StaticIpAddress in the IPv4 node, where
  // 0 means that it was not.
  UINT8 IpAddressOrigin{};
  // Starts at offset 4 + 16 + 16 + 2 + 2 + 2 + 1 = 43, the whole Length of the shorter form. Check
  // for 60 before reading this field or the gateway.
  UINT8 PrefixLength{};
  EFI_IPv6_ADDRESS GatewayIpAddress{};
};
static_assert(sizeof(IPv6_DEVICE_PATH) == 60);

struct [[gnu::packed]] VLAN_DEVICE_PATH {
  static constexpr UINT8 kType = MESSAGING_DEVICE_PATH, kSubType = MSG_VLAN_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(VLAN_DEVICE_PATH)};
  UINT16 VlanId{};
};
static_assert(sizeof(VLAN_DEVICE_PATH) == 6);

struct [[gnu::packed]] UART_DEVICE_PATH {
  static constexpr UINT8 kType = MESSAGING_DEVICE_PATH, kSubType = MSG_UART_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(UART_DEVICE_PATH)};
  UINT32 Reserved{};
  // 0 asks for the device's default speed, and 0 in the next three fields likewise asks for the
  // default. A node made without arguments thus describes a port with its default settings.
  UINT64 BaudRate{};
  UINT8 DataBits{};
  UINT8 Parity{};
  UINT8 StopBits{};
};
static_assert(sizeof(UART_DEVICE_PATH) == 19);

// The vendor's data follows. A terminal is such a node, with its type as the GUID.
struct [[gnu::packed]] MSG_VENDOR_DEVICE_PATH {
  static constexpr UINT8 kType = MESSAGING_DEVICE_PATH, kSubType = MSG_VENDOR_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(MSG_VENDOR_DEVICE_PATH)};
  EFI_GUID Guid{};
};
static_assert(sizeof(MSG_VENDOR_DEVICE_PATH) == 20);

// This and the next three name terminal types. The GUID says all there is to say, so such a node
// keeps its Length of 20, and it usually follows the node of the UART that the terminal is on.
inline constexpr EFI_GUID EFI_PC_ANSI_GUID = "E0C14753-F9BE-11D2-9A0C-0090273FC14D"_guid;
inline constexpr EFI_GUID EFI_VT_100_GUID = "DFA66065-B419-11D3-9A2D-0090273FC14D"_guid;
inline constexpr EFI_GUID EFI_VT_100_PLUS_GUID = "7BAEC70B-57E0-4C76-8E87-2F9E28088343"_guid;
inline constexpr EFI_GUID EFI_VT_UTF8_GUID = "AD15A0D6-8BEC-4ACF-A073-D01DE77E2D88"_guid;
inline constexpr EFI_GUID EFI_DEBUGPORT_PROTOCOL_GUID = "EBA4E8D2-3858-41EC-A281-2647BA9660D0"_guid;
inline constexpr EFI_GUID DEVICE_PATH_MESSAGING_UART_FLOW_CONTROL = "37499A9D-542F-4C89-A026-35DA142094E4"_guid;
inline constexpr EFI_GUID DEVICE_PATH_MESSAGING_SAS = "D487DDB4-008B-11D9-AFDC-001083FFCA4D"_guid;

// Bits of FlowControlMap in the node below. 0 there means no flow control.
inline constexpr UINT32 UART_FLOW_CONTROL_HARDWARE = 0x1;
inline constexpr UINT32 UART_FLOW_CONTROL_XON_XOFF = 0x2;

// A vendor node: only the GUID tells it from the others.
struct [[gnu::packed]] UART_FLOW_CONTROL_DEVICE_PATH {
  // Equal to the pair in MSG_VENDOR_DEVICE_PATH, so a match on type and subtype is not enough.
  // Check that the Length reaches 24 and compare the GUID before reading FlowControlMap.
  static constexpr UINT8 kType = MESSAGING_DEVICE_PATH, kSubType = MSG_VENDOR_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(UART_FLOW_CONTROL_DEVICE_PATH)};
  EFI_GUID Guid = DEVICE_PATH_MESSAGING_UART_FLOW_CONTROL;
  UINT32 FlowControlMap{};
};
static_assert(sizeof(UART_FLOW_CONTROL_DEVICE_PATH) == 24);

// A vendor node: only the GUID tells it from the others.
struct [[gnu::packed]] SAS_DEVICE_PATH {
  static constexpr UINT8 kType = MESSAGING_DEVICE_PATH, kSubType = MSG_VENDOR_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(SAS_DEVICE_PATH)};
  EFI_GUID Guid = DEVICE_PATH_MESSAGING_SAS;
  // Brings the SAS address to offset 4 + 16 + 4 = 24.
  UINT32 Reserved{};
  UINT64 SasAddress{};
  UINT64 Lun{};
  UINT16 DeviceTopology{};
  UINT16 RelativeTargetPort{};
};
static_assert(sizeof(SAS_DEVICE_PATH) == 44);

struct [[gnu::packed]] SASEX_DEVICE_PATH {
  // With a subtype of its own this node needs no GUID, and it has no reserved field either: 44 -
  // 16 - 4 = 24 bytes. The address and the unit number are bytes in written order here, not UINT64
  // values.
  static constexpr UINT8 kType = MESSAGING_DEVICE_PATH, kSubType = MSG_SASEX_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(SASEX_DEVICE_PATH)};
  UINT8 SasAddress[8]{};
  UINT8 Lun[8]{};
  UINT16 DeviceTopology{};
  UINT16 RelativeTargetPort{};
};
static_assert(sizeof(SASEX_DEVICE_PATH) == 24);

// Bits of LoginOption, to be combined: CRC32C digests for both header and data give 0x0002 |
// 0x0008 = 0x000A. A digest whose bit is clear is not used.
inline constexpr UINT16 ISCSI_LOGIN_OPTION_HEADER_DIGEST_USING_CRC32C = 0x0002;
inline constexpr UINT16 ISCSI_LOGIN_OPTION_DATA_DIGEST_USING_CRC32C = 0x0008;
inline constexpr UINT16 ISCSI_LOGIN_OPTION_AUTHMETHOD_NON = 0x0800;
// Matters only when CHAP is in use: set, the target alone checks the initiator; clear, each checks
// the other.
inline constexpr UINT16 ISCSI_LOGIN_OPTION_CHAP_UNI = 0x1000;

// The target's name follows in ASCII.
struct [[gnu::packed]] ISCSI_DEVICE_PATH {
  static constexpr UINT8 kType = MESSAGING_DEVICE_PATH, kSubType = MSG_ISCSI_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(ISCSI_DEVICE_PATH)};
  UINT16 NetworkProtocol{};
  UINT16 LoginOption{};
  UINT64 Lun{};
  // The name starts right behind this, at offset 18, and is Length - 18 bytes long.
  UINT16 TargetPortalGroupTag{};
};
static_assert(sizeof(ISCSI_DEVICE_PATH) == 18);

struct [[gnu::packed]] NVME_NAMESPACE_DEVICE_PATH {
  static constexpr UINT8 kType = MESSAGING_DEVICE_PATH, kSubType = MSG_NVME_NAMESPACE_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(NVME_NAMESPACE_DEVICE_PATH)};
  UINT32 NamespaceId{};
  // An eight-byte EUI-64, not a 16-byte UUID. It is 0 when the namespace has none.
  UINT64 NamespaceUuid{};
};
static_assert(sizeof(NVME_NAMESPACE_DEVICE_PATH) == 16);

// The URI follows in ASCII, without a terminator.
struct [[gnu::packed]] URI_DEVICE_PATH {
  static constexpr UINT8 kType = MESSAGING_DEVICE_PATH, kSubType = MSG_URI_DP;
  // The URI has Length - 4 bytes, and only the Length bounds it. The bare node of 4 bytes stands
  // for an empty URI.
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(URI_DEVICE_PATH)};
};
static_assert(sizeof(URI_DEVICE_PATH) == 4);

struct [[gnu::packed]] UFS_DEVICE_PATH {
  static constexpr UINT8 kType = MESSAGING_DEVICE_PATH, kSubType = MSG_UFS_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(UFS_DEVICE_PATH)};
  UINT8 Pun{};
  UINT8 Lun{};
};
static_assert(sizeof(UFS_DEVICE_PATH) == 6);

struct [[gnu::packed]] SD_DEVICE_PATH {
  static constexpr UINT8 kType = MESSAGING_DEVICE_PATH, kSubType = MSG_SD_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(SD_DEVICE_PATH)};
  UINT8 SlotNumber{};
};
static_assert(sizeof(SD_DEVICE_PATH) == 5);

struct [[gnu::packed]] EMMC_DEVICE_PATH {
  static constexpr UINT8 kType = MESSAGING_DEVICE_PATH, kSubType = MSG_EMMC_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(EMMC_DEVICE_PATH)};
  // Same layout as the SD node, so only the subtype tells which kind of slot is meant.
  UINT8 SlotNumber{};
};
static_assert(sizeof(EMMC_DEVICE_PATH) == 5);

struct [[gnu::packed]] BLUETOOTH_DEVICE_PATH {
  static constexpr UINT8 kType = MESSAGING_DEVICE_PATH, kSubType = MSG_BLUETOOTH_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(BLUETOOTH_DEVICE_PATH)};
  UINT8 Address[6]{};
};
static_assert(sizeof(BLUETOOTH_DEVICE_PATH) == 10);

struct [[gnu::packed]] BLUETOOTH_LE_DEVICE_PATH {
  static constexpr UINT8 kType = MESSAGING_DEVICE_PATH, kSubType = MSG_BLUETOOTH_LE_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(BLUETOOTH_LE_DEVICE_PATH)};
  UINT8 Address[6]{};
  // 0 for a public address and 1 for a random one. This byte is all that the layout adds to the
  // classic Bluetooth node: 10 + 1 = 11.
  UINT8 AddressType{};
};
static_assert(sizeof(BLUETOOTH_LE_DEVICE_PATH) == 11);

struct [[gnu::packed]] WIFI_DEVICE_PATH {
  static constexpr UINT8 kType = MESSAGING_DEVICE_PATH, kSubType = MSG_WIFI_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(WIFI_DEVICE_PATH)};
  // A shorter name is padded with zeroes, but one of 32 bytes fills the array and leaves no
  // terminator, so bound each read by the array's size.
  UINT8 SSId[32]{};
};
static_assert(sizeof(WIFI_DEVICE_PATH) == 36);

// The servers follow, each an EFI_IP_ADDRESS.
struct [[gnu::packed]] DNS_DEVICE_PATH {
  static constexpr UINT8 kType = MESSAGING_DEVICE_PATH, kSubType = MSG_DNS_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(DNS_DEVICE_PATH)};
  // Says how to read the servers, not how large they are: an EFI_IP_ADDRESS takes 16 bytes for
  // IPv4 too. There are (Length - 5) / 16 of them, so 37 bytes hold two.
  BOOLEAN IsIPv6{};
};
static_assert(sizeof(DNS_DEVICE_PATH) == 5);

// This and the next value go in MBRType and tell the kind of partition table. The three after them
// go in SignatureType and tell how to read Signature.
inline constexpr UINT8 MBR_TYPE_PCAT = 0x01;
inline constexpr UINT8 MBR_TYPE_EFI_PARTITION_TABLE_HEADER = 0x02;
inline constexpr UINT8 NO_DISK_SIGNATURE = 0x00;
inline constexpr UINT8 SIGNATURE_TYPE_MBR = 0x01;
inline constexpr UINT8 SIGNATURE_TYPE_GUID = 0x02;

struct [[gnu::packed]] HARDDRIVE_DEVICE_PATH {
  static constexpr UINT8 kType = MEDIA_DEVICE_PATH, kSubType = MEDIA_HARDDRIVE_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(HARDDRIVE_DEVICE_PATH)};
  // Counts from 1; 0 can stand for the whole disk.
  UINT32 PartitionNumber{};
  // Counted in logical blocks, not bytes, as is the size.
  UINT64 PartitionStart{};
  UINT64 PartitionSize{};
  // For an MBR disk the first four bytes hold the disk's signature and the rest are zero. For GPT
  // all 16 are the partition's own GUID, by which firmware can find the partition when a boot
  // option's path starts with this node.
  UINT8 Signature[16]{};
  UINT8 MBRType{};
  UINT8 SignatureType{};
};
static_assert(sizeof(HARDDRIVE_DEVICE_PATH) == 42);

struct [[gnu::packed]] CDROM_DEVICE_PATH {
  static constexpr UINT8 kType = MEDIA_DEVICE_PATH, kSubType = MEDIA_CDROM_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(CDROM_DEVICE_PATH)};
  // The entry's index in the El Torito boot catalog, where 0 is the default entry.
  UINT32 BootEntry{};
  UINT64 PartitionStart{};
  UINT64 PartitionSize{};
};
static_assert(sizeof(CDROM_DEVICE_PATH) == 24);

// The vendor's data follows.
struct [[gnu::packed]] MEDIA_VENDOR_DEVICE_PATH {
  static constexpr UINT8 kType = MEDIA_DEVICE_PATH, kSubType = MEDIA_VENDOR_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(MEDIA_VENDOR_DEVICE_PATH)};
  EFI_GUID Guid{};
};
static_assert(sizeof(MEDIA_VENDOR_DEVICE_PATH) == 20);

// The path name follows in UCS-2 with its terminator, at any alignment.
struct [[gnu::packed]] FILEPATH_DEVICE_PATH {
  static constexpr UINT8 kType = MEDIA_DEVICE_PATH, kSubType = MEDIA_FILEPATH_DP;
  // A maker adds two bytes for each character and for the terminator: a name of two characters
  // makes 4 + 2 * 3 = 10. Since the node can start at an odd address, copy the name out before
  // using it as CHAR16 text.
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(FILEPATH_DEVICE_PATH)};
};
static_assert(sizeof(FILEPATH_DEVICE_PATH) == 4);

struct [[gnu::packed]] MEDIA_PROTOCOL_DEVICE_PATH {
  static constexpr UINT8 kType = MEDIA_DEVICE_PATH, kSubType = MEDIA_PROTOCOL_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(MEDIA_PROTOCOL_DEVICE_PATH)};
  EFI_GUID Protocol{};
};
static_assert(sizeof(MEDIA_PROTOCOL_DEVICE_PATH) == 20);

struct [[gnu::packed]] MEDIA_FW_VOL_FILEPATH_DEVICE_PATH {
  static constexpr UINT8 kType = MEDIA_DEVICE_PATH, kSubType = MEDIA_PIWG_FW_FILE_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(MEDIA_FW_VOL_FILEPATH_DEVICE_PATH)};
  // Names a file within a firmware volume, so this node comes after one that tells the volume,
  // such as MEDIA_FW_VOL_DEVICE_PATH. The two have the same layout and differ in subtype.
  EFI_GUID FvFileName{};
};
static_assert(sizeof(MEDIA_FW_VOL_FILEPATH_DEVICE_PATH) == 20);

struct [[gnu::packed]] MEDIA_FW_VOL_DEVICE_PATH {
  static constexpr UINT8 kType = MEDIA_DEVICE_PATH, kSubType = MEDIA_PIWG_FW_VOL_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(MEDIA_FW_VOL_DEVICE_PATH)};
  EFI_GUID FvName{};
};
static_assert(sizeof(MEDIA_FW_VOL_DEVICE_PATH) == 20);

struct [[gnu::packed]] MEDIA_RELATIVE_OFFSET_RANGE_DEVICE_PATH {
  static constexpr UINT8 kType = MEDIA_DEVICE_PATH, kSubType = MEDIA_RELATIVE_OFFSET_RANGE_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(MEDIA_RELATIVE_OFFSET_RANGE_DEVICE_PATH)};
  // Fills offsets 4 to 7, so that the two offsets lie at 8 and 16.
  UINT32 Reserved{};
  UINT64 StartingOffset{};
  UINT64 EndingOffset{};
};
static_assert(sizeof(MEDIA_RELATIVE_OFFSET_RANGE_DEVICE_PATH) == 24);

// This and the next three are values for TypeGuid below: a disk or a CD, each in a plain and a
// persistent form.
inline constexpr EFI_GUID EFI_VIRTUAL_DISK_GUID = "77AB535A-45FC-624B-5560-F7B281D1F96E"_guid;
inline constexpr EFI_GUID EFI_VIRTUAL_CD_GUID = "3D5ABD30-4175-87CE-6D64-D2ADE523C4BB"_guid;
inline constexpr EFI_GUID EFI_PERSISTENT_VIRTUAL_DISK_GUID = "5CEA02C9-4D07-69D3-269F-4496FBE096F9"_guid;
inline constexpr EFI_GUID EFI_PERSISTENT_VIRTUAL_CD_GUID = "08018188-42CD-BB48-100F-5387D53DED3D"_guid;

struct [[gnu::packed]] MEDIA_RAM_DISK_DEVICE_PATH {
  static constexpr UINT8 kType = MEDIA_DEVICE_PATH, kSubType = MEDIA_RAM_DISK_DP;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(MEDIA_RAM_DISK_DEVICE_PATH)};
  // Follows the header directly at offset 4, with no field between as in MEMMAP_DEVICE_PATH, so
  // neither 64-bit address is aligned within the node.
  UINT64 StartingAddr{};
  UINT64 EndingAddr{};
  EFI_GUID TypeGuid{};
  UINT16 Instance{};
};
static_assert(sizeof(MEDIA_RAM_DISK_DEVICE_PATH) == 38);

// A description follows as a terminated ASCII string.
struct [[gnu::packed]] BBS_BBS_DEVICE_PATH {
  static constexpr UINT8 kType = BBS_DEVICE_PATH, kSubType = BBS_BBS_DP;
  // The description starts at offset 8. Its terminator is there even when the text is empty, so a
  // complete node has at least 9 bytes.
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(BBS_BBS_DEVICE_PATH)};
  UINT16 DeviceType{};
  UINT16 StatusFlag{};
};
static_assert(sizeof(BBS_BBS_DEVICE_PATH) == 8);

struct [[gnu::packed]] END_DEVICE_PATH {
  // The default ends the whole path. To end just one instance, give the header
  // END_INSTANCE_DEVICE_PATH_SUBTYPE instead; the size is the same.
  static constexpr UINT8 kType = END_DEVICE_PATH_TYPE, kSubType = END_ENTIRE_DEVICE_PATH_SUBTYPE;
  EFI_DEVICE_PATH_PROTOCOL Header{kType, kSubType, sizeof(END_DEVICE_PATH)};
};
// The end node counts towards the size of a path: a root bridge, a PCI device and the end take 12
// + 6 + 4 = 22 bytes.
static_assert(sizeof(END_DEVICE_PATH) == 4);
