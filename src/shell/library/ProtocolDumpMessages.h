// The texts of the protocol dumps. Their colour escapes are doubled, to outlast the formatting and reach the print.
#pragma once

#include "lib/hii/StringTable.h"

// clang-format off
struct ProtocolDumpMessages : StringTable {
  EFI_STRING_ID ImageName = Add(2, u"  Name..........: %%H%s%%N\r\n");
  EFI_STRING_ID Image = Add(3,
      u"  Revision......: %%H0x%08x%%N\r\n"
      u"  ParentHandle..: %%H%lx%%N\r\n"
      u"  SystemTable...: %%H%lx%%N\r\n"
      u"  DeviceHandle..: %%H%lx%%N\r\n"
      u"  FilePath......: %%H%s%%N\r\n"
      u"  PdbFileName...: %%H%a%%N\r\n"
      u"  OptionsSize...: %%H%x%%N\r\n"
      u"  LoadOptions...: %%H%lx%%N\r\n"
      u"  ImageBase.....: %%H%lx%%N\r\n"
      u"  ImageSize.....: %%H%Lx%%N\r\n"
      u"  CodeType......: %%H%s%%N\r\n"
      u"  DataType......: %%H%s%%N\r\n"
      u"  Unload........: %%H%lx%%N");
  EFI_STRING_ID EfiVersion = Add(4, u"0x%08x");
  EFI_STRING_ID EdidSize = Add(5, u"  EDID %s Size : %%H0x%08x%%N\r\n");
  EFI_STRING_ID EdidData = Add(6, u"  EDID %s Data :\r\n");
  EFI_STRING_ID Partition = Add(7,
      u"  Partition Type       : %a\r\n"
      u"  EFI System Partition : %a");
  EFI_STRING_ID UsbInterface = Add(8,
      u"  Interface Number #.....: %02x\r\n"
      u"  Interface Class #......: %02x\r\n"
      u"  Interface Subclass #...: %02x\r\n"
      u"  Interface Protocol #...: %02x");
  EFI_STRING_ID PciFunction = Add(9,
      u"  Segment #.....: %02x\r\n"
      u"  Bus #.........: %02x\r\n"
      u"  Device #......: %02x\r\n"
      u"  Function #....: %02x\r\n"
      u"  ROM Size......: %lx\r\n"
      u"  ROM Location..: %08lx\r\n"
      u"  Vendor ID.....: %04x\r\n"
      u"  Device ID.....: %04x\r\n"
      u"  Class Code....: %02x %02x %02x\r\n"
      u"  Configuration Header :");
  EFI_STRING_ID Isa = Add(10, u"  Isa = %s");
  EFI_STRING_ID UnknownIsa = Add(11, u"  Unknown (%%H%x%%N)");
  EFI_STRING_ID BlockDevice = Add(12, u"  %s%sMId:%%H%x%%N bsize %%H%x%%N, lblock %lx (%,ld), %s %s %s");
  EFI_STRING_ID OverrideDriver = Add(13, u"     Drv[%02x] File:%%H%s%%N");
  EFI_STRING_ID TextOutput = Add(14, u"  Address: %%H%lX%%N Attrib %02x");
  EFI_STRING_ID TextMode = Add(15, u"\r\n  %c  mode %d: Col %d Row %d");

  EFI_STRING_ID RootBridge = Add(20,
      u"  ParentHandle..: %%H%lx%%N\r\n"
      u"  Segment #.....: %%H%x%%N\r\n");
  EFI_STRING_ID RootBridgeAttributes = Add(21,
      u"  Attributes....: %%H%lx%%N\r\n"
      u"  Supports......: %%H%lx%%N\r\n");
  EFI_STRING_ID RangeHeader = Add(22,
      u"   Type  Flag  Base              Limit             Gran\r\n"
      u"   ====  ====  ================  ================  ====");
  EFI_STRING_ID Range = Add(23, u"\r\n%a%%H%02x    %016lx  %016lx  %02x%%N");

