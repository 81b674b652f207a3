// The names of the PCI class codes: base classes, their sub-classes, and their programming interfaces.
#include "shell/commands/debug1/Pci.h"

namespace {

// Each table ends with a row without a name.
struct PciClassRow {
  UINT8 Code;
  const CHAR16* Name;
  const PciClassRow* Next;
};

constexpr PciClassRow kNoInterface[] = {
    {0x00, u""},
    {},
};

// clang-format off
constexpr PciClassRow kPre20DeviceSubclasses[] = {
    {0x00, u"All devices other than VGA", kNoInterface},
    {0x01, u"VGA-compatible devices", kNoInterface},
    {},
};

constexpr PciClassRow kMassStorageControllerSCSIInterfaces[] = {
    {0x00, u"SCSI controller"},
    {0x11, u"SCSI storage device SOP using PQI"},
    {0x12, u"SCSI controller SOP using PQI"},
    {0x13, u"SCSI storage device and controller SOP using PQI"},
    {0x21, u"SCSI storage device SOP using NVMe"},
    {},
};

constexpr PciClassRow kMassStorageControllerIDEControllerInterfaces[] = {
    {0x00, u""},
    {0x01, u"OM-primary"},
    {0x02, u"PI-primary"},
    {0x03, u"OM/PI-primary"},
    {0x04, u"OM-secondary"},
    {0x05, u"OM-primary, OM-secondary"},
    {0x06, u"PI-primary, OM-secondary"},
    {0x07, u"OM/PI-primary, OM-secondary"},
    {0x08, u"OM-secondary"},
    {0x09, u"OM-primary, PI-secondary"},
    {0x0A, u"PI-primary, PI-secondary"},
    {0x0B, u"OM/PI-primary, PI-secondary"},
    {0x0C, u"OM-secondary"},
    {0x0D, u"OM-primary, OM/PI-secondary"},
    {0x0E, u"PI-primary, OM/PI-secondary"},
    {0x0F, u"OM/PI-primary, OM/PI-secondary"},
    {0x80, u"Master"},
    {0x81, u"Master, OM-primary"},
    {0x82, u"Master, PI-primary"},
    {0x83, u"Master, OM/PI-primary"},
    {0x84, u"Master, OM-secondary"},
    {0x85, u"Master, OM-primary, OM-secondary"},
    {0x86, u"Master, PI-primary, OM-secondary"},
    {0x87, u"Master, OM/PI-primary, OM-secondary"},
    {0x88, u"Master, OM-secondary"},
    {0x89, u"Master, OM-primary, PI-secondary"},
    {0x8A, u"Master, PI-primary, PI-secondary"},
    {0x8B, u"Master, OM/PI-primary, PI-secondary"},
    {0x8C, u"Master, OM-secondary"},
    {0x8D, u"Master, OM-primary, OM/PI-secondary"},
    {0x8E, u"Master, PI-primary, OM/PI-secondary"},
    {0x8F, u"Master, OM/PI-primary, OM/PI-secondary"},
    {},
};

constexpr PciClassRow kMassStorageControllerATAControllerWithADMAInterfaceInterfaces[] = {
    {0x20, u"Single stepping"},
    {0x30, u"Continuous operation"},
    {},
};

constexpr PciClassRow kMassStorageControllerSerialATAControllerInterfaces[] = {
    {0x00, u""},
    {0x01, u"AHCI"},
    {0x02, u"Serial Storage Bus"},
    {},
};

constexpr PciClassRow kMassStorageControllerSerialAttachedSCSISASControllerInterfaces[] = {
    {0x00, u""},
    {0x01, u"Obsolete"},
    {},
};

constexpr PciClassRow kMassStorageControllerNonVolatileMemorySubsystemInterfaces[] = {
    {0x00, u""},
    {0x01, u"NVMHCI"},
    {0x02, u"NVM Express"},
    {},
};

constexpr PciClassRow kMassStorageControllerUniversalFlashStorageUFSControllerInterfaces[] = {
    {0x00, u""},
    {0x01, u"UFSHCI"},
    {},
};

constexpr PciClassRow kMassStorageControllerSubclasses[] = {
    {0x00, u"SCSI", kMassStorageControllerSCSIInterfaces},
    {0x01, u"IDE controller", kMassStorageControllerIDEControllerInterfaces},
    {0x02, u"Floppy disk controller", kNoInterface},
    {0x03, u"IPI controller", kNoInterface},
    {0x04, u"RAID controller", kNoInterface},
    {0x05, u"ATA controller with ADMA interface", kMassStorageControllerATAControllerWithADMAInterfaceInterfaces},
    {0x06, u"Serial ATA controller", kMassStorageControllerSerialATAControllerInterfaces},
    {0x07, u"Serial Attached SCSI (SAS) controller ", kMassStorageControllerSerialAttachedSCSISASControllerInterfaces},
    {0x08, u"Non-volatile memory subsystem", kMassStorageControllerNonVolatileMemorySubsystemInterfaces},
    {0x09, u"Universal Flash Storage (UFS) controller ", kMassStorageControllerUniversalFlashStorageUFSControllerInterfaces},
    {0x80, u"Other mass storage controller", kNoInterface},
    {},
};

constexpr PciClassRow kNetworkControllerSubclasses[] = {
    {0x00, u"Ethernet controller", kNoInterface},
    {0x01, u"Token ring controller", kNoInterface},
    {0x02, u"FDDI controller", kNoInterface},
    {0x03, u"ATM controller", kNoInterface},
    {0x04, u"ISDN controller", kNoInterface},
    {0x05, u"WorldFip controller", kNoInterface},
    {0x06, u"PICMG 2.14 Multi Computing", kNoInterface},
    {0x07, u"InfiniBand controller", kNoInterface},
    {0x80, u"Other network controller", kNoInterface},
    {},
};

constexpr PciClassRow kDisplayControllerVGA8514ControllerInterfaces[] = {
    {0x00, u"VGA compatible"},
    {0x01, u"8514 compatible"},
    {},
};

constexpr PciClassRow kDisplayControllerSubclasses[] = {
    {0x00, u"VGA/8514 controller", kDisplayControllerVGA8514ControllerInterfaces},
    {0x01, u"XGA controller", kNoInterface},
    {0x02, u"3D controller", kNoInterface},
    {0x80, u"Other display controller", kNoInterface},
    {},
};

constexpr PciClassRow kMultimediaDeviceSubclasses[] = {
    {0x00, u"Video device", kNoInterface},
    {0x01, u"Audio device", kNoInterface},
    {0x02, u"Computer Telephony device", kNoInterface},
    {0x03, u"Mixed mode device", kNoInterface},
    {0x80, u"Other multimedia device", kNoInterface},
    {},
};

constexpr PciClassRow kMemoryControllerSubclasses[] = {
    {0x00, u"RAM memory controller", kNoInterface},
    {0x01, u"Flash memory controller", kNoInterface},
    {0x80, u"Other memory controller", kNoInterface},
    {},
};

constexpr PciClassRow kBridgeDevicePCIPCIBridgeInterfaces[] = {
    {0x00, u""},
    {0x01, u"Subtractive decode"},
    {},
};

constexpr PciClassRow kBridgeDeviceSemiTransparentPCIToPCIBridgeInterfaces[] = {
    {0x40, u"Primary PCI bus side facing the system host processor"},
    {0x80, u"Secondary PCI bus side facing the system host processor"},
    {},
};

constexpr PciClassRow kBridgeDeviceAdvancedSwitchingToPCIHostBridgeInterfaces[] = {
    {0x00, u"Custom"},
    {0x01, u"ASI-SIG Defined Portal"},
    {},
};

constexpr PciClassRow kBridgeDeviceSubclasses[] = {
    {0x00, u"Host/PCI bridge", kNoInterface},
    {0x01, u"PCI/ISA bridge", kNoInterface},
    {0x02, u"PCI/EISA bridge", kNoInterface},
    {0x03, u"PCI/Micro Channel bridge", kNoInterface},
    {0x04, u"PCI/PCI bridge", kBridgeDevicePCIPCIBridgeInterfaces},
    {0x05, u"PCI/PCMCIA bridge", kNoInterface},
    {0x06, u"NuBus bridge", kNoInterface},
    {0x07, u"CardBus bridge", kNoInterface},
    {0x08, u"RACEway bridge", kNoInterface},
    {0x09, u"Semi-transparent PCI-to-PCI bridge", kBridgeDeviceSemiTransparentPCIToPCIBridgeInterfaces},
    {0x0A, u"InfiniBand-to-PCI host bridge", kNoInterface},
    {0x0B, u"Advanced Switching to PCI host bridge", kBridgeDeviceAdvancedSwitchingToPCIHostBridgeInterfaces},
    {0x80, u"Other bridge type", kNoInterface},
    {},
};

constexpr PciClassRow kSimpleCommunicationsControllersSerialControllerInterfaces[] = {
    {0x00, u"Generic XT-compatible"},
    {0x01, u"16450-compatible"},
    {0x02, u"16550-compatible"},
    {0x03, u"16650-compatible"},
    {0x04, u"16750-compatible"},
    {0x05, u"16850-compatible"},
    {0x06, u"16950-compatible"},
    {},
};

constexpr PciClassRow kSimpleCommunicationsControllersParallelPortInterfaces[] = {
    {0x00, u""},
    {0x01, u"Bi-directional"},
    {0x02, u"ECP 1.X-compliant"},
    {0x03, u"IEEE 1284"},
    {0xFE, u"IEEE 1284 target (not a controller)"},
    {},
};

constexpr PciClassRow kSimpleCommunicationsControllersModemInterfaces[] = {
    {0x00, u"Generic"},
    {0x01, u"Hayes-compatible 16450"},
    {0x02, u"Hayes-compatible 16550"},
    {0x03, u"Hayes-compatible 16650"},
    {0x04, u"Hayes-compatible 16750"},
    {},
};

constexpr PciClassRow kSimpleCommunicationsControllersSubclasses[] = {
    {0x00, u"Serial controller", kSimpleCommunicationsControllersSerialControllerInterfaces},
    {0x01, u"Parallel port", kSimpleCommunicationsControllersParallelPortInterfaces},
    {0x02, u"Multiport serial controller", kNoInterface},
    {0x03, u"Modem", kSimpleCommunicationsControllersModemInterfaces},
    {0x04, u"GPIB (IEEE 488.1/2) controller", kNoInterface},
    {0x05, u"Smart Card", kNoInterface},
    {0x80, u"Other communication device", kNoInterface},
    {},
};

constexpr PciClassRow kBaseSystemPeripheralsPICInterfaces[] = {
    {0x00, u"Generic 8259"},
    {0x01, u"ISA"},
    {0x02, u"EISA"},
    {0x10, u"IO APIC"},
    {0x20, u"IO(x) APIC interrupt controller"},
    {},
};

constexpr PciClassRow kBaseSystemPeripheralsDMAControllerInterfaces[] = {
    {0x00, u"Generic 8237"},
    {0x01, u"ISA"},
    {0x02, u"EISA"},
    {},
};

constexpr PciClassRow kBaseSystemPeripheralsSystemTimerInterfaces[] = {
    {0x00, u"Generic 8254"},
    {0x01, u"ISA"},
    {0x02, u"EISA"},
    {},
};

constexpr PciClassRow kBaseSystemPeripheralsRTCControllerInterfaces[] = {
    {0x00, u"Generic"},
    {0x01, u"ISA"},
    {0x02, u"EISA"},
    {},
};

constexpr PciClassRow kBaseSystemPeripheralsSubclasses[] = {
    {0x00, u"PIC", kBaseSystemPeripheralsPICInterfaces},
    {0x01, u"DMA controller", kBaseSystemPeripheralsDMAControllerInterfaces},
    {0x02, u"System timer", kBaseSystemPeripheralsSystemTimerInterfaces},
    {0x03, u"RTC controller", kBaseSystemPeripheralsRTCControllerInterfaces},
    {0x04, u"Generic PCI Hot-Plug controller", kNoInterface},
    {0x05, u"SD Host controller", kNoInterface},
    {0x06, u"IOMMU", kNoInterface},
    {0x07, u"Root Complex Event Collector", kNoInterface},
    {0x80, u"Other system peripheral", kNoInterface},
    {},
};

constexpr PciClassRow kInputDevicesGameportControllerInterfaces[] = {
    {0x00, u"Generic"},
    {0x10, u""},
    {},
};

constexpr PciClassRow kInputDevicesSubclasses[] = {
    {0x00, u"Keyboard controller", kNoInterface},
    {0x01, u"Digitizer (pen)", kNoInterface},
    {0x02, u"Mouse controller", kNoInterface},
    {0x03, u"Scanner controller", kNoInterface},
    {0x04, u"Gameport controller", kInputDevicesGameportControllerInterfaces},
    {0x80, u"Other input controller", kNoInterface},
    {},
};

constexpr PciClassRow kDockingStationsSubclasses[] = {
    {0x00, u"Generic docking station", kNoInterface},
    {0x80, u"Other type of docking station", kNoInterface},
    {},
};

constexpr PciClassRow kProcessorsSubclasses[] = {
    {0x00, u"386", kNoInterface},
    {0x01, u"486", kNoInterface},
    {0x02, u"Pentium", kNoInterface},
    {0x10, u"Alpha", kNoInterface},
    {0x20, u"PowerPC", kNoInterface},
    {0x30, u"MIPS", kNoInterface},
    {0x40, u"Co-processor", kNoInterface},
    {0x80, u"Other processor", kNoInterface},
    {},
};

constexpr PciClassRow kSerialBusControllersIEEE1394Interfaces[] = {
    {0x00, u""},
    {0x10, u"Using 1394 OpenHCI spec"},
    {},
};

constexpr PciClassRow kSerialBusControllersUSBInterfaces[] = {
    {0x00, u"UHCI"},
    {0x10, u"OHCI"},
    {0x20, u"EHCI"},
    {0x30, u"xHCI"},
    {0x80, u"No specific programming interface"},
    {0xFE, u"(Not Host Controller)"},
    {},
};

constexpr PciClassRow kSerialBusControllersIPMIInterfaces[] = {
    {0x00, u"SMIC"},
    {0x01, u"Keyboard Controller Style"},
    {0x02, u"Block Transfer"},
    {},
};

constexpr PciClassRow kSerialBusControllersSubclasses[] = {
    {0x00, u"IEEE 1394", kSerialBusControllersIEEE1394Interfaces},
    {0x01, u"ACCESS.bus", kNoInterface},
    {0x02, u"SSA", kNoInterface},
    {0x03, u"USB", kSerialBusControllersUSBInterfaces},
    {0x04, u"Fibre Channel", kNoInterface},
    {0x05, u"System Management Bus", kNoInterface},
    {0x06, u"InfiniBand", kNoInterface},
    {0x07, u"IPMI", kSerialBusControllersIPMIInterfaces},
    {0x08, u"SERCOS Interface Standard (IEC 61491)", kNoInterface},
    {0x09, u"CANbus", kNoInterface},
    {0x80, u"Other bus type", kNoInterface},
    {},
};

constexpr PciClassRow kWirelessControllersSub01Interfaces[] = {
    {0x00, u"Consumer IR controller"},
    {0x10, u"UWB Radio controller"},
    {},
};

constexpr PciClassRow kWirelessControllersSubclasses[] = {
    {0x00, u"iRDA compatible controller", kNoInterface},
    {0x01, u"", kWirelessControllersSub01Interfaces},
    {0x10, u"RF controller", kNoInterface},
    {0x11, u"Bluetooth", kNoInterface},
    {0x12, u"Broadband", kNoInterface},
    {0x20, u"Ethernet (802.11a - 5 GHz)", kNoInterface},
    {0x21, u"Ethernet (802.11b - 2.4 GHz)", kNoInterface},
    {0x80, u"Other type of wireless controller", kNoInterface},
    {},
};

constexpr PciClassRow kIntelligentIOControllersI2OArchitectureInterfaces[] = {
    {0x00, u"Message FIFO at offset 40h"},
    {0x01, u""},
    {},
};

constexpr PciClassRow kIntelligentIOControllersSubclasses[] = {
    {0x00, u"I2O Architecture", kIntelligentIOControllersI2OArchitectureInterfaces},
    {},
};

constexpr PciClassRow kSatelliteCommunicationsControllersSubclasses[] = {
    {0x01, u"TV", kNoInterface},
    {0x02, u"Audio", kNoInterface},
    {0x03, u"Voice", kNoInterface},
    {0x04, u"Data", kNoInterface},
    {0x80, u"Other satellite communication controller", kNoInterface},
    {},
};

constexpr PciClassRow kEncryptionDecryptionControllersSubclasses[] = {
    {0x00, u"Network & computing Encrypt/Decrypt", kNoInterface},
    {0x01, u"Entertainment Encrypt/Decrypt", kNoInterface},
    {0x80, u"Other Encrypt/Decrypt", kNoInterface},
    {},
};

constexpr PciClassRow kDataAcquisitionSignalProcessingControllersSubclasses[] = {
    {0x00, u"DPIO modules", kNoInterface},
    {0x01, u"Performance Counters", kNoInterface},
    {0x10, u"Communications synchronization plus time and frequency test/measurement ", kNoInterface},
    {0x20, u"Management card", kNoInterface},
    {0x80, u"Other DAQ & SP controllers", kNoInterface},
    {},
};

constexpr PciClassRow kProcessingAcceleratorsSubclasses[] = {
    {0x00, u"Processing Accelerator", kNoInterface},
    {},
};

constexpr PciClassRow kNonEssentialInstrumentationSubclasses[] = {
    {0x00, u"Non-Essential Instrumentation Function", kNoInterface},
    {},
};

constexpr PciClassRow kDeviceDoesNotFitInAnyDefinedClassesSubclasses[] = {
    {0x00, u"", kNoInterface},
    {},
};

constexpr PciClassRow kBaseClasses[] = {
    {0x00, u"Pre 2.0 device", kPre20DeviceSubclasses},
    {0x01, u"Mass Storage Controller", kMassStorageControllerSubclasses},
    {0x02, u"Network Controller", kNetworkControllerSubclasses},
    {0x03, u"Display Controller", kDisplayControllerSubclasses},
    {0x04, u"Multimedia Device", kMultimediaDeviceSubclasses},
    {0x05, u"Memory Controller", kMemoryControllerSubclasses},
    {0x06, u"Bridge Device", kBridgeDeviceSubclasses},
    {0x07, u"Simple Communications Controllers", kSimpleCommunicationsControllersSubclasses},
    {0x08, u"Base System Peripherals", kBaseSystemPeripheralsSubclasses},
    {0x09, u"Input Devices", kInputDevicesSubclasses},
    {0x0A, u"Docking Stations", kDockingStationsSubclasses},
    {0x0B, u"Processors", kProcessorsSubclasses},
    {0x0C, u"Serial Bus Controllers", kSerialBusControllersSubclasses},
    {0x0D, u"Wireless Controllers", kWirelessControllersSubclasses},
    {0x0E, u"Intelligent IO Controllers", kIntelligentIOControllersSubclasses},
    {0x0F, u"Satellite Communications Controllers", kSatelliteCommunicationsControllersSubclasses},
    {0x10, u"Encryption/Decryption Controllers", kEncryptionDecryptionControllersSubclasses},
    {0x11, u"Data Acquisition & Signal Processing Controllers", kDataAcquisitionSignalProcessingControllersSubclasses},
    {0x12, u"Processing Accelerators", kProcessingAcceleratorsSubclasses},
    {0x13, u"Non-Essential Instrumentation", kNonEssentialInstrumentationSubclasses},
    {0xFF, u"Device does not fit in any defined classes", kDeviceDoesNotFitInAnyDefinedClassesSubclasses},
    {},
};
// clang-format on

const PciClassRow* Find(const PciClassRow* Table, UINT8 Code) {
  for (; Table != nullptr && Table->Name != nullptr; ++Table)
    if (Table->Code == Code)
      return Table;
  return nullptr;
}

}  // namespace

PciClassNames LookupPciClassNames(UINT32 ClassCode) {
  static constexpr const CHAR16* kUndefined = u"UNDEFINED";
  PciClassNames Names{kUndefined, kUndefined, kUndefined};
  const PciClassRow* const Base = Find(kBaseClasses, ClassCode >> 16);
  if (Base == nullptr)
    return Names;
  Names.Base = Base->Name;
  const PciClassRow* const Sub = Find(Base->Next, ClassCode >> 8);
  if (Sub == nullptr)
    return Names;
  Names.Sub = Sub->Name;
  if (const PciClassRow* const Interface = Find(Sub->Next, ClassCode))
    Names.Interface = Interface->Name;
  return Names;
}
