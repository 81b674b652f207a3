// A name is a prefix for the medium, the index of the controller, and a piece for each node of the path. The pieces
// are written in letters and in digits by turns, so they need no separators.
#include "shell/library/ConsistentNames.h"

#include "lib/base/Protocol.h"
#include "lib/base/Strings.h"
#include "shell/library/Collation.h"
#include "shell/library/Mappings.h"
#include "uefi/protocol/BlockIo.h"
#include "uefi/protocol/SimpleFileSystem.h"
#include "uefi/protocol/UsbIo.h"

namespace {

enum MediaKind { MEDIA_UNKNOWN, MEDIA_FLOPPY, MEDIA_HARD_DISK, MEDIA_CDROM };
constexpr const CHAR16* kMediaPrefixes[] = {u"F", u"FP", u"HD", u"CD"};

constexpr UINT16 kKeyboard = 0x0301;
constexpr UINT16 kParallelPort = 0x0401;
constexpr UINT16 kSerialPort = 0x0501;
constexpr UINT16 kFloppyController = 0x0604;

// Older firmware leaves out the last fields of some nodes; they read as zero.
template <class Node>
Node FieldsOf(DevicePathNode Raw) {
  Node Fields;
  PlatMemCopy(&Fields, Raw.Bytes().data(), std::min(Raw.Bytes().size(), sizeof Fields));
  return Fields;
}

bool IdentifiesHardware(DevicePathNode Node) {
  if (Node.Type() != ACPI_DEVICE_PATH)
    return Node.Type() == HARDWARE_DEVICE_PATH;
  const UINT16 Product = FieldsOf<ACPI_HID_DEVICE_PATH>(Node).HID >> 16;
  return Product != kKeyboard && Product != kParallelPort && Product != kSerialPort && Product != kFloppyController;
}

// Each node that is kept follows one separator for every node dropped so far.
Result<DevicePath> ReduceToHardwarePath(DevicePathView Path) {
  constexpr EFI_DEVICE_PATH_PROTOCOL kSeparator{END_DEVICE_PATH_TYPE, END_INSTANCE_DEVICE_PATH_SUBTYPE,
                                                sizeof(END_DEVICE_PATH)};
  Buffer Nodes;
  UINTN Dropped = 0;
  for (const DevicePathNode Node : Path) {
    if (!IdentifiesHardware(Node)) {
      ++Dropped;
      continue;
    }
    for (UINTN Count = 0; Count < Dropped; ++Count)
      TRY(Nodes.AppendAll(BytesOf(kSeparator)));
    TRY(Nodes.AppendAll(Node.Bytes()));
  }
  return DevicePath::Join({Nodes});
}

const DevicePath* FindInTable(const ConsistentMapTable& Table, const DevicePath& Reduced) {
  return std::ranges::find_if(
      Table, [&](const DevicePath& Known) { return CompareDevicePathsAsText(Known.Raw(), Reduced.Raw()) == 0; });
}

struct ConsistentNameBuilder {
  void AppendLettersNumber(UINT64 Number) {
    constexpr UINT64 kRadix = 25;
    const UINTN Start = Pieces.size();
    do {
      const CHAR16 Letter = u'a' + Number % kRadix;
      Pieces.Insert(Start, {&Letter, 1});
      Number /= kRadix;
    } while (Number != 0);
  }

  void AppendAlternatingNumber(UINT64 Number) {
    if (DigitMode)
      Pieces.AppendFormat(u"%lu", Number);
    else
      AppendLettersNumber(Number);
    DigitMode = !DigitMode;
  }

  void Numbers(std::initializer_list<UINT64> Values) {
    for (const UINT64 Value : Values)
      AppendAlternatingNumber(Value);
  }

  // Among digits a 1 is written 16, because a lone one would run into those that stand for A to F.
  void AppendHexDigitsAlternating(const Text& HexText) {
    constexpr UINT8 kOneAmongDigits = 16;
    if (EFI_ERROR(HexText.Status()))
      Status = HexText.Status();
    for (const CHAR16 Character : HexText) {
      const auto Value = HexDigitValue(Character);
      if (Value && DigitMode)
        Pieces.AppendFormat(u"%d", *Value == 1 ? kOneAmongDigits : *Value);
      else if (Value)
        Pieces.Append(static_cast<CHAR16>(u'a' + *Value));
    }
    DigitMode = !DigitMode;
  }