  EFI_STRING_ID Graphics = Add(30,
      u"  Max Mode..............: %%H0x%08x%%N\r\n"
      u"  Current Mode..........: %%H0x%08x%%N\r\n"
      u"  Frame Buffer Base.....: %%H0x%L016x%%N\r\n"
      u"  Frame Buffer Size.....: %%H0x%L016x%%N\r\n"
      u"  Mode Info Size........: %%H0x%L016x%%N\r\n"
      u"  Information\r\n"
      u"    Version.............: %%H0x%08x%%N\r\n"
      u"    HorizontalResolution: %%H%d%%N\r\n"
      u"    VerticalResolution..: %%H%d%%N\r\n"
      u"    Pixel Format........: %%H%s%%N\r\n"
      u"    Pixels / Scan Line..: %%H%d%%N\r\n"
      u"    Pixel Info\r\n"
      u"      RedMask...........: %%H0x%08x%%N\r\n"
      u"      GreenMask.........: %%H0x%08x%%N\r\n"
      u"      BlueMask..........: %%H0x%08x%%N\r\n"
      u"  Supported Resolution List");
  EFI_STRING_ID Resolution = Add(31,
      u"\r\n    Resolution[%%H%d%%N]:"
      u"\r\n      Horizontal........: %%H%d%%N"
      u"\r\n      Vertical..........: %%H%d%%N");

  EFI_STRING_ID NoInformationTypes = Add(40, u"Unable to get supported types - %%H%r%%N\r\n");
  EFI_STRING_ID InformationTypes = Add(41, u"  Supported Information Types: \r\n");
  EFI_STRING_ID InformationType = Add(42, u"    Guid[%%H%d%%N] : %g - %%B%s%%N\r\n");
  EFI_STRING_ID NoInformation = Add(43, u"      Unable to get information - %%H%r%%N\r\n");
  EFI_STRING_ID MediaState = Add(44, u"    MediaState: %%H0x%08x - %r%%N\r\n");
  EFI_STRING_ID NetworkBoot = Add(45,
      u"    iSsciIpv4BootCapablity : %%H%d%%N\r\n"
      u"    iScsiIpv6BootCapablity : %%H%d%%N\r\n"
      u"    FCoeBootCapablity      : %%H%d%%N\r\n"
      u"    OffloadCapability      : %%H%d%%N\r\n"
      u"    iScsiMpioCapability    : %%H%d%%N\r\n"
      u"    iScsiIpv4Boot          : %%H%d%%N\r\n"
      u"    iScsiIpv6Boot          : %%H%d%%N\r\n"
      u"    FCoeBoot               : %%H%d%%N\r\n");
  EFI_STRING_ID SanAddress = Add(46, u"    SanMacAddress: %%H%02x-%02x-%02x-%02x-%02x-%02x%%N \r\n");
  EFI_STRING_ID UndiIpv6 = Add(47, u"    UNDI IPv6 Supported: %%H%d%%N \r\n");
  EFI_STRING_ID OtherInformation = Add(48, u"    The 'InformationType' - %%H%g%%N can't be recongnized\r\n");

  EFI_STRING_ID FirmwarePackage = Add(50,
      u"  ImageInfoSize: %%H0x%L016x%%N\r\n"
      u"  DescriptorVersion: %%H%d%%N\r\n"
      u"  DescriptorCount : %%H%d%%N\r\n"
      u"  DescriptorSize : %%H0x%Lx%%N\r\n"
      u"  PackageVersion : %%H0x%08x%%N\r\n"
      u"  PackageVersionName : %%H%s%%N\r\n");
  EFI_STRING_ID FirmwareImage = Add(51,
      u"  ImageInfo[%%H%d%%N]:\r\n"
      u"  =============\r\n"
      u"    ImageIndex                  : %%H%d%%N\r\n"
      u"    ImageTypeId                 : %%H%g%%N\r\n"
      u"    ImageId                     : %%H%L016x%%N\r\n"
      u"    ImageIdName                 : %%H%s%%N\r\n"
      u"    Version                     : %%H0x%08x%%N\r\n"
      u"    VersionName                 : %%H%s%%N\r\n"
      u"    Size                        : %%H0x%L016x%%N\r\n"
      u"    AttributesSupported         : %%H0x%L016x%%N\r\n"
      u"    AttributesSetting           : %%H%s%%N\r\n"
      u"    Compatibilities             : %%H0x%L016x%%N\r\n");
  EFI_STRING_ID FirmwareImageVersion2 = Add(52,
      u"    LowestSupportedImageVersion : %%H0x%08x%%N\r\n");
  EFI_STRING_ID FirmwareImageVersion3 = Add(53,
      u"    LastAttemptVersion          : %%H0x%08x%%N\r\n"
      u"    LastAttemptStatus           : %%H0x%08x%%N\r\n"
      u"    HardwareInstance            : %%H0x%08lx%%N\r\n");
  EFI_STRING_ID ImageIdsRepeat = Add(54, u"  The ImageId value for each Firmware Image is not unique.\r\n");
};
// clang-format on
inline constexpr ProtocolDumpMessages DumpText;
