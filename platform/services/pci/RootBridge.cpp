// The root bridge's configuration accesses and its report of what it decodes. Memory and I/O go straight to the
// processor's spaces, as CPU I/O does.
#include "platform/services/pci/RootBridge.h"

#include "lib/base/Debug.h"
#include "lib/base/Protocol.h"

namespace {

// Answers the root bridge protocol on behalf of a derived class that supplies the configuration
// space. The constructor turns the windows into ACPI descriptors and takes the range of buses from
// them; Configuration hands out the former, and AccessConfiguration checks addresses against the
// latter. An accepted address becomes an offset in the segment's space, and the shared Access
// routine reaches LoadConfiguration or StoreConfiguration through two lambdas.
constexpr UINT32 kPciRootBridgeId = EISA_PNP_ID(0x0A03);
constexpr UINT8 kRegisterBits = 8;

EFI_ACPI_ADDRESS_SPACE_DESCRIPTOR DescriptorOf(const PciWindow& Window) {
  constexpr UINT64 kFourGigabytes = 1ULL << 32;
  // The window's last address decides: a memory window that ends at 0xFFFFFFFF is reported as
  // 32-bit, and one that reaches 0x100000000 as 64-bit.
  const bool Wide = Window.Type == ACPI_ADDRESS_SPACE_TYPE_MEM && Window.Last >= kFourGigabytes;
  // Len doesn't count the descriptor's first three bytes, which are its tag and Len itself. Last
  // is inclusive, so buses 0 to 255 give an AddrLen of 256.
  return {.Desc = ACPI_ADDRESS_SPACE_DESCRIPTOR,
          .Len = sizeof(EFI_ACPI_ADDRESS_SPACE_DESCRIPTOR) - 3,
          .ResType = Window.Type,
          .AddrSpaceGranularity = Window.Type == ACPI_ADDRESS_SPACE_TYPE_MEM ? (Wide ? 64U : 32U) : 0U,
          .AddrRangeMin = Window.First,
          .AddrRangeMax = Window.Last,
          .AddrLen = Window.Last - Window.First + 1};
}

}  // namespace

PciRootBridge::PciRootBridge(UINT32 Segment, std::span<const PciWindow> Windows)
    : EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL{.Mem = {kAccessMemory<Transfer::Read>, kAccessMemory<Transfer::Write>},
                                      .Io = {kAccessPorts<Transfer::Read>, kAccessPorts<Transfer::Write>},
                                      .Pci = {Method<&PciRootBridge::AccessConfiguration<Transfer::Read>>,
                                              Method<&PciRootBridge::AccessConfiguration<Transfer::Write>>},
                                      .GetAttributes = Method<&PciRootBridge::GetAttributes>,
                                      .Configuration = Method<&PciRootBridge::Configuration>,
                                      .SegmentNumber = Segment},
      mPath{.Root = {.HID = kPciRootBridgeId, .UID = Segment}} {
  ASSERT(Windows.size() <= kMostWindows);
  UINTN Count = 0;
  // Where ASSERT doesn't stop the program, windows beyond kMostWindows are left out instead of
  // being written past the array.
  for (const PciWindow& Window : Windows.first(std::min(Windows.size(), kMostWindows))) {
    mDescriptors.Ranges[Count++] = DescriptorOf(Window);
    // Without a window of buses both limits stay 0, and with several the last one counts.
    if (Window.Type == ACPI_ADDRESS_SPACE_TYPE_BUS) {
      mFirstBus = static_cast<UINT8>(Window.First);
      mLastBus = static_cast<UINT8>(Window.Last);
    }
  }
  // The end tag must follow the last range in use. With two windows it overlays Ranges[2]; with
  // four it falls on End, since the packed struct has no gap there.
  reinterpret_cast<EFI_ACPI_END_TAG_DESCRIPTOR&>(mDescriptors.Ranges[Count]) = {ACPI_END_TAG_DESCRIPTOR, 0};
}

EFI_STATUS PciRootBridge::Install(EFI_BOOT_SERVICES& Boot) {
  // mHandle is null at first, so this call creates the handle and the next one adds to it.
  TRY(Boot.InstallProtocolInterface(&mHandle, &EFI_DEVICE_PATH_PROTOCOL::Guid, EFI_NATIVE_INTERFACE, &mPath));
  return Boot.InstallProtocolInterface(&mHandle, &EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL::Guid, EFI_NATIVE_INTERFACE,
                                       static_cast<EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL*>(this));
}

// A run stays within one function's space, on a bus that the bridge decodes.
template <Transfer Direction>
EFI_STATUS PciRootBridge::AccessConfiguration(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH Width, UINT64 Address, UINTN Count,
                                              void* Buffer) {
  // From the lowest byte up, the address holds the register, function, device and bus, and its
  // upper half an extended register that replaces the low one unless it is 0. So 0x01020304 is bus
  // 1, device 2, function 3, register 4.
  const UINT32 Extended = Address >> 32;
  const UINT32 Register = Extended != 0 ? Extended : Address & 0xFF;
  const UINT8 Function = Address >> kRegisterBits;
  const UINT8 Device = Address >> 2 * kRegisterBits;
  const UINT8 Bus = Address >> 3 * kRegisterBits;
  if (Device > kPciLastDevice || Function > kPciLastFunction || Register >= kPciFunctionSpace || Bus < mFirstBus ||
      Bus > mLastBus)
    return EFI_INVALID_PARAMETER;

  // The function's last byte is the limit for Access. Four bytes at register 0xFFC still fit,
  // while eight would run into the next function.
  const UINT64 Start = PciSpaceOffset(Bus, Device, Function);
  const auto Load = [this](UINT64 Offset, UINTN Size) { return LoadConfiguration(Offset, Size); };
  const auto Store = [this](UINT64 Offset, UINTN Size, UINT64 Value) { StoreConfiguration(Offset, Size, Value); };
  const EFI_STATUS Status =
      ::Access({Start + kPciFunctionSpace - 1, Load, Store}, Direction, Width, Start + Register, Count, Buffer);
  return Status == EFI_UNSUPPORTED ? EFI_INVALID_PARAMETER : Status;
}

EFI_STATUS PciRootBridge::GetAttributes(UINT64* Supports, UINT64* Attributes) {
  if (Supports == nullptr && Attributes == nullptr)
    return EFI_INVALID_PARAMETER;
  // Either pointer may be null, but not both. The zeros say that no attribute is supported and
  // none is set.
  for (UINT64* Each : {Supports, Attributes})
    if (Each != nullptr)
      *Each = 0;
  return EFI_SUCCESS;
}

// The caller gets a pointer into this object, not a copy, so it must not free it or use it after
// the bridge is gone.
EFI_STATUS PciRootBridge::Configuration(void** Resources) {
  if (Resources == nullptr)
    return EFI_INVALID_PARAMETER;
  *Resources = &mDescriptors;
  return EFI_SUCCESS;
}