  void Hex(ConstByteSpan Bytes) {
    Text Digits;
    for (const UINT8 Byte : Bytes)
      Digits.AppendFormat(u"%02x", Byte);
    AppendHexDigitsAlternating(Digits);
  }

  void SuggestMedia(MediaKind Kind) { MediaType = MediaType == MEDIA_UNKNOWN ? Kind : MediaType; }

  DevicePathView Path;
  MediaKind MediaType = MEDIA_UNKNOWN;
  Text Pieces{};
  bool DigitMode = false;
  EFI_STATUS Status = EFI_SUCCESS;
};
using Builder = ConsistentNameBuilder;

void AppendText(Builder& Name, const ACPI_HID_DEVICE_PATH& Node) {
  if (Node.HID == EISA_PNP_ID(kFloppyController)) {
    Name.MediaType = MEDIA_FLOPPY;
    Name.Numbers({Node.UID});
  }
}

void AppendText(Builder& Name, const ATAPI_DEVICE_PATH& Node) {
  Name.Numbers({Node.PrimarySecondary * 2U + Node.SlaveMaster});
}

void AppendText(Builder& Name, const SCSI_DEVICE_PATH& Node) { Name.Numbers({Node.Pun, Node.Lun}); }
void AppendText(Builder& Name, const FIBRECHANNEL_DEVICE_PATH& Node) { Name.Numbers({Node.WWN, Node.Lun}); }
void AppendText(Builder& Name, const I2O_DEVICE_PATH& Node) { Name.Numbers({Node.Tid}); }
void AppendText(Builder& Name, const DEVICE_LOGICAL_UNIT_DEVICE_PATH& Node) { Name.Numbers({Node.Lun}); }

void AppendText(Builder& Name, const F1394_DEVICE_PATH& Node) {
  Name.AppendHexDigitsAlternating(Format(u"%lx", UINT64{Node.Guid}));
}

Result<MediaKind> MediaOfUsbDevice(DevicePathView Path) {
  enum : UINT8 { kMassStorageClass = 8, kSff8020i = 2, kUfi = 4, kSff8070i = 5, kScsi = 6 };
  const EFI_HANDLE Device = TRY(LocateDevicePath(EFI_USB_IO_PROTOCOL::Guid, Path)).Handle;
  auto* const Usb = TRY(HandleProtocol<EFI_USB_IO_PROTOCOL>(Device));
  EFI_USB_INTERFACE_DESCRIPTOR Interface{};
  if (EFI_ERROR(Usb->UsbGetInterfaceDescriptor(Usb, &Interface)) || Interface.InterfaceClass != kMassStorageClass)
    return MEDIA_UNKNOWN;
  switch (Interface.InterfaceSubClass) {
    case kSff8020i: return MEDIA_CDROM;
    case kUfi:
    case kSff8070i: return MEDIA_FLOPPY;
    case kScsi: return MEDIA_HARD_DISK;
    default: return MEDIA_UNKNOWN;
  }
}

void AppendText(Builder& Name, const USB_DEVICE_PATH& Node) {
  Name.Numbers({Node.ParentPortNumber, Node.InterfaceNumber});
  if (const auto Media = MediaOfUsbDevice(Name.Path))
    Name.SuggestMedia(*Media);
  else
    Name.Status = Media.error();
}

void AppendText(Builder& Name, const MAC_ADDR_DEVICE_PATH& Node) {
  constexpr UINT8 kEthernet = 1;
  constexpr UINTN kEthernetAddressSize = 6;
  const EFI_MAC_ADDRESS Address = Node.MacAddress;
  Name.Hex(BytesOf(Address).first(Node.IfType <= kEthernet ? kEthernetAddressSize : sizeof Address));
}

// IPv4 and IPv6.
template <class IpNode>
  requires requires(IpNode Node) { Node.RemotePort; }
void AppendText(Builder& Name, const IpNode& Node) {
  const auto Local = Node.LocalIpAddress;
  const auto Remote = Node.RemoteIpAddress;
  Name.Hex(BytesOf(Local));
  Name.Numbers({Node.LocalPort});
  Name.Hex(BytesOf(Remote));
  Name.Numbers({Node.RemotePort});
}

void AppendText(Builder& Name, const INFINIBAND_DEVICE_PATH& Node) {
  Name.Hex(Node.PortGid);
  Name.Numbers({Node.ServiceId, Node.TargetPortId, Node.DeviceId});
}

void AppendText(Builder& Name, const UART_DEVICE_PATH& Node) {
  Name.Numbers({Node.BaudRate, Node.DataBits, Node.Parity, Node.StopBits});
}

// Any vendor node: of the vendors' data only that of SAS is known.
void AppendText(Builder& Name, const SAS_DEVICE_PATH& Node) {
  const EFI_GUID Vendor = Node.Guid;
  Name.AppendHexDigitsAlternating(Format(u"%g", Vendor));
  if (Vendor == DEVICE_PATH_MESSAGING_SAS)
    Name.Numbers({Node.SasAddress, Node.Lun, Node.DeviceTopology, Node.RelativeTargetPort});
}

void AppendText(Builder& Name, const SATA_DEVICE_PATH& Node) {
  Name.Numbers({Node.HBAPortNumber, Node.PortMultiplierPortNumber, Node.Lun});
}

void AppendText(Builder& Name, const HARDDRIVE_DEVICE_PATH& Node) {
  Name.SuggestMedia(MEDIA_HARD_DISK);
  Name.Numbers({Node.PartitionNumber});
}

void AppendText(Builder& Name, const CDROM_DEVICE_PATH& Node) {
  Name.MediaType = MEDIA_CDROM;
  Name.Numbers({Node.BootEntry});
}

struct NodeSerializerRow {
  UINT8 NodeType;
  UINT8 NodeSubType;
  void (*Append)(Builder& Name, DevicePathNode Node);
};

template <class Kind, class Layout = Kind>
constexpr NodeSerializerRow kRow = {
    Kind::kType, Kind::kSubType, [](Builder& Name, DevicePathNode Node) { AppendText(Name, FieldsOf<Layout>(Node)); }};

// A node of any other kind, PCI and iSCSI among them, adds nothing.
constexpr NodeSerializerRow kNodeTable[] = {
    kRow<ACPI_HID_DEVICE_PATH>,
    kRow<ATAPI_DEVICE_PATH>,
    kRow<SCSI_DEVICE_PATH>,
    kRow<FIBRECHANNEL_DEVICE_PATH>,
    kRow<F1394_DEVICE_PATH>,
    kRow<USB_DEVICE_PATH>,
    kRow<I2O_DEVICE_PATH>,
    kRow<MAC_ADDR_DEVICE_PATH>,
    kRow<IPv4_DEVICE_PATH>,
    kRow<IPv6_DEVICE_PATH>,
    kRow<INFINIBAND_DEVICE_PATH>,
    kRow<UART_DEVICE_PATH>,
    kRow<MSG_VENDOR_DEVICE_PATH, SAS_DEVICE_PATH>,
    kRow<DEVICE_LOGICAL_UNIT_DEVICE_PATH>,
    kRow<SATA_DEVICE_PATH>,
    kRow<HARDDRIVE_DEVICE_PATH>,
    kRow<CDROM_DEVICE_PATH>,
    kRow<MEDIA_VENDOR_DEVICE_PATH, SAS_DEVICE_PATH>,
};

}  // namespace

