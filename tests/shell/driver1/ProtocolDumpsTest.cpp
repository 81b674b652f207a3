// The names of GUIDs and the descriptions of protocols, as dh shows them.
#include "lib/base/PeImage.h"
#include "tests/shell/driver1/Driver1Test.h"
#include "uefi/protocol/AdapterInformation.h"
#include "uefi/protocol/BlockIo.h"
#include "uefi/protocol/DebugSupport.h"
#include "uefi/protocol/DriverOverride.h"
#include "uefi/protocol/DriverSupportedEfiVersion.h"
#include "uefi/protocol/Edid.h"
#include "uefi/protocol/FirmwareManagement.h"
#include "uefi/protocol/GraphicsOutput.h"
#include "uefi/protocol/LoadedImage.h"
#include "uefi/protocol/PartitionInfo.h"
#include "uefi/protocol/PciIo.h"
#include "uefi/protocol/PciRootBridgeIo.h"
#include "uefi/protocol/SimpleTextOutput.h"
#include "uefi/protocol/UsbIo.h"

namespace {

class ProtocolDumps : public Driver1Test {
 protected:
  // What "dh -v" prints below the line with the protocol's name and address.
  template <class Protocol>
  std::string Details(const Protocol& Interface) {
    if (!IsRunning())
      StartShell();
    Label("it", Install<Protocol>(&Interface));
    const std::string Output = Shell(Numbered("dh -v {it}"));
    gBS->UninstallProtocolInterface(mHandles["it"], &Protocol::Guid, &Interface);
    return Output.substr(Output.find(")\n") + 2);
  }
};

template <class T>
T* InPool(const T& Value) {
  return static_cast<T*>(PlatPoolAllocCopy(sizeof Value, &Value));
}

TEST_F(ProtocolDumps, NamesAreDecodedAndRegistered) {
  const std::string Own = "0D5C7A94-3E68-4F02-9B4D-71C8E2A6F053";
  constexpr EFI_GUID kOwn = "0D5C7A94-3E68-4F02-9B4D-71C8E2A6F053"_guid;
  EXPECT_EQ(std::ranges::count(Shell("dh decode"), '\n'), 299);
  Expect("dh DECODE -p blockio", "blockio: 964E5B21-6459-11D2-8E39-00A0C969723B\n");
  Expect("dh decode -p " + Own, "Protocol GUID '" + Own + "' could not be identified.\n");
  Expect("dh decode -p " + Own + "0", "Protocol Name '" + Own + "0' could not be identified.\n");
  Expect("dh -p Own", "Protocol Name 'Own' could not be identified.\n", SHELL_NOT_FOUND);
  Expect("dh -p " + Own, "Handle dump by protocol '" + Own + "'\n");

  const CHAR16* Name = nullptr;
  EFI_GUID Guid{};
  EXPECT_EQ(ShellProtocol().GetGuidName(&kOwn, &Name), EFI_NOT_FOUND);
  EXPECT_EQ(ShellProtocol().GetGuidFromName(u"own", &Guid), EFI_NOT_FOUND);
  EXPECT_EQ(ShellProtocol().RegisterGuidName(&kOwn, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(ShellProtocol().RegisterGuidName(&EFI_BLOCK_IO_PROTOCOL::Guid, u"Own"), EFI_ACCESS_DENIED);
  EXPECT_SUCCESS(ShellProtocol().RegisterGuidName(&kOwn, u"Own"));
  EXPECT_EQ(ShellProtocol().RegisterGuidName(&kOwn, u"Again"), EFI_ACCESS_DENIED);
  EXPECT_SUCCESS(ShellProtocol().GetGuidFromName(u"own", &Guid));
  EXPECT_EQ(Guid, kOwn);
  EXPECT_SUCCESS(ShellProtocol().GetGuidName(&kOwn, &Name));
  EXPECT_EQ(TextView(Name), u"Own");
  EXPECT_TRUE(Shell("dh decode").ends_with("\nOwn: " + Own + "\n"));
}

TEST_F(ProtocolDumps, ALongPathKeepsItsEnd) {
  Label("fits", AddDevice(u"PciRoot(0x100000)/Pci(0x1,0x2)"));
  Label("long", AddDevice(u"PciRoot(0x1000000)/Pci(0x1,0x2)"));
  Expect("dh {fits}", "{fits}: DevicePath(PciRoot(0x100000)/Pci(0x1,0x2)) \n");
  Expect("dh {long}", "{long}: DevicePath(..Root(0x1000000)/Pci(0x1,0x2)) \n");
  ExpectWithin("dh -v {long}", ")\n  PciRoot(0x1000000)/Pci(0x1,0x2)\n");
}

TEST_F(ProtocolDumps, PlainRecords) {
  const UINT8 Edid[] = {0, 0xFF, 'A'};
  EXPECT_EQ(Details(EFI_DRIVER_SUPPORTED_EFI_VERSION_PROTOCOL{8, 0x20046}), "0x00020046\n");
  EXPECT_EQ(Details(EFI_DEBUG_SUPPORT_PROTOCOL{IsaEbc}), "  Isa = EBC\n");
  EXPECT_EQ(Details(EFI_DEBUG_SUPPORT_PROTOCOL{EFI_INSTRUCTION_SET_ARCHITECTURE(0xAA64)}), "  Unknown (AA64)\n");
  EXPECT_EQ(Details(EFI_PARTITION_INFO_PROTOCOL{.Type = 2, .System = 1}),
            "  Partition Type       : GPT\n  EFI System Partition : Yes\n");
  EXPECT_EQ(Details(EFI_PARTITION_INFO_PROTOCOL{.Type = 3}), "");
  EXPECT_EQ(Details(EFI_EDID_DISCOVERED_PROTOCOL{}), "  EDID Discovered Size : 0x00000000\n\n");
  EXPECT_TRUE(Details(EFI_EDID_ACTIVE_PROTOCOL{{3, Edid}})
                  .starts_with("  EDID Active Size : 0x00000003\n  EDID Active Data :\n    00000000: 00 FF 41 "));

  // The medium is only noticed by a read.
  EFI_BLOCK_IO_MEDIA Media{
      .MediaId = 0x1A, .RemovableMedia = TRUE, .ReadOnly = TRUE, .BlockSize = 512, .IoAlign = 4096};
  const auto Read = [](EFI_BLOCK_IO_PROTOCOL* This, UINT32, EFI_LBA, UINTN Size, void* Block) {
    EXPECT_EQ(Size, 512u) << "some disks never answer a read of nothing";
    EXPECT_EQ(reinterpret_cast<UINTN>(Block) % This->Media->IoAlign, 0u);
    PlatMemZero(Block, Size);
    This->Media->MediaPresent = TRUE;
    This->Media->LastBlock = 999;
    return EFI_MEDIA_CHANGED;
  };
  EXPECT_EQ(Details(EFI_BLOCK_IO_PROTOCOL{.Media = &Media, .ReadBlocks = Read}),
            "  Removable MId:1A bsize 200, lblock 3E7 (512,000), raw ro !cached\n");

  const auto Describe = [](auto*, EFI_USB_INTERFACE_DESCRIPTOR* Interface) {
    *Interface = {.InterfaceNumber = 1, .InterfaceClass = 8, .InterfaceSubClass = 6, .InterfaceProtocol = 0x50};
    return EFI_SUCCESS;
  };
  EXPECT_EQ(Details(EFI_USB_IO_PROTOCOL{.UsbGetInterfaceDescriptor = Describe}),
            "  Interface Number #.....: 01\n  Interface Class #......: 08\n"
            "  Interface Subclass #...: 06\n  Interface Protocol #...: 50\n");
}

TEST_F(ProtocolDumps, AnImageWithItsSymbolFile) {
  UINT8 Bytes[0x400] = {'M', 'Z'};
  for (const auto [Offset, Value] : std::initializer_list<std::pair<UINTN, UINT32>>{{0x3C, 0x80},
                                                                                    {0x80, SIGNATURE_32("PE\0\0")},
                                                                                    {0x98, 0x20B},
                                                                                    {0x104, 16},
                                                                                    {0x138, 0x200},
                                                                                    {0x13C, 28},
                                                                                    {0x20C, 2},
                                                                                    {0x210, 28},
                                                                                    {0x214, 0x300},
                                                                                    {0x300, SIGNATURE_32("RSDS")},
                                                                                    {0x318, SIGNATURE_32("a.p\0")}})
    WriteAt(Bytes, Offset, Value);
  const std::string Path = PathBytes(u"\\a.efi");
  const EFI_LOADED_IMAGE_PROTOCOL Image{.Revision = 0x1000,
                                        .FilePath = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(Path.data()),
                                        .LoadOptionsSize = 0x12,
                                        .LoadOptions = reinterpret_cast<void*>(0x1'2345'6780),
                                        .ImageBase = Bytes,
                                        .ImageSize = sizeof Bytes,
                                        .ImageCodeType = EfiPalCode,
                                        .ImageDataType = EFI_MEMORY_TYPE(0x8000'0001)};
  const std::string Shown = Details(Image);
  EXPECT_TRUE(
      Shown.contains("  FilePath......: \\a.efi\n  PdbFileName...: a.p\n  OptionsSize...: 12\n"
                     "  LoadOptions...: 123456780\n"))
      << Shown;
  EXPECT_TRUE(
      Shown.ends_with("  ImageSize.....: 400\n  CodeType......: EfiPalCode\n  DataType......: 0x80000001\n"
                      "  Unload........: 0\n"))
      << Shown;
  Bytes[0x31B] = 'x';
  EXPECT_EQ(PlatPeCoffPdbPath(Bytes), nullptr) << "the path must end within its record";

  Label("image", Install<EFI_LOADED_IMAGE_PROTOCOL>(&Image));
  static EFI_HANDLE Driver;
  Driver = mHandles["image"];
  const auto Next = [](auto*, EFI_HANDLE* Last) { return std::exchange(*Last, Driver) ? EFI_NOT_FOUND : EFI_SUCCESS; };
  EXPECT_EQ(Details(EFI_BUS_SPECIFIC_DRIVER_OVERRIDE_PROTOCOL{Next}), Numbered("     Drv[{image}] File:\\a.efi\n"));
  gBS->UninstallProtocolInterface(Driver, &Image.Guid, &Image);
}

TEST_F(ProtocolDumps, ModesThatCannotBeQueried) {
  SIMPLE_TEXT_OUTPUT_MODE TextMode{.MaxMode = 3, .Mode = 1, .Attribute = 7};
  const auto QueryText = [](auto*, UINTN Mode, UINTN* Columns, UINTN* Rows) {
    *Columns = 80, *Rows = 25 * (Mode + 1);
    return Mode < 2 ? EFI_SUCCESS : EFI_UNSUPPORTED;
  };
  EXPECT_TRUE(Details(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL{.QueryMode = QueryText, .Mode = &TextMode})
                  .ends_with(" Attrib 07\n     mode 0: Col 80 Row 25\n  *  mode 1: Col 80 Row 50\n"
                             "     mode 2: Col -1 Row -1\n"));

  EFI_GRAPHICS_OUTPUT_MODE_INFORMATION Info{0, 800, 600, PixelBltOnly, {1, 2, 4}, 832};
  EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE Mode{2, 1, &Info, sizeof Info, 0x1'0000'0000, 0x1000};
  const auto Query = [](EFI_GRAPHICS_OUTPUT_PROTOCOL* This, UINT32 Number, UINTN*, auto** Answer) {
    return Number == 1 ? (*Answer = InPool(*This->Mode->Info), EFI_SUCCESS) : EFI_DEVICE_ERROR;
  };
  const std::string Shown = Details(EFI_GRAPHICS_OUTPUT_PROTOCOL{.QueryMode = Query, .Mode = &Mode});
  for (const char* Piece : {"Base.....: 0x0000000100000000\n", "Format........: PixelBltOnly\n", "Line..: 832\n",
                            "BlueMask..........: 0x00000000\n  Supported Resolution List\n    Resolution[1]:\n"
                            "      Horizontal........: 800\n      Vertical..........: 600\n"})
    EXPECT_TRUE(Shown.contains(Piece)) << Shown;
}

TEST_F(ProtocolDumps, Pci) {
  EFI_PCI_IO_PROTOCOL Function{.RomSize = 0x800};
  Function.Pci.Read = [](auto*, auto, UINT32 Offset, UINTN Count, void* Bytes) {
    for (UINTN Index = 0; Index < Count; ++Index)
      static_cast<UINT8*>(Bytes)[Index] = Offset + Index;
    return EFI_SUCCESS;
  };
  Function.GetLocation = [](auto*, auto... Places) {
    UINTN Next = 0;
    ((*Places = ++Next), ...);
    return EFI_SUCCESS;
  };
  EXPECT_EQ(Details(Function),
            "  Segment #.....: 01\n  Bus #.........: 02\n  Device #......: 03\n  Function #....: 04\n"
            "  ROM Size......: 800\n  ROM Location..: 00000000\n  Vendor ID.....: 0100\n  Device ID.....: 0302\n"
            "  Class Code....: 0B 0A 09\n  Configuration Header :\n"
            "       000102030405060708090A0B0C0D0E0F\n       101112131415161718191A1B1C1D1E1F\n"
            "       202122232425262728292A2B2C2D2E2F\n       303132333435363738393A3B3C3D3E3F\n");

  static EFI_ACPI_ADDRESS_SPACE_DESCRIPTOR Ranges[] = {{0x8A, 43, 0, 4, 0, 0x40, 0x80'0000'0000, 0xFF'FFFF'FFFF},
                                                       {0x8A, 43, 9, 0, 0, 0, 1, 2},
                                                       {ACPI_END_TAG_DESCRIPTOR}};
  EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL Bridge{.SegmentNumber = 3};
  Bridge.GetAttributes = [](auto*, UINT64* Supports, UINT64* Set) { return *Supports = 7, *Set = 1, EFI_SUCCESS; };
  Bridge.Configuration = [](auto*, void** Resources) { return *Resources = Ranges, EFI_SUCCESS; };
  EXPECT_EQ(Details(Bridge),
            "  ParentHandle..: 0\n  Segment #.....: 3\n  Attributes....: 1\n  Supports......: 7\n"
            "   Type  Flag  Base              Limit             Gran\n"
            "   ====  ====  ================  ================  ====\n"
            "   MEM : 04    0000008000000000  000000FFFFFFFFFF  40\n"
            "00    0000000000000001  0000000000000002  00\n");
}

TEST_F(ProtocolDumps, AdapterInformation) {
  EFI_ADAPTER_INFORMATION_PROTOCOL Adapter{.GetSupportedTypes = [](auto...) { return EFI_DEVICE_ERROR; }};
  EXPECT_EQ(Details(Adapter), "Unable to get supported types - Device Error\n\n");

  static constexpr std::array kTypes = {EFI_ADAPTER_INFO_MEDIA_STATE::Guid, EFI_ADAPTER_INFO_SAN_MAC_ADDRESS::Guid,
                                        EFI_ADAPTER_INFO_NETWORK_BOOT::Guid, EFI_BLOCK_IO_PROTOCOL::Guid, EFI_GUID{}};
  Adapter.GetSupportedTypes = [](auto*, EFI_GUID** Types, UINTN* Count) {
    return *Types = InPool(kTypes)->data(), *Count = kTypes.size(), EFI_SUCCESS;
  };
  Adapter.GetInformation = [](auto*, const EFI_GUID* Type, void** Block, UINTN* Size) {
    *Block = InPool(EFI_NO_MEDIA);
    *Size = *Type == EFI_ADAPTER_INFO_NETWORK_BOOT::Guid ? 7 : sizeof(EFI_STATUS);
    return EFI_SUCCESS;
  };
  EXPECT_EQ(Details(Adapter),
            "  Supported Information Types: \n"
            "    Guid[1] : D7C74207-A831-4A26-B1F5-D193065CE8B6 - gEfiAdapterInfoMediaStateGuid\n"
            "    MediaState: 0x0000000C - No Media\n"
            "    Guid[2] : 114DA5EF-2CF1-4E12-9BBB-C470B55205D9 - gEfiAdapterInfoSanMacAddressGuid\n"
            "    SanMacAddress: 0C-00-00-00-00-00 \n"
            "    Guid[3] : 1FBD2960-4130-41E5-94AC-D2CF037FB37C - gEfiAdapterInfoNetworkBootGuid\n"
            "      Unable to get information - Bad Buffer Size\n"
            "    Guid[4] : 964E5B21-6459-11D2-8E39-00A0C969723B - BlockIO\n"
            "    The 'InformationType' - 964E5B21-6459-11D2-8E39-00A0C969723B can't be recongnized\n"
            "    Guid[5] : 00000000-0000-0000-0000-000000000000 - UnknownInfoType\n\n");
}

TEST_F(ProtocolDumps, FirmwareDescriptorsOfEachVersion) {
  static UINT32 Version;
  static UINTN Stride;
  const EFI_FIRMWARE_MANAGEMENT_PROTOCOL Management{
      [](auto*, UINTN* Size, void* Data, UINT32* ItsVersion, UINT8* Count, UINTN* ItsSize, auto*, CHAR16** Name) {
        if (std::exchange(*Size, 2 * Stride) < 2 * Stride)
          return EFI_BUFFER_TOO_SMALL;
        const EFI_FIRMWARE_IMAGE_DESCRIPTOR Images[] = {
            {.ImageIndex = 1, .ImageId = 5},
            {2, {}, 5, u"Second", 0, nullptr, 0, 0x1F, 0x12, 0, 0x77, 0, 0, 0x1'0000'0009}};
        for (UINTN Index = 0; Index < 2; ++Index)
          PlatMemCopy(static_cast<UINT8*>(Data) + Index * Stride, &Images[Index], Stride);
        *ItsVersion = Version, *Count = 2, *ItsSize = Stride, *Name = Text(u"Pack").Release();
        return EFI_SUCCESS;
      }};
  const std::tuple<UINT32, UINTN, std::string> Cases[] = {{1, 88, "Compatibilities             : 0x0000000000000000\n"},
                                                          {2, 96, "LowestSupportedImageVersion : 0x00000077\n"},
                                                          {3, 112, "HardwareInstance            : 0x100000009\n"}};
  for (const auto& Case : Cases) {
    std::string LastField;
    std::tie(Version, Stride, LastField) = Case;
    const std::string Shown = Details(Management);
    for (const char* Piece :
         {"PackageVersionName : Pack\n", "Setting           : None\n", "Name                 : Second\n",
          ": ( IMAGE_ATTRIBUTE_RESET_REQUIRED IMAGE_ATTRIBUTE_UEFI_IMAGE )\n"})
      EXPECT_TRUE(Shown.contains(Piece)) << Shown;
    EXPECT_TRUE(Shown.ends_with(LastField + "  The ImageId value for each Firmware Image is not unique.\n\n")) << Shown;
  }
  Version = 4;
  EXPECT_EQ(Details(Management), "");
}

}  // namespace
