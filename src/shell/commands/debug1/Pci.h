// pci and mm: the functions behind the PCI root bridges, their configuration space, memory and I/O ports.
#pragma once

#include "shell/commands/debug1/Debug1.h"
#include "uefi/protocol/PciRootBridgeIo.h"

CommandFunction CmdPci, CmdMm;

// The names of a class code's three levels; a level that the table lacks, and those after it, are "UNDEFINED".
struct PciClassNames {
  const CHAR16* Base;
  const CHAR16* Sub;
  const CHAR16* Interface;
};
PciClassNames LookupPciClassNames(UINT32 ClassCode);

// A root bridge and what its Configuration reports. One that reports nothing has no ranges, and is taken to decode
// buses 0 to 255.
struct RootBridgeResources {
  EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* Bridge;
  std::span<const EFI_ACPI_ADDRESS_SPACE_DESCRIPTOR> Ranges;

  // Whether a range of the type holds Address; without ranges, the bus range 0 to 255 does.
  bool Decodes(UINT8 Type, UINT64 Address) const;
};
Result<RootBridgeResources> GetRootBridgeResources(EFI_HANDLE Handle);

// The first root bridge of the segment that decodes the bus.
Result<RootBridgeResources> FindRootBridge(std::span<const EFI_HANDLE> Bridges, UINT64 Segment, UINT64 Bus);

// The configuration space of one function: the standard 256 bytes, then the extended ones when there are any.
struct PciSpace {
  static constexpr UINT32 kStandardSize = 0x100;
  static constexpr UINT32 kSize = 0x1000;

  // Size bytes at Offset, little-endian, or nothing when they pass the end of what was read.
  std::optional<UINT64> Read(UINT32 Offset, UINT32 Size) const;

  std::span<const UINT8> Bytes;
};

// The PCI Express capability of a standard header, following the list that the header starts. The offset is 0 when
// there is none.
UINT8 FindPciExpressCapability(const PciSpace& Space);

// The PCI Express capability at Capability, its registers decoded for the port type, then the extended capabilities,
// all of them or only those with ExtendedId.
void PrintPciExpress(const Invocation& Call, const PciSpace& Space, UINT8 Capability, std::optional<UINT64> ExtendedId);

struct PciMessages : StringTable {
  static constexpr char kPciPage[] = {
#embed "Pci.man"
  };
  static constexpr char kMmPage[] = {
#embed "Mm.man"
  };
  EFI_STRING_ID MmHelp = AddPage(783, kMmPage);
  EFI_STRING_ID PciHelp = AddPage(787, kPciPage);

  EFI_STRING_ID NotAligned = Add(578, u"%H%s%N: Address parameter %016LX is not aligned.\r\n");
  EFI_STRING_ID NotPciAddress = Add(579, u"%H%s%N: Address parameter %016LX is not a valid PCI/PCIE address.\r\n");
  EFI_STRING_ID IoOutOfRange = Add(580, u"%H%s%N: IO address out of range 0 - 0xFFFF\r\n");
  EFI_STRING_ID MmioHeader = Add(581, u"%HMMIO%N");
  EFI_STRING_ID IoHeader = Add(582, u"%HIO%N");
  EFI_STRING_ID PciHeader = Add(583, u"%HPCI%N");
  EFI_STRING_ID MemoryHeader = Add(584, u"%HMEM%N");
  EFI_STRING_ID PcieHeader = Add(585, u"%HPCIE%N");
  EFI_STRING_ID AddressColumn = Add(586, u"  0x%016lx : ");
  EFI_STRING_ID ValueColumn = Add(587, u"0x%0*lx");
  EFI_STRING_ID IoEnded = Add(588, u"%H%s%N: IO address out of range\r\n");
  EFI_STRING_ID BadInput = Add(589, u"%H%s%N: Input had incorrect format\r\n");

  EFI_STRING_ID BridgeFailed = Add(602, u"%H%s%N: Handle protocol or configuration error.\r\n");
  EFI_STRING_ID NoSuchBridge = Add(604, u"%H%s%N: Cannot find protocol interface for segment %x, bus %x.\r\n");
  EFI_STRING_ID CannotRead = Add(605, u"%H%s%N: Cannot read configuration data.\r\n");
  EFI_STRING_ID FunctionTitle =
      Add(606, u"%H  PCI Segment %02x Bus %02x Device %02x Func %02x%N [EFI %02x%02x%02x%02x00]\r\n");
  EFI_STRING_ID ListTitle = Add(607, u"   Seg  Bus  Dev  Func\r\n   ---  ---  ---  ----\r\n");
  EFI_STRING_ID ListPlace = Add(608, u"    %E%02x   %02x   %02x    %02x ==> %N");
  EFI_STRING_ID ListIds = Add(609, u"\r\n             Vendor %04x Device %04x Prog Interface %x\r\n");

