// The PCI Express capability, register by register with the fields that apply to the port type, then the extended
// capabilities. Register and field layouts are those of the PCI Express Base Specification.
#include "shell/commands/debug1/Pci.h"

namespace {

// --- The capability structure

// Port types, as bits 7:4 of the capabilities register give them.
enum PortType : UINT8 {
  kEndpoint = 0,
  kLegacyEndpoint = 1,
  kRootPort = 4,
  kUpstreamPort = 5,
  kDownstreamPort = 6,
  kPciExpressToPciBridge = 7,
  kIntegratedEndpoint = 9,
  kEventCollector = 10,
};

constexpr UINT16 Ports(std::initializer_list<UINT8> Types) {
  UINT16 Mask = 0;
  for (const UINT8 Type : Types)
    Mask |= 1 << Type;
  return Mask;
}
constexpr UINT16 kEveryPort = 0xFFFF;
constexpr UINT16 kEndpoints = Ports({kEndpoint, kLegacyEndpoint, kIntegratedEndpoint});

struct NameTable {
  std::span<const CHAR16* const> Names;  // by value; nullptr where Otherwise stands
  const CHAR16* Otherwise = nullptr;
};

enum class Shown : UINT8 { Bit, Decimal, Hexadecimal, Width, Name };

struct PcieField {
  const CHAR16* Name;
  UINT8 Low, High;
  Shown As = Shown::Bit;
  UINT8 Digits = 0;  // of a hexadecimal value
  const NameTable* Names = nullptr;
  UINT16 PortTypes = kEveryPort;
};

constexpr PcieField Bit(const CHAR16* Name, UINT8 Position, UINT16 PortTypes = kEveryPort) {
  return {Name, Position, Position, Shown::Bit, 0, nullptr, PortTypes};
}
constexpr PcieField Named(const CHAR16* Name, UINT8 Low, UINT8 High, const NameTable& Names,
                          UINT16 PortTypes = kEveryPort) {
  return {Name, Low, High, Shown::Name, 0, &Names, PortTypes};
}
constexpr PcieField Hex(const CHAR16* Name, UINT8 Low, UINT8 High, UINT8 Digits, UINT16 PortTypes = kEveryPort) {
  return {Name, Low, High, Shown::Hexadecimal, Digits, nullptr, PortTypes};
}

constexpr const CHAR16* kPortTypeNames[] = {
    u"PCI Express Endpoint",
    u"Legacy PCI Express Endpoint",
    u"Unknown Type",
    u"Unknonw Type",
    u"Root Port of PCI Express Root Complex",
    u"Upstream Port of PCI Express Switch",
    u"Downstream Port of PCI Express Switch",
    u"PCI Express to PCI/PCI-X Bridge",
    u"PCI/PCI-X to PCI Express Bridge",
    u"Root Complex Integrated Endpoint",
    u"Root Complex Event Collector",
};
constexpr NameTable kPortTypes{kPortTypeNames, u"Unknown Type"};

constexpr const CHAR16* kPayloadSizeNames[] = {u"128 bytes",  u"256 bytes",  u"512 bytes",
                                               u"1024 bytes", u"2048 bytes", u"4096 bytes"};
constexpr NameTable kPayloadSizes{kPayloadSizeNames, u"Unknown"};

constexpr const CHAR16* kTagFieldNames[] = {u"5-bit Tag field supported", u"8-bit Tag field supported"};
constexpr NameTable kTagFields{kTagFieldNames};

constexpr const CHAR16* kL0sAcceptableNames[] = {
    u"Maximum of 64 ns", u"Maximum of 128 ns", u"Maximum of 256 ns", u"Maximum of 512 ns",
    u"Maximum of 1 us",  u"Maximum of 2 us",   u"Maximum of 4 us",   u"No limit",
};
constexpr NameTable kL0sAcceptable{kL0sAcceptableNames};

constexpr const CHAR16* kL1AcceptableNames[] = {
    u"Maximum of 1 us",  u"Maximum of 2 us",  u"Maximum of 4 us",  u"Maximum of 8 us",
    u"Maximum of 16 us", u"Maximum of 32 us", u"Maximum of 64 us", u"No limit",
};
constexpr NameTable kL1Acceptable{kL1AcceptableNames};

constexpr const CHAR16* kScaleNames[] = {u"1.0x", u"0.1x", u"0.01x", u"0.001x"};
constexpr NameTable kScales{kScaleNames};

constexpr const CHAR16* kLinkSpeedNames[] = {nullptr, u"2.5 GT/s", u"5.0 GT/s", u"8.0 GT/s"};
constexpr NameTable kMaximumSpeeds{kLinkSpeedNames, u"Unknown"};
constexpr NameTable kCurrentSpeeds{kLinkSpeedNames, u"Reserved"};

constexpr const CHAR16* kAspmSupportNames[] = {u"Not Supported", u"L0s Supported", u"L1 Supported",
                                               u"L0s and L1 Supported"};
constexpr NameTable kAspmSupport{kAspmSupportNames};
constexpr const CHAR16* kAspmControlNames[] = {u"Disabled", u"L0s Entry Enabled", u"L1 Entry Enabled",
                                               u"L0s and L1 Entry Enabled"};
constexpr NameTable kAspmControl{kAspmControlNames};

constexpr const CHAR16* kL0sExitNames[] = {
    u"Less than 64ns",
    u"64ns to less than 128ns",
    u"128ns to less than 256ns",
    u"256ns to less than 512ns",
    u"512ns to less than 1us",
    u"1us to less than 2us",
    u"2us-4us",
    u"More than 4us",
};
constexpr NameTable kL0sExit{kL0sExitNames};
constexpr const CHAR16* kL1ExitNames[] = {
    u"Less than 1us",
    u"1us to less than 2us",
    u"2us to less than 4us",
    u"4us to less than 8us",
    u"8us to less than 16us",
    u"16us to less than 32us",
    u"32us-64us",
    u"More than 64us",
};
constexpr NameTable kL1Exit{kL1ExitNames};

constexpr const CHAR16* kCompletionBoundaryNames[] = {u"64 bytes", u"128 bytes"};
constexpr NameTable kCompletionBoundary{kCompletionBoundaryNames};

constexpr const CHAR16* kIndicatorNames[] = {u"Reserved", u"On", u"Blink", u"Off"};
constexpr NameTable kIndicators{kIndicatorNames};
constexpr const CHAR16* kPowerNames[] = {u"Power On", u"Power Off"};
constexpr NameTable kPower{kPowerNames};
constexpr const CHAR16* kMrlNames[] = {u"MRL  Closed", u"MRL  Opened"};
constexpr NameTable kMrl{kMrlNames};
constexpr const CHAR16* kPresenceNames[] = {u"Slot Empty", u"Card Present in slot"};
constexpr NameTable kPresence{kPresenceNames};
constexpr const CHAR16* kInterlockNames[] = {u"Electromechanical Interlock Disengaged",
                                             u"Electromechanical Interlock Engaged"};
constexpr NameTable kInterlock{kInterlockNames};

constexpr PcieField kCapabilitiesFields[] = {
    Hex(u"Capability Version", 0, 3, 4),
    Named(u"Device/PortType", 4, 7, kPortTypes),
    Bit(u"Slot Implemented", 8, Ports({kRootPort, kDownstreamPort})),
    Hex(u"Interrupt Message Number", 9, 13, 5),
};

constexpr PcieField kDeviceCapabilitiesFields[] = {
    Named(u"Max_Payload_Size Supported", 0, 2, kPayloadSizes),
    {u"Phantom Functions Supported", 3, 4, Shown::Decimal},
    Named(u"Extended Tag Field Supported", 5, 5, kTagFields),
    Named(u"Endpoint L0s Acceptable Latency", 6, 8, kL0sAcceptable, kEndpoints),
    Named(u"Endpoint L1 Acceptable Latency", 9, 11, kL1Acceptable, kEndpoints),
    Bit(u"Role-based Error Reporting", 15),
    Hex(u"Captured Slot Power Limit Value", 18, 25, 2, Ports({kUpstreamPort})),
    Named(u"Captured Slot Power Limit Scale", 26, 27, kScales, Ports({kUpstreamPort})),
    Bit(u"Function Level Reset Capability", 28, kEndpoints),
};

constexpr PcieField kDeviceControlFields[] = {
    Bit(u"Correctable Error Reporting Enable", 0),
    Bit(u"Non-Fatal Error Reporting Enable", 1),
    Bit(u"Fatal Error Reporting Enable", 2),
    Bit(u"Unsupported Request Reporting Enable", 3),
    Bit(u"Enable Relaxed Ordering", 4),
    Named(u"Max_Payload_Size", 5, 7, kPayloadSizes),
    Bit(u"Extended Tag Field Enable", 8),
    Bit(u"Phantom Functions Enable", 9),
    Bit(u"Auxiliary (AUX) Power PM Enable", 10),
    Bit(u"Enable No Snoop", 11),
    Named(u"Max_Read_Request_Size", 12, 14, kPayloadSizes),
    Bit(u"Bridge Configuration Retry Enable", 15, Ports({kPciExpressToPciBridge})),
};

constexpr PcieField kDeviceStatusFields[] = {
    Bit(u"Correctable Error Detected", 0),   Bit(u"Non-Fatal Error Detected", 1), Bit(u"Fatal Error Detected", 2),
    Bit(u"Unsupported Request Detected", 3), Bit(u"AUX Power Detected", 4),       Bit(u"Transactions Pending", 5),
};

constexpr PcieField kLinkCapabilitiesFields[] = {
    Named(u"Maximum Link Speed", 0, 3, kMaximumSpeeds),
    {u"Maximum Link Width", 4, 9, Shown::Width},
    Named(u"Active State Power Management Support", 10, 11, kAspmSupport),
    Named(u"L0s Exit Latency", 12, 14, kL0sExit),
    Named(u"L1 Exit Latency", 15, 17, kL1Exit),
    Bit(u"Clock Power Management", 18),
    Bit(u"Surprise Down Error Reporting Capable", 19),
    Bit(u"Data Link Layer Link Active Reporting Capable", 20),
    Bit(u"Link Bandwidth Notification Capability", 21),
    Hex(u"Port Number", 24, 31, 2),
};

constexpr PcieField kLinkControlFields[] = {
    Named(u"Active State Power Management Control", 0, 1, kAspmControl),
    Named(u"Read Completion Boundary (RCB)", 3, 3, kCompletionBoundary,
          kEveryPort & ~Ports({kUpstreamPort, kDownstreamPort})),
    Bit(u"Link Disable", 4,
        kEveryPort & ~Ports({kEndpoint, kLegacyEndpoint, kUpstreamPort, kPciExpressToPciBridge, kIntegratedEndpoint})),
    Bit(u"Common Clock Configuration", 6),
    Bit(u"Extended Synch", 7),
    Bit(u"Enable Clock Power Management", 8),
    Bit(u"Hardware Autonomous Width Disable", 9),
    Bit(u"Link Bandwidth Management Interrupt Enable", 10),
    Bit(u"Link Autonomous Bandwidth Interrupt Enable", 11),
};

constexpr PcieField kLinkStatusFields[] = {
    Named(u"Current Link Speed", 0, 3, kCurrentSpeeds),
    {u"Negotiated Link Width", 4, 9, Shown::Width},
    Bit(u"Link Training", 11),
    Bit(u"Slot Clock Configuration", 12),
    Bit(u"Data Link Layer Link Active", 13),
    Bit(u"Link Bandwidth Management Status", 14),
    Bit(u"Link Autonomous Bandwidth Status", 15),
};

constexpr PcieField kSlotCapabilitiesFields[] = {
    Bit(u"Attention Button Present", 0),
    Bit(u"Power Controller Present", 1),
    Bit(u"MRL Sensor Present", 2),
    Bit(u"Attention Indicator Present", 3),
    Bit(u"Power Indicator Present", 4),
    Bit(u"Hot-Plug Surprise", 5),
    Bit(u"Hot-Plug Capable", 6),
    Hex(u"Slot Power Limit Value", 7, 14, 2),
    Named(u"Slot Power Limit Scale", 15, 16, kScales),
    Bit(u"Electromechanical Interlock Present", 17),
    Bit(u"No Command Completed Support", 18),
    {u"Physical Slot Number", 19, 31, Shown::Decimal},
};

constexpr PcieField kSlotControlFields[] = {
    Bit(u"Attention Button Pressed Enable", 0),
    Bit(u"Power Fault Detected Enable", 1),
    Bit(u"MRL Sensor Changed Enable", 2),
    Bit(u"Presence Detect Changed Enable", 3),
    Bit(u"Command Completed Interrupt Enable", 4),
    Bit(u"Hot-Plug Interrupt Enable", 5),
    Named(u"Attention Indicator Control", 6, 7, kIndicators),
    Named(u"Power Indicator Control", 8, 9, kIndicators),
    Named(u"Power Controller Control", 10, 10, kPower),
    Bit(u"Electromechanical Interlock Control", 11),
    Bit(u"Data Link Layer State Changed Enable", 12),
};

constexpr PcieField kSlotStatusFields[] = {
    Bit(u"Attention Button Pressed", 0),
    Bit(u"Power Fault Detected", 1),
    Bit(u"MRL Sensor Changed", 2),
    Bit(u"Presence Detect Changed", 3),
    Bit(u"Command Completed", 4),
    Named(u"MRL Sensor State", 5, 5, kMrl),
    Named(u"Presence Detect State", 6, 6, kPresence),
    Named(u"Electromechanical Interlock Status", 7, 7, kInterlock),
    Bit(u"Data Link Layer State Changed", 8),
};

constexpr PcieField kRootControlFields[] = {
    Bit(u"System Error on Correctable Error Enable", 0), Bit(u"System Error on Non-Fatal Error Enable", 1),
    Bit(u"System Error on Fatal Error Enable", 2),       Bit(u"PME Interrupt Enable", 3),
    Bit(u"CRS Software Visibility Enable", 4),
};

constexpr PcieField kRootCapabilitiesFields[] = {Bit(u"CRS Software Visibility", 0)};

constexpr PcieField kRootStatusFields[] = {
    Hex(u"PME Requester ID", 0, 15, 4),
    Bit(u"PME Status", 16),
    Bit(u"PME Pending", 17),
};

// When a register's fields are decoded.
enum class Applies : UINT8 { Always, OnLinks, OnSlots, OnRootPorts };

struct PcieRegisterRow {
  EFI_STRING_ID Message;
  UINT8 Offset, Size;
  std::span<const PcieField> Fields;
  Applies When = Applies::Always;
};

constexpr PcieRegisterRow kRegisters[] = {
    {PciText.CapabilityId, 0x00, 1, {}},
    {PciText.NextCapability, 0x01, 1, {}},
    {PciText.CapabilitiesRegister, 0x02, 2, kCapabilitiesFields},
    {PciText.DeviceCapabilities, 0x04, 4, kDeviceCapabilitiesFields},
    {PciText.DeviceControl, 0x08, 2, kDeviceControlFields},
    {PciText.DeviceStatus, 0x0A, 2, kDeviceStatusFields},
    {PciText.LinkCapabilities, 0x0C, 4, kLinkCapabilitiesFields, Applies::OnLinks},
    {PciText.LinkControl, 0x10, 2, kLinkControlFields, Applies::OnLinks},
    {PciText.LinkStatus, 0x12, 2, kLinkStatusFields, Applies::OnLinks},
    {PciText.SlotCapabilities, 0x14, 4, kSlotCapabilitiesFields, Applies::OnSlots},
    {PciText.SlotControl, 0x18, 2, kSlotControlFields, Applies::OnSlots},
    {PciText.SlotStatus, 0x1A, 2, kSlotStatusFields, Applies::OnSlots},
    {PciText.RootControl, 0x1C, 2, kRootControlFields, Applies::OnRootPorts},
    {PciText.RootCapabilities, 0x1E, 2, kRootCapabilitiesFields, Applies::OnRootPorts},
    {PciText.RootStatus, 0x20, 4, kRootStatusFields, Applies::OnRootPorts},
};

constexpr UINT8 kCapabilitiesRegister = 0x02, kLinkCapabilitiesRegister = 0x0C;
constexpr UINT16 kSlotImplemented = 1 << 8;

UINT64 BitsOf(UINT64 Value, UINT8 Low, UINT8 Count) {
  return Count >= 64 ? Value >> Low : Value >> Low & ((UINT64{1} << Count) - 1);
}

bool IsDecoded(Applies When, UINT8 Port, UINT16 Capabilities) {
  switch (When) {
    case Applies::Always: return true;
    case Applies::OnLinks: return Port != kIntegratedEndpoint && Port != kEventCollector;
    case Applies::OnSlots:
      return (Port == kRootPort || Port == kDownstreamPort) && (Capabilities & kSlotImplemented) != 0;
    case Applies::OnRootPorts: return Port == kRootPort;
  }
  return false;
}

void PrintField(const PcieField& Field, UINT64 Register) {
  constexpr INTN kLabelWidth = 41;
  CHAR16 Label[80];
  if (Field.Low == Field.High)
    PlatFormatToBuffer(Label, u"%s(%d):", Field.Name, Field.Low);
  else
    PlatFormatToBuffer(Label, u"%s(%d:%d):", Field.Name, Field.High, Field.Low);
  Print(u"  %-*s ", kLabelWidth, Label);

  const UINT64 Value = BitsOf(Register, Field.Low, Field.High - Field.Low + 1);
  switch (Field.As) {
    case Shown::Bit:
    case Shown::Decimal: Print(u"%E%d%N\r\n", Value); break;
    case Shown::Hexadecimal: Print(u"%E0x%0*x%N\r\n", Field.Digits, Value); break;
    case Shown::Width: Print(u"%Ex%d%N\r\n", Value); break;
    case Shown::Name: {
      const NameTable& Names = *Field.Names;
      const CHAR16* const Name = Value < Names.Names.size() ? Names.Names[Value] : nullptr;
      Print(u"%E%s%N\r\n", Name != nullptr ? Name : Names.Otherwise);
      break;
    }
  }
}

// The capability's registers lie in the standard space; one that would pass its end is not read.
void PrintCapabilityStructure(const Invocation& Call, const PciSpace& Space, UINT8 Capability) {
  const PciSpace Standard{Space.Bytes.first(PciSpace::kStandardSize)};
  const UINT16 Capabilities = Standard.Read(Capability + kCapabilitiesRegister, 2).value_or(0);
  const UINT8 Port = BitsOf(Capabilities, 4, 4);
  Print(u"\r\nPci Express device capability structure:\r\n");
  for (const PcieRegisterRow& Row : kRegisters) {
    if (IsBreakRequested())
      return;
    const std::optional<UINT64> Value = Standard.Read(Capability + Row.Offset, Row.Size);
    if (!Value)
      return;
    Call.Print(Row.Message, Capability + Row.Offset, *Value);
    if (IsDecoded(Row.When, Port, Capabilities))
      for (const PcieField& Field : Row.Fields)
        if ((Field.PortTypes >> Port & 1) != 0)
          PrintField(Field, *Value);
  }
}

// --- The extended capabilities

// A register, or a field of one, at its offset in the capability or in one of its entries.
struct ExtendedRegister {
  UINT16 Offset;
  UINT8 Size;
  UINT8 Low = 0, Bits = 64;
};

struct ExtendedView {
  // Nothing when the register passes the end of configuration space.
  std::optional<UINT64> Get(const ExtendedRegister& Register, UINT32 Base = 0) const {
    const std::optional<UINT64> Value = Space.Read(Offset + Base + Register.Offset, Register.Size);
    return Value ? std::optional(BitsOf(*Value, Register.Low, Register.Bits)) : std::nullopt;
  }
  UINT64 Field(UINT16 At, UINT8 Size, UINT8 Low, UINT8 Bits) const { return Get({At, Size, Low, Bits}).value_or(0); }

