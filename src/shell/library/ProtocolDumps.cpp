// One dumper for each protocol, and at the end the table that chooses among them.
#include "shell/library/ProtocolDumps.h"

#include "lib/base/DevicePathText.h"
#include "lib/base/PeImage.h"
#include "lib/base/Strings.h"
#include "lib/hii/Hii.h"
#include "shell/library/DriverNames.h"
#include "shell/library/GuidNames.h"
#include "shell/library/Handles.h"
#include "shell/library/Mappings.h"
#include "shell/library/Print.h"
#include "shell/library/ProtocolDumpMessages.h"
#include "uefi/protocol/AdapterInformation.h"
#include "uefi/protocol/BlockIo.h"
#include "uefi/protocol/DebugSupport.h"
#include "uefi/protocol/DriverOverride.h"
#include "uefi/protocol/DriverSupportedEfiVersion.h"
#include "uefi/protocol/Edid.h"
#include "uefi/protocol/FirmwareManagement.h"
#include "uefi/protocol/GraphicsOutput.h"
#include "uefi/protocol/PartitionInfo.h"
#include "uefi/protocol/PciIo.h"
#include "uefi/protocol/PciRootBridgeIo.h"
#include "uefi/protocol/SimpleTextOutput.h"
#include "uefi/protocol/UsbIo.h"

namespace {

// A description in the making. Like its text, it remembers a failure.
struct Dump {
  void Add(EFI_STRING_ID Message, const auto&... Arguments) { AddList(Message, PackArguments(Arguments...)); }

  void AddList(EFI_STRING_ID Message, FormatArguments Arguments) {
    if (const Result<Text> Pattern = LookupHiiString(Package, Message))
      Output.AppendFormatList(*Pattern, Arguments);
    else
      Status = Pattern.error();
  }