  // The registers of the PCI Express capability, in the order of its layout.
  EFI_STRING_ID CapabilityId = Add(610, u"CapID(%2x):          %E%02x%N");
  EFI_STRING_ID NextCapability = Add(611, u"            NextCap Ptr(%2x):    %E%02x%N\r\n");
  EFI_STRING_ID CapabilitiesRegister = Add(612, u"Cap Register(%2x):             %E%04x%N\r\n");
  EFI_STRING_ID DeviceCapabilities = Add(613, u"Device Capabilities(%2x):      %E%08x%N\r\n");
  EFI_STRING_ID DeviceControl = Add(614, u"Device Control(%2x):           %E%04x%N\r\n");
  EFI_STRING_ID DeviceStatus = Add(615, u"Device Status(%2x):            %E%04x%N\r\n");
  EFI_STRING_ID LinkCapabilities = Add(616, u"Link Capabilities(%2x):        %E%08x%N\r\n");
  EFI_STRING_ID LinkControl = Add(617, u"Link Control(%2x):             %E%04x%N\r\n");
  EFI_STRING_ID LinkStatus = Add(618, u"Link Status(%2x):              %E%04x%N\r\n");
  EFI_STRING_ID SlotCapabilities = Add(619, u"Slot Capabilities(%2x):        %E%08x%N\r\n");
  EFI_STRING_ID SlotControl = Add(620, u"Slot Control(%2x):             %E%04x%N\r\n");
  EFI_STRING_ID SlotStatus = Add(621, u"Slot Status(%2x):              %E%04x%N\r\n");
  EFI_STRING_ID RootControl = Add(622, u"Root Control(%2x):             %E%04x%N\r\n");
  EFI_STRING_ID RootCapabilities = Add(623, u"Root Capabilities(%2x):        %E%04x%N\r\n");
  EFI_STRING_ID RootStatus = Add(624, u"Root Status(%2x):              %E%08x%N\r\n");

  // The common header.
  EFI_STRING_ID VendorAndDevice = Add(625, u"Vendor ID(%x): %E%04x%N     Device ID(%x): %E%04x%N\r\n");
  EFI_STRING_ID Revision = Add(626, u"Revision ID(%x): %E%02x%N ");
  EFI_STRING_ID Bist = Add(627, u"BIST(%02x): ");
  EFI_STRING_ID BistCapable = Add(628, u"Capable,Return: %E%02x%N\r\n");
  EFI_STRING_ID BistIncapable = Add(629, u" Incapable\r\n");
  // A blank parts it from the latency timer on its line, as one parts the revision from the BIST on theirs.
  EFI_STRING_ID CacheLineSize = Add(630, u"Cache Line Size(%x): %E%02x%N ");
  EFI_STRING_ID LatencyTimer = Add(631, u"Latency Timer(%x): %E%02x%N\r\n");
  EFI_STRING_ID HeaderType = Add(632, u"Header Type(%02x):    %E%02x%N, ");
  EFI_STRING_ID MultiFunction = Add(633, u"Multi-function, ");
  EFI_STRING_ID SingleFunction = Add(634, u"Single function, ");
  EFI_STRING_ID PciDevice = Add(635, u"PCI device\r\n");
  EFI_STRING_ID PciBridge = Add(636, u"P2P bridge\r\n");
  EFI_STRING_ID CardBusBridge = Add(637, u"CardBus bridge\r\n");
  EFI_STRING_ID ReservedHeader = Add(638, u"Reserved\r\n");
  EFI_STRING_ID Class = Add(639, u"Class: ");