Result<ConsistentMapTable> BuildConsistentMapTable() {
  ConsistentMapTable Table;
  for (const EFI_GUID& Protocol : {EFI_BLOCK_IO_PROTOCOL::Guid, EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid}) {
    for (const DevicePathView Path : TRY(SortedDevicePaths(Protocol))) {
      DevicePath Reduced = TRY(ReduceToHardwarePath(Path));
      const DevicePath* const Place = std::ranges::find_if(
          Table, [&](const DevicePath& Known) { return CompareDevicePathsAsText(Known.Raw(), Reduced.Raw()) > 0; });
      if (FindInTable(Table, Reduced) == Table.end())
        TRY(Table.Insert(Place - Table.begin(), std::move(Reduced)));
    }
  }
  return Table;
}

Result<Text> MakeConsistentMapName(DevicePathView Path, const ConsistentMapTable& Table) {
  const DevicePath* const Hardware = FindInTable(Table, TRY(ReduceToHardwarePath(Path)));
  if (Hardware == Table.end())
    return Failure(EFI_NOT_FOUND);
  ConsistentNameBuilder Name{.Path = Path};
  for (const DevicePathNode Node : Path)
    for (const NodeSerializerRow& Row : kNodeTable)
      if (Row.NodeType == Node.Type() && Row.NodeSubType == Node.SubType())
        Row.Append(Name, Node);
  TRY(Name.Status);
  TRY(Name.Pieces);
  return Checked(Format(u"%s%d%s:", kMediaPrefixes[Name.MediaType], Hardware - Table.begin(), Name.Pieces));
}