  EFI_HII_HANDLE Package;
  bool Verbose;
  Text Output;
  EFI_STATUS Status = EFI_SUCCESS;
};

// The names are separated by blanks and count from 0. A value without one shows as its number.
Text NameOfValue(AsciiView Names, UINT32 Value) {
  for (UINT32 Skipped = 0; Skipped < Value && !Names.empty(); ++Skipped)
    TakeUntil(Names, ' ');
  const AsciiView Name = TakeUntil(Names, ' ');
  return Name.empty() ? Format(u"0x%x", Value) : PlatAsciiToStr(Name);
}

Text NameMemoryType(EFI_MEMORY_TYPE Type) {
  return NameOfValue(
      "EfiReservedMemoryType EfiLoaderCode EfiLoaderData EfiBootServicesCode EfiBootServicesData "
      "EfiRuntimeServicesCode EfiRuntimeServicesData EfiConventionalMemory EfiUnusableMemory EfiACPIReclaimMemory "
      "EfiACPIMemoryNVS EfiMemoryMappedIO EfiMemoryMappedIOPortSpace EfiPalCode EfiPersistentMemory EfiMaxMemoryType",
      Type);
}

Text NamePixelFormat(EFI_GRAPHICS_PIXEL_FORMAT PixelFormat) {
  return NameOfValue(
      "PixelRedGreenBlueReserved8BitPerColor PixelBlueGreenRedReserved8BitPerColor PixelBitMask PixelBltOnly "
      "PixelFormatMax",
      PixelFormat);
}

EFI_STATUS DumpLoadedImage(Dump& Out, EFI_LOADED_IMAGE_PROTOCOL& Image) {
  if (!Out.Verbose) {
    Out.Output = ImageNameOf(Image);
    return EFI_SUCCESS;
  }
  if (const Result<Text> Name = FirmwareFileNameOf(Image))
    Out.Add(DumpText.ImageName, *Name);
  const ConstByteSpan Bytes(static_cast<const UINT8*>(Image.ImageBase),
                            Image.ImageBase != nullptr ? Image.ImageSize : 0);
  Out.Add(DumpText.Image, Image.Revision, Image.ParentHandle, Image.SystemTable, Image.DeviceHandle,
          PlatDevicePathToText(Image.FilePath, kDisplayStyle), PlatPeCoffPdbPath(Bytes), Image.LoadOptionsSize,
          Image.LoadOptions, Image.ImageBase, Image.ImageSize, NameMemoryType(Image.ImageCodeType),
          NameMemoryType(Image.ImageDataType), Image.Unload);
  return EFI_SUCCESS;
}

EFI_STATUS DumpDevicePath(Dump& Out, EFI_DEVICE_PATH_PROTOCOL& Path) {
  constexpr UINTN kLongestBrief = 30;
  constexpr TextView kEllipsis = u"..";
  Out.Output = PlatDevicePathToText(&Path, kDisplayStyle);
  if (Out.Verbose)
    Out.Output.Insert(0, u"  ");
  else if (Out.Output.size() > kLongestBrief)
    Out.Output.Replace(0, Out.Output.size() - kLongestBrief + kEllipsis.size(), kEllipsis);
  return EFI_SUCCESS;
}

EFI_STATUS DumpEfiVersion(Dump& Out, EFI_DRIVER_SUPPORTED_EFI_VERSION_PROTOCOL& Supported) {
  Out.Add(DumpText.EfiVersion, Supported.FirmwareVersion);
  return EFI_SUCCESS;
}

EFI_STATUS DumpEdid(Dump& Out, const CHAR16* Which, const EFI_EDID_DISCOVERED_PROTOCOL& Display) {
  Out.Add(DumpText.EdidSize, Which, Display.SizeOfEdid);
  if (Display.SizeOfEdid != 0 && Display.Edid != nullptr) {
    Out.Add(DumpText.EdidData, Which);
    AppendHexDumpText(Out.Output, {Display.Edid, Display.SizeOfEdid});
  }
  return EFI_SUCCESS;
}

EFI_STATUS DumpActiveEdid(Dump& Out, EFI_EDID_ACTIVE_PROTOCOL& Display) { return DumpEdid(Out, u"Active", Display); }

EFI_STATUS DumpDiscoveredEdid(Dump& Out, EFI_EDID_DISCOVERED_PROTOCOL& Display) {
  return DumpEdid(Out, u"Discovered", Display);
}

EFI_STATUS DumpPartition(Dump& Out, EFI_PARTITION_INFO_PROTOCOL& Partition) {
  static constexpr const CHAR8* kTypes[] = {"Other", "MBR", "GPT"};
  if (Partition.Type >= std::size(kTypes))
    return EFI_UNSUPPORTED;
  Out.Add(DumpText.Partition, kTypes[Partition.Type], Partition.System == 1 ? "Yes" : "No");
  return EFI_SUCCESS;
}

EFI_STATUS DumpUsbInterface(Dump& Out, EFI_USB_IO_PROTOCOL& Usb) {
  EFI_USB_INTERFACE_DESCRIPTOR Interface{};
  TRY(Usb.UsbGetInterfaceDescriptor(&Usb, &Interface));
  Out.Add(DumpText.UsbInterface, Interface.InterfaceNumber, Interface.InterfaceClass, Interface.InterfaceSubClass,
          Interface.InterfaceProtocol);
  return EFI_SUCCESS;
}

EFI_STATUS DumpPciFunction(Dump& Out, EFI_PCI_IO_PROTOCOL& Pci) {
  constexpr UINTN kBytesPerLine = 16;
  struct {
    UINT16 VendorId, DeviceId, Command, Status;
    UINT8 Revision, Interface, SubClass, BaseClass, Rest[52];
  } Header{};
  UINTN Segment = 0, Bus = 0, Device = 0, Function = 0;
  TRY(Pci.Pci.Read(&Pci, EfiPciIoWidthUint8, 0, sizeof Header, &Header));
  TRY(Pci.GetLocation(&Pci, &Segment, &Bus, &Device, &Function));
  Out.Add(DumpText.PciFunction, Segment, Bus, Device, Function, Pci.RomSize, Pci.RomImage, Header.VendorId,
          Header.DeviceId, Header.BaseClass, Header.SubClass, Header.Interface);
  for (UINTN Offset = 0; Offset < sizeof Header; ++Offset)
    Out.Output.AppendFormat(u"%a%02x", Offset % kBytesPerLine == 0 ? "\r\n       " : "", BytesOf(Header)[Offset]);
  return EFI_SUCCESS;
}

EFI_STATUS DumpDebugSupport(Dump& Out, EFI_DEBUG_SUPPORT_PROTOCOL& Support) {
  switch (Support.Isa) {
    case IsaIpf: Out.Add(DumpText.Isa, u"IPF"); break;
    case IsaEbc: Out.Add(DumpText.Isa, u"EBC"); break;
    case IsaIa32: Out.Add(DumpText.Isa, u"IA-32"); break;
    default: Out.Add(DumpText.UnknownIsa, Support.Isa); break;
  }
  return EFI_SUCCESS;
}

EFI_STATUS DumpBlockDevice(Dump& Out, EFI_BLOCK_IO_PROTOCOL& Device) {
  RefreshMedia(Device);
  const EFI_BLOCK_IO_MEDIA& Media = *Device.Media;
  Out.Add(DumpText.BlockDevice, Media.RemovableMedia ? u"Removable " : u"Fixed ",
          Media.MediaPresent ? u"" : u"not-present ", Media.MediaId, Media.BlockSize, Media.LastBlock,
          (Media.LastBlock + 1) * Media.BlockSize, Media.LogicalPartition ? u"partition" : u"raw",
          Media.ReadOnly ? u"ro" : u"rw", Media.WriteCaching ? u"cached" : u"!cached");
  return EFI_SUCCESS;
}

EFI_STATUS DumpDriverOverride(Dump& Out, EFI_BUS_SPECIFIC_DRIVER_OVERRIDE_PROTOCOL& Override) {
  // Each driver is an image with a handle, so a longer list is one that goes round.
  UINTN Left = ListHandlesWithProtocol().size();
  for (EFI_HANDLE Driver = nullptr; Left > 0 && !EFI_ERROR(Override.GetDriver(&Override, &Driver)); --Left)
    if (const auto Image = HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(Driver))
      Out.Add(DumpText.OverrideDriver, LookupIndexOfHandle(Driver),
              PlatDevicePathToText((*Image)->FilePath, kDisplayStyle));
  return Out.Output.empty() ? EFI_NOT_FOUND : EFI_SUCCESS;
}

EFI_STATUS DumpTextOutput(Dump& Out, EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& Console) {
  Out.Add(DumpText.TextOutput, &Console, Console.Mode->Attribute);
  for (INT32 Mode = 0; Mode < Console.Mode->MaxMode; ++Mode) {
    UINTN Columns = 0, Rows = 0;
    if (EFI_ERROR(Console.QueryMode(&Console, Mode, &Columns, &Rows)))
      Columns = Rows = MAX_UINTN;
    Out.Add(DumpText.TextMode, Mode == Console.Mode->Mode ? u'*' : u' ', Mode, Columns, Rows);
  }
  return EFI_SUCCESS;
}

EFI_STATUS DumpRootBridge(Dump& Out, EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL& Bridge) {
  static constexpr const CHAR8* kSpaces[] = {"   MEM : ", "   IO  : ", "   BUS : "};
  Out.Add(DumpText.RootBridge, Bridge.ParentHandle, Bridge.SegmentNumber);
  if (UINT64 Supports = 0, Attributes = 0; !EFI_ERROR(Bridge.GetAttributes(&Bridge, &Supports, &Attributes)))
    Out.Add(DumpText.RootBridgeAttributes, Attributes, Supports);

  void* Resources = nullptr;
  if (EFI_ERROR(Bridge.Configuration(&Bridge, &Resources)) || Resources == nullptr)
    return EFI_SUCCESS;
  Out.Add(DumpText.RangeHeader);
  for (auto* Next = static_cast<const UINT8*>(Resources); *Next == ACPI_ADDRESS_SPACE_DESCRIPTOR;
       Next += sizeof(EFI_ACPI_ADDRESS_SPACE_DESCRIPTOR)) {
    const auto& Range = *reinterpret_cast<const EFI_ACPI_ADDRESS_SPACE_DESCRIPTOR*>(Next);
    Out.Add(DumpText.Range, Range.ResType < std::size(kSpaces) ? kSpaces[Range.ResType] : "", Range.GenFlag,
            Range.AddrRangeMin, Range.AddrRangeMax, Range.AddrSpaceGranularity);
  }
  return EFI_SUCCESS;
}

EFI_STATUS DumpGraphics(Dump& Out, EFI_GRAPHICS_OUTPUT_PROTOCOL& Graphics) {
  if (Graphics.Mode == nullptr || Graphics.Mode->Info == nullptr)
    return EFI_NOT_STARTED;
  const EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE& Mode = *Graphics.Mode;
  const EFI_GRAPHICS_OUTPUT_MODE_INFORMATION& Info = *Mode.Info;
  const EFI_PIXEL_BITMASK Masks = Info.PixelFormat == PixelBitMask ? Info.PixelInformation : EFI_PIXEL_BITMASK{};
  Out.Add(DumpText.Graphics, Mode.MaxMode, Mode.Mode, Mode.FrameBufferBase, Mode.FrameBufferSize, Mode.SizeOfInfo,
          Info.Version, Info.HorizontalResolution, Info.VerticalResolution, NamePixelFormat(Info.PixelFormat),
          Info.PixelsPerScanLine, Masks.RedMask, Masks.GreenMask, Masks.BlueMask);
  for (UINT32 Number = 0; Number < Mode.MaxMode; ++Number) {
    Owned<EFI_GRAPHICS_OUTPUT_MODE_INFORMATION> Other;
    if (UINTN Size = 0; !EFI_ERROR(Graphics.QueryMode(&Graphics, Number, &Size, Other.Out())))
      Out.Add(DumpText.Resolution, Number, Other->HorizontalResolution, Other->VerticalResolution);
  }
  return EFI_SUCCESS;
}

// Each of these blocks is shown as so many flags or bytes in a row; the media state, which is a status, has none.
constexpr struct InformationKind {
  EFI_GUID Type;
  const CHAR16* Name;
  EFI_STRING_ID Message;
  UINT8 ShownBytes;
} kInformationKinds[] = {
    {EFI_ADAPTER_INFO_MEDIA_STATE::Guid, u"gEfiAdapterInfoMediaStateGuid", DumpText.MediaState, 0},
    {EFI_ADAPTER_INFO_NETWORK_BOOT::Guid, u"gEfiAdapterInfoNetworkBootGuid", DumpText.NetworkBoot, 8},
    {EFI_ADAPTER_INFO_SAN_MAC_ADDRESS::Guid, u"gEfiAdapterInfoSanMacAddressGuid", DumpText.SanAddress, 6},
    {EFI_ADAPTER_INFO_UNDI_IPV6_SUPPORT::Guid, u"gEfiAdapterInfoUndiIpv6SupportGuid", DumpText.UndiIpv6, 1},
};

EFI_STATUS DumpInformationBlock(Dump& Out, EFI_ADAPTER_INFORMATION_PROTOCOL& Adapter, const EFI_GUID& Type,
                                const InformationKind* Kind) {
  Owned<void> Block;
  UINTN Size = 0;
  TRY(Adapter.GetInformation(&Adapter, &Type, Block.Out(), &Size));
  const ConstByteSpan Bytes(static_cast<const UINT8*>(Block.Get()), Block ? Size : 0);
  if (Kind == nullptr) {
    Out.Add(DumpText.OtherInformation, Type);
  } else if (Kind->ShownBytes == 0) {
    const EFI_STATUS State = TRY(ReadAt<EFI_ADAPTER_INFO_MEDIA_STATE>(Bytes)).MediaState;
    Out.Add(Kind->Message, State, State);
  } else {
    FormatArgument Values[sizeof(EFI_ADAPTER_INFO_NETWORK_BOOT)];
    std::ranges::copy(TRY(Slice(Bytes, 0, Kind->ShownBytes)), Values);
    Out.AddList(Kind->Message, Values);
  }
  return EFI_SUCCESS;
}

void DumpInformationType(Dump& Out, EFI_ADAPTER_INFORMATION_PROTOCOL& Adapter, UINTN Number, const EFI_GUID& Type) {
  const InformationKind* Kind = nullptr;
  for (const InformationKind& Known : kInformationKinds)
    if (Known.Type == Type)
      Kind = &Known;
  const Result<Text> Name = Kind != nullptr ? Checked(Text(Kind->Name)) : LookupNameOfGuid(Type);
  Out.Add(DumpText.InformationType, Number, Type, Name ? Name->CStr() : u"UnknownInfoType");
  if (Name)
    if (const EFI_STATUS Status = DumpInformationBlock(Out, Adapter, Type, Kind); EFI_ERROR(Status))
      Out.Add(DumpText.NoInformation, Status);
}

EFI_STATUS DumpAdapter(Dump& Out, EFI_ADAPTER_INFORMATION_PROTOCOL& Adapter) {
  Owned<EFI_GUID> Types;
  UINTN Count = 0;
  if (const EFI_STATUS Status = Adapter.GetSupportedTypes(&Adapter, Types.Out(), &Count); EFI_ERROR(Status)) {
    Out.Add(DumpText.NoInformationTypes, Status);
    return EFI_SUCCESS;
  }
  Out.Add(DumpText.InformationTypes);
  for (UINTN Index = 0; Types && Index < Count; ++Index)
    DumpInformationType(Out, Adapter, Index + 1, Types.Get()[Index]);
  return EFI_SUCCESS;
}

Text NameImageAttributes(const EFI_FIRMWARE_IMAGE_DESCRIPTOR& Image) {
  if (Image.AttributesSupported == 0)
    return Text(u"None");
  Text Names(u"(");
  UINT64 Bit = 1;
  for (const CHAR8* const Name :
       {"IMAGE_UPDATABLE", "RESET_REQUIRED", "AUTHENTICATION_REQUIRED", "IN_USE", "UEFI_IMAGE"}) {
    if (Image.AttributesSetting & Bit)
      Names.AppendFormat(u" IMAGE_ATTRIBUTE_%a", Name);
    Bit <<= 1;
  }
  Names.Append(u" )");
  return Names;
}

void DumpFirmwareImage(Dump& Out, UINTN Number, const EFI_FIRMWARE_IMAGE_DESCRIPTOR& Image, UINT32 Version) {
  Out.Add(DumpText.FirmwareImage, Number, Image.ImageIndex, Image.ImageTypeId, Image.ImageId, Image.ImageIdName,
          Image.Version, Image.VersionName, Image.Size, Image.AttributesSupported, NameImageAttributes(Image),
          Image.Compatibilities);
  if (Version >= 2)
    Out.Add(DumpText.FirmwareImageVersion2, Image.LowestSupportedImageVersion);
  if (Version >= 3)
    Out.Add(DumpText.FirmwareImageVersion3, Image.LastAttemptVersion, Image.LastAttemptStatus, Image.HardwareInstance);
}

EFI_STATUS DumpFirmwareManagement(Dump& Out, EFI_FIRMWARE_MANAGEMENT_PROTOCOL& Management) {
  // By version. There is no version 0; a driver that claims it is read as the first.
  static constexpr UINT8 kDescriptorSizes[] = {88, 88, 96, sizeof(EFI_FIRMWARE_IMAGE_DESCRIPTOR)};
  UINT32 Version = 0, PackageVersion = 0;
  UINT8 Count = 0;
  UINTN DescriptorSize = 0;
  Owned<CHAR16> PackageName;
  const Buffer Information = TRY(QuerySized([&](UINTN* Size, UINT8* Data) {
    return Management.GetImageInfo(&Management, Size, Data, &Version, &Count, &DescriptorSize, &PackageVersion,
                                   PackageName.Out());
  }));
  if (Version >= std::size(kDescriptorSizes))
    return EFI_UNSUPPORTED;
  Out.Add(DumpText.FirmwarePackage, Information.size(), Version, Count, DescriptorSize, PackageVersion,
          PackageName.Get());

  Reader Descriptors(Information);
  Vector<UINT64> Ids;
  bool Indexed = false, Repeated = false;
  for (UINTN Number = 0; Number < Count; ++Number) {
    const ConstByteSpan Bytes = TRY(Descriptors.Take(kDescriptorSizes[Version]));
    EFI_FIRMWARE_IMAGE_DESCRIPTOR Image{};
    PlatMemCopy(&Image, Bytes.data(), Bytes.size());
    DumpFirmwareImage(Out, Number, Image, Version);
    Indexed |= Image.ImageIndex != 0;
    Repeated |= std::find(Ids.begin(), Ids.end(), Image.ImageId) != Ids.end();
    TRY(Ids.Append(Image.ImageId));
  }
  if (Indexed && Repeated)
    Out.Add(DumpText.ImageIdsRepeat);
  return EFI_SUCCESS;
}

struct DumperRow {
  EFI_GUID Protocol;
  EFI_STATUS (*Describe)(Dump& Out, void* Interface);
  const CHAR16* Brief;  // The fixed brief form, kNoBriefForm, or kBriefByDumper.
};
constexpr const CHAR16* kNoBriefForm = u"";
constexpr const CHAR16* kBriefByDumper = nullptr;

template <class Protocol>
Protocol ProtocolOf(EFI_STATUS (*)(Dump&, Protocol&));

template <auto Dumper, class Protocol = decltype(ProtocolOf(Dumper))>
constexpr DumperRow Row(const CHAR16* Brief, const EFI_GUID& Guid = Protocol::Guid) {
  return {Guid, [](Dump& Out, void* Interface) { return Dumper(Out, *static_cast<Protocol*>(Interface)); }, Brief};
}

constexpr DumperRow kDumpers[] = {
    Row<DumpLoadedImage>(kBriefByDumper),
    Row<DumpDevicePath>(kBriefByDumper),
    Row<DumpDevicePath>(kBriefByDumper, EFI_LOADED_IMAGE_DEVICE_PATH_PROTOCOL_GUID),
    Row<DumpEfiVersion>(kBriefByDumper),
    Row<DumpActiveEdid>(u"EDIDActive"),
    Row<DumpDiscoveredEdid>(u"EDIDDiscovered"),
    Row<DumpAdapter>(u"AdapterInfo"),
    Row<DumpRootBridge>(u"PciRootBridgeIo"),
    Row<DumpGraphics>(u"GraphicsOutput"),
    Row<DumpFirmwareManagement>(u"FirmwareManagement"),
    Row<DumpPartition>(kNoBriefForm),
    Row<DumpUsbInterface>(kNoBriefForm),
    Row<DumpPciFunction>(kNoBriefForm),
    Row<DumpDebugSupport>(kNoBriefForm),
    Row<DumpBlockDevice>(kNoBriefForm),
    Row<DumpDriverOverride>(kNoBriefForm),
    Row<DumpTextOutput>(kNoBriefForm),
};

}  // namespace

Result<Text> DescribeProtocolOnHandle(EFI_HANDLE Handle, const EFI_GUID& Protocol, bool Verbose) {
  const DumperRow* const Found = std::ranges::find(kDumpers, Protocol, &DumperRow::Protocol);
  if (Found == std::end(kDumpers))
    return Failure(EFI_NOT_FOUND);
  if (!Verbose && Found->Brief != kBriefByDumper)
    return *Found->Brief != 0 ? Checked(Text(Found->Brief)) : Failure(EFI_NOT_FOUND);

  // An image that was loaded from memory has nullptr for the path that it came from.
  void* const Interface = TRY(HandleProtocol<void>(Handle, Protocol));
  if (Interface == nullptr)
    return Failure(EFI_NOT_FOUND);
  Dump Out{TRY(EnsureHandleParsingStrings()), Verbose};
  TRY(Found->Describe(Out, Interface));
  TRY(Out.Status);
  return Checked(std::move(Out.Output));
}