  const PciSpace& Space;
  UINT32 Offset;    // of the capability's header
  UINT8 LinkWidth;  // the maximum that the PCI Express capability gives
};

using CountOf = UINTN (*)(const ExtendedView& Capability);

// Entries that repeat after the fixed registers, each printed with its number from 1.
struct ExtendedEntries {
  EFI_STRING_ID Message;
  UINT16 First, Stride;
  std::span<const ExtendedRegister> Registers;
  CountOf Count;
};

// Bytes shown as a dump of their own, after the registers.
struct ExtendedTable {
  UINT16 First;
  CountOf Size;
};

struct ExtendedCapability {
  UINT16 Id;
  const CHAR16* Name;
  EFI_STRING_ID Message;  // 0 when only the entries are printed
  std::span<const ExtendedRegister> Registers;
  CountOf Length;  // of the dump
  std::optional<ExtendedEntries> Entries = {};
  std::optional<ExtendedTable> Table = {};
};

constexpr ExtendedRegister kAerRegisters[] = {
    {0x04, 4}, {0x08, 4}, {0x0C, 4}, {0x10, 4}, {0x14, 4}, {0x18, 4}, {0x1C, 4}, {0x20, 4}, {0x24, 4},
    {0x28, 4}, {0x2C, 4}, {0x30, 4}, {0x34, 2}, {0x36, 2}, {0x38, 4}, {0x3C, 4}, {0x40, 4}, {0x44, 4},
};
constexpr ExtendedRegister kVcRegisters[] = {{0x04, 4, 0, 3},  {0x04, 4}, {0x08, 4},
                                             {0x08, 4, 24, 8}, {0x0C, 2}, {0x0E, 2}};
constexpr ExtendedRegister kVcResourceRegisters[] = {{0x00, 4}, {0x00, 4, 24, 8}, {0x04, 4}, {0x0A, 2}};
constexpr ExtendedRegister kSerialNumberRegisters[] = {{0x04, 8}};
constexpr ExtendedRegister kPowerBudgetRegisters[] = {{0x04, 1}, {0x08, 4}, {0x0C, 1, 0, 1}};
constexpr ExtendedRegister kLinkDeclarationRegisters[] = {{0x04, 4}};
constexpr ExtendedRegister kOneWord[] = {{0x00, 4}};
constexpr ExtendedRegister kOneByte[] = {{0x00, 1}};
constexpr ExtendedRegister kInternalLinkRegisters[] = {{0x04, 4}, {0x08, 2}, {0x0A, 2}};
constexpr ExtendedRegister kAssociationRegisters[] = {{0x04, 4}};
constexpr ExtendedRegister kRegisterBlockRegisters[] = {{0x04, 2}, {0x06, 2}, {0x08, 4}, {0x0C, 4}};
constexpr ExtendedRegister kVendorRegisters[] = {{0x04, 4}};
constexpr ExtendedRegister kTwoHalves[] = {{0x04, 2}, {0x06, 2}};
constexpr ExtendedRegister kMulticastRegisters[] = {{0x04, 2}, {0x06, 2}, {0x08, 8}, {0x10, 8},
                                                    {0x18, 8}, {0x20, 8}, {0x28, 8}};
constexpr ExtendedRegister kResizableBarRegisters[] = {{0x00, 4}, {0x04, 4}};
constexpr ExtendedRegister kDpaRegisters[] = {{0x04, 4}, {0x08, 4}, {0x0C, 2}, {0x0E, 2}};
constexpr ExtendedRegister kTwoWords[] = {{0x04, 4}, {0x08, 4}};

constexpr UINTN kEgressVectorBytes = 32;
constexpr UINT16 kEgressControl = 1 << 5;

// clang-format off
constexpr ExtendedCapability kExtendedCapabilities[] = {
    {0x01, u"Advanced Error Reporting", PciText.AdvancedErrorReporting, kAerRegisters,
     [](const ExtendedView&) -> UINTN { return 72; }},
    {0x02, u"Virtual Channel", PciText.VirtualChannel, kVcRegisters,
     [](const ExtendedView& Cap) -> UINTN { return 28 + 12 * Cap.Field(0x04, 4, 0, 3); },
     ExtendedEntries{PciText.VirtualChannelResource, 0x1C, 12, kVcResourceRegisters,
                     [](const ExtendedView& Cap) -> UINTN { return Cap.Field(0x04, 4, 0, 3); }}},
    {0x03, u"Device Serial Number", PciText.SerialNumber, kSerialNumberRegisters,
     [](const ExtendedView&) -> UINTN { return 12; }},
    {0x04, u"Power Budgeting", PciText.PowerBudgeting, kPowerBudgetRegisters,
     [](const ExtendedView&) -> UINTN { return 16; }},
    {0x05, u"Root Complex Link Declaration", PciText.RootComplexLinkDeclaration, kLinkDeclarationRegisters,
     [](const ExtendedView& Cap) -> UINTN { return 12 + 4 * Cap.Field(0x04, 4, 8, 8); },
     ExtendedEntries{PciText.LinkEntry, 0x10, 16, kOneWord,
                     [](const ExtendedView& Cap) -> UINTN { return Cap.Field(0x04, 4, 8, 8); }}},
    {0x06, u"Root Complex Internal Link Control", PciText.RootComplexInternalLink, kInternalLinkRegisters,
     [](const ExtendedView&) -> UINTN { return 12; }},
    {0x07, u"Root Complex Event Collector Endpoint Association", PciText.EventCollectorAssociation,
     kAssociationRegisters, [](const ExtendedView&) -> UINTN { return 8; }},
    {0x08, u"Multi-Function Virtual Channel", PciText.VirtualChannel, kVcRegisters,
     [](const ExtendedView& Cap) -> UINTN { return 28 + 12 * Cap.Field(0x04, 4, 0, 3); },
     ExtendedEntries{PciText.VirtualChannelResource, 0x1C, 12, kVcResourceRegisters,
                     [](const ExtendedView& Cap) -> UINTN { return Cap.Field(0x04, 4, 0, 3); }}},
    {0x0A, u"Root Complex Register Block Header", PciText.RegisterBlockHeader, kRegisterBlockRegisters,
     [](const ExtendedView&) -> UINTN { return 20; }},
    {0x0B, u"Vendor-Specific", PciText.VendorSpecific, kVendorRegisters,
     [](const ExtendedView& Cap) -> UINTN { return Cap.Field(0x04, 4, 20, 12); }},
    {0x0D, u"Access Control Services", PciText.AccessControlServices, kTwoHalves,
     [](const ExtendedView& Cap) -> UINTN { return (Cap.Field(0x04, 2, 0, 16) & kEgressControl) != 0 ? 40 : 8; },
     ExtendedEntries{PciText.EgressControl, 0x08, 1, kOneByte,
                     [](const ExtendedView& Cap) -> UINTN {
                       return (Cap.Field(0x04, 2, 0, 16) & kEgressControl) != 0 ? kEgressVectorBytes : 0;
                     }}},
    {0x0E, u"Alternative Routing-ID Interpretation", PciText.AlternativeRoutingId, kTwoHalves,
     [](const ExtendedView&) -> UINTN { return 8; }},
    {0x12, u"Multicast", PciText.Multicast, kMulticastRegisters, [](const ExtendedView&) -> UINTN { return 48; }},
    {0x15, u"Resizable BAR", 0, {},
     [](const ExtendedView& Cap) -> UINTN { return 8 * Cap.Field(0x08, 4, 5, 3); },
     ExtendedEntries{PciText.ResizableBar, 0x04, 8, kResizableBarRegisters,
                     [](const ExtendedView& Cap) -> UINTN { return Cap.Field(0x08, 4, 5, 3); }}},
    {0x16, u"Dynamic Power Allocation", PciText.DynamicPowerAllocation, kDpaRegisters,
     [](const ExtendedView& Cap) -> UINTN { return 16 + Cap.Field(0x04, 4, 0, 4); },
     ExtendedEntries{PciText.PowerAllocation, 0x10, 1, kOneByte,
                     [](const ExtendedView& Cap) -> UINTN { return Cap.Field(0x04, 4, 0, 4) + 1; }}},
    {0x17, u"TPH Requester", PciText.TphRequester, kTwoWords,
     [](const ExtendedView& Cap) -> UINTN { return 12 + 2 * Cap.Field(0x04, 4, 16, 11); },
     std::nullopt,
     ExtendedTable{0x0C, [](const ExtendedView& Cap) -> UINTN { return 2 * Cap.Field(0x04, 4, 16, 11); }}},
    {0x18, u"Latency Tolerance Reporting", PciText.LatencyToleranceReporting, kTwoHalves,
     [](const ExtendedView&) -> UINTN { return 8; }},
    {0x19, u"Secondary PCI Express", PciText.SecondaryPciExpress, kTwoWords,
     [](const ExtendedView& Cap) -> UINTN { return 12 + 2 * Cap.LinkWidth; },
     std::nullopt,
     ExtendedTable{0x0C, [](const ExtendedView& Cap) -> UINTN { return 2 * Cap.LinkWidth; }}},
};
// clang-format on

constexpr UINT32 kFirstExtended = 0x100, kLastExtended = 0xFFC;
constexpr UINTN kMostValues = 24;

// The values of the registers, or nothing when one passes the end of configuration space.
bool PrintRegisters(const Invocation& Call, EFI_STRING_ID Message, const ExtendedView& Capability,
                    std::span<const ExtendedRegister> Registers, UINT32 Base = 0, std::optional<UINTN> Number = {}) {
  FormatArgument Values[kMostValues];
  UINTN Count = 0;
  if (Number)
    Values[Count++] = *Number;
  for (const ExtendedRegister& Register : Registers) {
    const std::optional<UINT64> Value = Capability.Get(Register, Base);
    if (!Value || Count == std::size(Values))
      return false;
    Values[Count++] = *Value;
  }
  PrintHiiMessageList(Call.HiiHandle(), Message, std::span(Values, Count));
  return true;
}

// What lies past the end of configuration space is left out.
void PrintBytes(const ExtendedView& Capability, UINTN Indent, UINT32 From, UINTN Size) {
  const UINT32 Start = Capability.Offset + From;
  if (Start >= Capability.Space.Bytes.size())
    return;
  PrintHexDump(
      Indent, Start,
      Capability.Space.Bytes.subspan(Start).first(std::min<UINTN>(Size, Capability.Space.Bytes.size() - Start)));
}

void PrintExtendedCapability(const Invocation& Call, const ExtendedView& Capability, UINT16 Id) {
  const ExtendedCapability* const Known = std::ranges::find(kExtendedCapabilities, Id, &ExtendedCapability::Id);
  if (Known == std::end(kExtendedCapabilities)) {
    Print(u"Unknown PCIe extended capability ID (%04xh).  No interpretation available.\r\n", Id);
    return;
  }
  Print(u"\r\n%H%s%N (%03xh):\r\n", Known->Name, Capability.Offset);
  if (Known->Message != 0 && !PrintRegisters(Call, Known->Message, Capability, Known->Registers))
    return;
  if (const auto& Entries = Known->Entries)
    for (UINTN Number = 1; Number <= Entries->Count(Capability); ++Number)
      if (!PrintRegisters(Call, Entries->Message, Capability, Entries->Registers,
                          Entries->First + (Number - 1) * Entries->Stride, Number))
        break;
  if (const auto& Table = Known->Table)
    PrintBytes(Capability, 8, Table->First, Table->Size(Capability));
  PrintBytes(Capability, 4, 0, Known->Length(Capability));
}

// Each step goes further up the space, so the walk ends.
void PrintExtendedCapabilities(const Invocation& Call, const PciSpace& Space, UINT8 LinkWidth,
                               std::optional<UINT64> OnlyId) {
  for (UINT32 Offset = kFirstExtended;;) {
    if (IsBreakRequested())
      return;
    const std::optional<UINT64> Header = Space.Read(Offset, 4);
    if (!Header)
      return;
    const UINT16 Id = BitsOf(*Header, 0, 16);
    const UINT8 Version = BitsOf(*Header, 16, 4);
    const UINT32 Next = BitsOf(*Header, 20, 12);
    if (Id == 0 || Version == 0)
      return;
    if (!OnlyId || *OnlyId == Id)
      PrintExtendedCapability(Call, {Space, Offset, LinkWidth}, Id);
    if (Next < kFirstExtended || Next > kLastExtended || Next <= Offset)
      return;
    Offset = Next;
  }
}

}  // namespace

void PrintPciExpress(const Invocation& Call, const PciSpace& Space, UINT8 Capability,
                     std::optional<UINT64> ExtendedId) {
  PrintCapabilityStructure(Call, Space, Capability);
  const PciSpace Standard{Space.Bytes.first(PciSpace::kStandardSize)};
  const UINT64 LinkCapabilities = Standard.Read(Capability + kLinkCapabilitiesRegister, 4).value_or(0);
  PrintExtendedCapabilities(Call, Space, BitsOf(LinkCapabilities, 4, 6), ExtendedId);
}