  // The status register: two bits to a line.
  EFI_STRING_ID Status = Add(667, u"Status(%x): %E%04x%N\r\n");
  EFI_STRING_ID StatusCapabilities = Add(669, u"  (04)New Capabilities linked list:   %E%d%N");
  EFI_STRING_ID Status66Mhz = Add(671, u"  (05)66MHz Capable:                  %E%d%N\r\n");
  EFI_STRING_ID StatusFastBackToBack = Add(672, u"  (07)Fast Back-to-Back Capable:      %E%d%N");
  EFI_STRING_ID StatusParityError = Add(686, u"  (08)Master Data Parity Error:       %E%d%N\r\n");
  EFI_STRING_ID DevselTiming = Add(687, u"  (09)DEVSEL timing:           ");
  EFI_STRING_ID DevselFast = Add(688, u"%E    Fast%N");
  EFI_STRING_ID DevselMedium = Add(689, u"%E  Medium%N");
  EFI_STRING_ID DevselSlow = Add(690, u"%E    Slow%N");
  EFI_STRING_ID DevselReserved = Add(691, u"%EReserved%N");
  EFI_STRING_ID SignaledTargetAbort = Add(692, u"  (11)Signaled Target Abort:          %E%d%N\r\n");
  EFI_STRING_ID ReceivedTargetAbort = Add(693, u"  (12)Received Target Abort:          %E%d%N");
  EFI_STRING_ID ReceivedMasterAbort = Add(694, u"  (13)Received Master Abort:          %E%d%N\r\n");
  EFI_STRING_ID SignaledSystemError = Add(695, u"  (14)Signaled System Error:          %E%d%N");
  EFI_STRING_ID DetectedParityError = Add(697, u"  (15)Detected Parity Error:          %E%d%N\r\n");

  // The command register, bits 0 to 9: two to a line.
  EFI_STRING_ID Command = Add(698, u"Command(%x): %E%04x%N\r\n");
  EFI_STRING_ID CommandIoSpace = Add(699, u"  (00)I/O space access enabled:       %E%d%N");
  EFI_STRING_ID CommandMemorySpace = Add(700, u"  (01)Memory space access enabled:    %E%d%N\r\n");
  EFI_STRING_ID CommandBusMaster = Add(701, u"  (02)Behave as bus master:           %E%d%N");
  EFI_STRING_ID CommandSpecialCycles = Add(702, u"  (03)Monitor special cycle enabled:  %E%d%N\r\n");
  EFI_STRING_ID CommandWriteInvalidate = Add(703, u"  (04)Mem Write & Invalidate enabled: %E%d%N");
  EFI_STRING_ID CommandPaletteSnoop = Add(704, u"  (05)Palette snooping is enabled:    %E%d%N\r\n");
  EFI_STRING_ID CommandParityResponse = Add(705, u"  (06)Assert PERR# when parity error: %E%d%N");
  EFI_STRING_ID CommandStepping = Add(706, u"  (07)Do address/data stepping:       %E%d%N\r\n");
  EFI_STRING_ID CommandSerr = Add(707, u"  (08)SERR# driver enabled:           %E%d%N");
  EFI_STRING_ID CommandFastBackToBack = Add(708, u"  (09)Fast back-to-back transact...:  %E%d%N\r\n\r\n");

  // The extended capabilities.
  EFI_STRING_ID AdvancedErrorReporting = Add(739,
                                             u"  Uncorrectable Error Status:            %E%08x%N\r\n"
                                             u"  Uncorrectable Error Mask:              %E%08x%N\r\n"
                                             u"  Uncorrectable Error Severity:          %E%08x%N\r\n"
                                             u"  Correctable Error Status:              %E%08x%N\r\n"
                                             u"  Correctable Error Mask:                %E%08x%N\r\n"
                                             u"  Advanced Error Capabilities and Control: %E%08x%N\r\n"
                                             u"  Header Log 1:                          %E%08x%N\r\n"
                                             u"  Header Log 2:                          %E%08x%N\r\n"
                                             u"  Header Log 3:                          %E%08x%N\r\n"
                                             u"  Header Log 4:                          %E%08x%N\r\n"
                                             u"  Root Error Command:                    %E%08x%N\r\n"
                                             u"  Root Error Status:                     %E%08x%N\r\n"
                                             u"  Error Correctable Source ID:           %E%04x%N\r\n"
                                             u"  Error Fatal/Non-Fatal Source ID:       %E%04x%N\r\n"
                                             u"  TLP Prefix Log 1:                      %E%08x%N\r\n"
                                             u"  TLP Prefix Log 2:                      %E%08x%N\r\n"
                                             u"  TLP Prefix Log 3:                      %E%08x%N\r\n"
                                             u"  TLP Prefix Log 4:                      %E%08x%N\r\n");
  EFI_STRING_ID RootComplexInternalLink = Add(740,
                                              u"  Root Complex Link Capabilities:        %E%08x%N\r\n"
                                              u"  Root Complex Link Control:             %E%04x%N\r\n"
                                              u"  Root Complex Link Status:              %E%04x%N\r\n");
  EFI_STRING_ID RootComplexLinkDeclaration = Add(741, u"  Element Self Description:              %E%08x%N\r\n");
  EFI_STRING_ID LinkEntry = Add(742, u"  Link Entry %2d:                        %E%08x%N\r\n");
  EFI_STRING_ID SerialNumber = Add(743, u"  Device Serial Number:                  %E%016lx%N\r\n");
  EFI_STRING_ID PowerBudgeting = Add(744,
                                     u"  Data Select:                           %E%02x%N\r\n"
                                     u"  Data:                                  %E%08x%N\r\n"
                                     u"  Power Budget Capability:               %E%d%N\r\n");
  EFI_STRING_ID AccessControlServices = Add(745,
                                            u"  ACS Capability:                        %E%04x%N\r\n"
                                            u"  ACS Control:                           %E%04x%N\r\n");
  EFI_STRING_ID EgressControl = Add(746, u"  Egress Control Vector %2d:             %E%02x%N\r\n");
  EFI_STRING_ID LatencyToleranceReporting = Add(747,
                                                u"  Max Snoop Latency:                     %E%04x%N\r\n"
                                                u"  Max No-Snoop Latency:                  %E%04x%N\r\n");
  EFI_STRING_ID AlternativeRoutingId = Add(748,
                                           u"  ARI Capability:                        %E%04x%N\r\n"
                                           u"  ARI Control:                           %E%04x%N\r\n");
  EFI_STRING_ID RegisterBlockHeader = Add(749,
                                          u"  Vendor ID:                             %E%04x%N\r\n"
                                          u"  Device ID:                             %E%04x%N\r\n"
                                          u"  RCRB Capabilities:                     %E%08x%N\r\n"
                                          u"  RCRB Control:                          %E%08x%N\r\n");
  EFI_STRING_ID VendorSpecific = Add(750, u"  Vendor-Specific Header:                %E%08x%N\r\n");
  EFI_STRING_ID DynamicPowerAllocation = Add(751,
                                             u"  DPA Capability:                        %E%08x%N\r\n"
                                             u"  DPA Latency Indicator:                 %E%08x%N\r\n"
                                             u"  DPA Status:                            %E%04x%N\r\n"
                                             u"  DPA Control:                           %E%04x%N\r\n");
  EFI_STRING_ID PowerAllocation = Add(752, u"  DPA Power Allocation Array %2d:        %E%02x%N\r\n");
  EFI_STRING_ID EventCollectorAssociation = Add(753, u"  Association Bitmap for RCiEPs:         %E%08x%N\r\n");
  EFI_STRING_ID VirtualChannel = Add(754,
                                     u"  Extended VC Count:                     %E%d%N\r\n"
                                     u"  Port VC Capability 1:                  %E%08x%N\r\n"
                                     u"  Port VC Capability 2:                  %E%08x%N\r\n"
                                     u"  VC Arbitration Table Offset:           %E%02x%N\r\n"
                                     u"  Port VC Control:                       %E%04x%N\r\n"
                                     u"  Port VC Status:                        %E%04x%N\r\n");
  EFI_STRING_ID VirtualChannelResource = Add(755,
                                             u"  VC Resource %d:\r\n"
                                             u"    VC Resource Capability:              %E%08x%N\r\n"
                                             u"    Port Arbitration Table Offset:       %E%02x%N\r\n"
                                             u"    VC Resource Control:                 %E%08x%N\r\n"
                                             u"    VC Resource Status:                  %E%04x%N\r\n");
  EFI_STRING_ID Multicast = Add(756,
                                u"  Multicast Capability:                  %E%04x%N\r\n"
                                u"  Multicast Control:                     %E%04x%N\r\n"
                                u"  MC Base Address:                       %E%016lx%N\r\n"
                                u"  MC Receive:                            %E%016lx%N\r\n"
                                u"  MC Block All:                          %E%016lx%N\r\n"
                                u"  MC Block Untranslated:                 %E%016lx%N\r\n"
                                u"  MC Overlay BAR:                        %E%016lx%N\r\n");
  EFI_STRING_ID ResizableBar = Add(757,
                                   u"  Resizable BAR %d:\r\n"
                                   u"    Resizable BAR Capability:            %E%08x%N\r\n"
                                   u"    Resizable BAR Control:               %E%08x%N\r\n");
  EFI_STRING_ID TphRequester = Add(758,
                                   u"  TPH Requester Capability:              %E%08x%N\r\n"
                                   u"  TPH Requester Control:                 %E%08x%N\r\n"
                                   u"  TPH ST Table:\r\n");
  EFI_STRING_ID SecondaryPciExpress = Add(759,
                                          u"  Link Control 3:                        %E%08x%N\r\n"
                                          u"  Lane Error Status:                     %E%08x%N\r\n"
                                          u"  Lane Equalization Control:\r\n");
};
inline constexpr PciMessages PciText;
