// mm: one value of memory, memory-mapped I/O, I/O ports or PCI configuration space, read or written, once or one
// address after another at a prompt.
#include "shell/commands/debug1/Pci.h"

#include "lib/base/Machine.h"
#include "lib/base/Protocol.h"
#include "lib/base/Strings.h"
#include "shell/commands/debug1/Dumps.h"
#include "shell/library/Prompt.h"
#include "uefi/protocol/CpuIo2.h"

namespace {

// Reads or writes a single aligned value of 1, 2, 4 or 8 bytes in the address space that an option
// picks. CmdMm checks the size, range and alignment first and gathers them in an Access, to which
// BridgeFor then adds a root bridge where one is needed or found. From there each transfer goes
// through Exchange to AccessAddressSpace. A value on the command line is written once; without
// one, a script or -n gets a single read, and otherwise Converse prompts at one address after
// another.
enum class Space : UINT8 { Memory, MappedIo, Io, Pci, PciExpress };
enum class Transfer : UINT8 { Read, Write };

struct SpaceRow {
  const CHAR16* Option;
  Space Kind;
  EFI_STRING_ID Header;
};
// Every Space needs a row here: PrintPlace uses the row it finds without testing that there is
// one.
constexpr SpaceRow kSpaces[] = {
    {u"-mem", Space::Memory, PciText.MemoryHeader},
    {u"-mmio", Space::MappedIo, PciText.MmioHeader},
    {u"-io", Space::Io, PciText.IoHeader},
    {u"-pci", Space::Pci, PciText.PciHeader},
    {u"-pcie", Space::PciExpress, PciText.PcieHeader},
};

// One past the last port, so a transfer may end at this number but not beyond it.
constexpr UINT64 kIoSpaceEnd = kIoPortCount;

// Where a PCI or PCI Express address of mm's own form points.
struct PciLocation {
  UINT64 Segment;
  UINT8 Bus, Device, Function;
  UINT16 Register;

  // ssssbbddffrr
  static PciLocation OfPci(UINT64 Address) {
    // Two digits for the register: 0x000102030410 gives segment 1, bus 2, device 3, function 4 and
    // register 0x10.
    return {Address >> 32 & 0xFFFF, static_cast<UINT8>(Address >> 24), static_cast<UINT8>(Address >> 16),
            static_cast<UINT8>(Address >> 8), static_cast<UINT16>(Address & 0xFF)};
  }
  // ssssbbddfffrrr
  static PciLocation OfPciExpress(UINT64 Address) {
    // The register takes the low 12 bits, which moves all the other fields up by four:
    // 0x0001020304100 gives segment 1, bus 2, device 3, function 4 and register 0x100.
    return {Address >> 36 & 0xFFFF, static_cast<UINT8>(Address >> 28), static_cast<UINT8>(Address >> 20),
            static_cast<UINT8>(Address >> 12), static_cast<UINT16>(Address & 0xFFF)};
  }

  // The segment is left out because it has already done its work in choosing the root bridge.
  UINT64 BridgeAddress() const { return PciRootBridgeAddress(Bus, Device, Function, Register); }
};

// What one transfer needs. Bridge may be null except for the two PCI spaces, where BridgeFor fails
// rather than return none; CpuIo is null when the protocol is absent.
struct Access {
  Space Kind;
  UINT64 Address;
  UINTN Size;
  EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* Bridge;
  EFI_CPU_IO2_PROTOCOL* CpuIo;
};

// The protocols number their widths by the power of two, so sizes 1, 2, 4 and 8 become 0, 1, 2 and
// 3. Size must be one of these, which SizeOf sees to.
UINT32 WidthOf(UINTN Size) { return std::countr_zero(Size); }

PciLocation LocationOf(const Access& At) {
  return At.Kind == Space::Pci ? PciLocation::OfPci(At.Address) : PciLocation::OfPciExpress(At.Address);
}

// The root bridge first, then CPU I/O, then the processor's own access: each that is missing or fails gives way to
// the next.
EFI_STATUS AccessAddressSpace(const Access& At, Transfer Direction, UINT64& Value) {
  const bool Reading = Direction == Transfer::Read;
  const auto Width = static_cast<EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH>(WidthOf(At.Size));
  switch (At.Kind) {
    case Space::Memory:
      // Plain memory is reached by the processor directly, with no protocol asked.
      if (Reading)
        Value = PlatMmioRead(At.Address, At.Size);
      else
        PlatMmioWrite(At.Address, At.Size, Value);
      return EFI_SUCCESS;
    case Space::Pci:
    case Space::PciExpress: {
      // PCI has no fallback, so the bridge's status is the answer; the pointer is not tested
      // because BridgeFor guarantees it.
      const auto& Pci = At.Bridge->Pci;
      return (Reading ? Pci.Read : Pci.Write)(At.Bridge, Width, LocationOf(At).BridgeAddress(), 1, &Value);
    }
    case Space::MappedIo:
    case Space::Io: break;
  }
  const bool Ports = At.Kind == Space::Io;
  if (At.Bridge != nullptr) {
    const auto& Bridged = Ports ? At.Bridge->Io : At.Bridge->Mem;
    // An error is not reported but falls through to the next way of access.
    if (!EFI_ERROR((Reading ? Bridged.Read : Bridged.Write)(At.Bridge, Width, At.Address, 1, &Value)))
      return EFI_SUCCESS;
  }
  if (At.CpuIo != nullptr) {
    const auto& Processor = Ports ? At.CpuIo->Io : At.CpuIo->Mem;
    // Both protocols give their first four widths the same numbers, which makes this cast valid.
    const auto CpuWidth = static_cast<EFI_CPU_IO_PROTOCOL_WIDTH>(Width);
    if (!EFI_ERROR((Reading ? Processor.Read : Processor.Write)(At.CpuIo, CpuWidth, At.Address, 1, &Value)))
      return EFI_SUCCESS;
  }
  // The last resort reports no status, so outside the PCI spaces the function always returns
  // success.
  if (Reading)
    Value = Ports ? PlatIoRead(At.Address, At.Size) : PlatMmioRead(At.Address, At.Size);
  else if (Ports)
    PlatIoWrite(At.Address, At.Size, Value);
  else
    PlatMmioWrite(At.Address, At.Size, Value);
  return EFI_SUCCESS;
}

// Goes through all the rows instead of stopping at the first match, so that -io together with -pci
// is refused; with no option the space is memory.
Result<Space> SpaceOf(const Invocation& Call) {
  std::optional<Space> Chosen;
  for (const SpaceRow& Row : kSpaces) {
    if (!Call.Has(Row.Option))
      continue;
    if (Chosen)
      return Call.TooMany();
    Chosen = Row.Kind;
  }
  return Chosen.value_or(Space::Memory);
}

// Without -w the size is one byte. A size such as 3 is refused here, as WidthOf and the limit
// computed in CmdMm work only for powers of two up to 8.
Result<UINTN> SizeOf(const Invocation& Call, const CHAR16* Given) {
  if (Given == nullptr)
    return 1;
  const Result<UINT64> Size = ParseUint64Text(BoundedView(Given));
  if (!Size || (*Size != 1 && *Size != 2 && *Size != 4 && *Size != 8))
    return Call.Fail(SHELL_INVALID_PARAMETER, Debug1Text.BadValue, Given, u"-w");
  return *Size;
}

// The root bridge that decodes the address, if any does; PCI addresses must have one.
Result<EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL*> BridgeFor(const Invocation& Call, const Access& At) {
  if (At.Kind == Space::Memory)
    return nullptr;
  const bool IsPci = At.Kind == Space::Pci || At.Kind == Space::PciExpress;
  const Result<Vector<EFI_HANDLE>> Handles = LocateHandles(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL::Guid);
  if (!Handles && IsPci)
    return Call.Fail(SHELL_NOT_FOUND, Debug1Text.NoRootBridge);
  if (!Handles)
    return nullptr;
  if (IsPci) {
    const PciLocation Location = LocationOf(At);
    // The segment and bus alone decide the bridge; whether a device answers there is not looked
    // at.
    if (const auto Found = FindRootBridge(*Handles, Location.Segment, Location.Bus))
      return Found->Bridge;
    return Call.Fail(SHELL_INVALID_PARAMETER, PciText.NotPciAddress, At.Address);
  }
  const UINT8 Type = At.Kind == Space::Io ? ACPI_ADDRESS_SPACE_TYPE_IO : ACPI_ADDRESS_SPACE_TYPE_MEM;
  for (const EFI_HANDLE Handle : *Handles)
    if (const Result<RootBridgeResources> Resources = GetRootBridgeResources(Handle))
      if (!Resources->Ranges.empty() && Resources->Decodes(Type, At.Address))
        return Resources->Bridge;
  return nullptr;
}

// Value is the source of a write and the target of a read. Given AccessAddressSpace's fallbacks,
// the failure message can appear only for PCI addresses.
SHELL_STATUS Exchange(const Invocation& Call, const Access& At, Transfer Direction, UINT64& Value) {
  if (EFI_ERROR(AccessAddressSpace(At, Direction, Value)))
    return Call.Fail(SHELL_DEVICE_ERROR, DumpText.MmioFailed);
  return SHELL_SUCCESS;
}

void PrintPlace(const Invocation& Call, const Access& At) {
  Call.Print(std::ranges::find(kSpaces, At.Kind, &SpaceRow::Kind)->Header);
  Call.Print(PciText.AddressColumn, At.Address);
}

void PrintValue(const Invocation& Call, const Access& At, UINT64 Value) {
  // Two digits for each byte, so a 4-byte value is shown with 8.
  Call.Print(PciText.ValueColumn, 2 * At.Size, Value);
}

// An empty answer goes on to the next address, and one beginning with q or . stops after this one.
SHELL_STATUS Converse(const Invocation& Call, Access At, UINT64 Largest) {
  for (bool Ending = false; !Ending;) {
    // CmdMm checked only the first address, and each pass moves on by Size, so the end of the port
    // space is tested again before each read.
    if (At.Kind == Space::Io && At.Address + At.Size > kIoSpaceEnd) {
      Call.Complain(PciText.IoEnded);
      return SHELL_SUCCESS;
    }
    UINT64 Value = 0;
    TRY(Exchange(Call, At, Transfer::Read, Value));
    PrintPlace(Call, At);
    PrintValue(Call, At, Value);
    const Result<Text> Answer = PromptForFreeText(u" > ");
    if (!Answer)
      return SHELL_ABORTED;
    TextView Typed = Answer->View();
    SkipSpaces(Typed);
    Ending = Typed.starts_with(u'q') || Typed.starts_with(u'Q') || Typed.starts_with(u'.');
    if (!Typed.empty() && !Ending) {
      const Result<UINT64> New = ParseUint64Text(Typed, {.AsHex = true, .StopAtBlank = true});
      if (!New || *New > Largest) {
        Call.Complain(PciText.BadInput);
        // The address has not advanced yet, so the same place is read and offered again after a
        // bad entry.
        continue;
      }
      Value = *New;
      TRY(Exchange(Call, At, Transfer::Write, Value));
    }
    At.Address += At.Size;
    Print(u"\r\n");  // the prompt has ended the line; a blank one parts the addresses
  }
  return SHELL_SUCCESS;
}

}  // namespace

SHELL_STATUS CmdMm(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  static constexpr OptionSpec kOptions[] = {{u"-mmio"},           {u"-mem"}, {u"-io"}, {u"-pci"}, {u"-pcie"}, {u"-n"},
                                            {u"-w", OPTION_VALUE}};
  const Invocation Call(Debug1, u"mm", kOptions, {.Least = 1, .Most = 2});
  if (!Call)
    return Call.Status();
  const CHAR16* const SizeText = TRY(Call.CheckedValue(u"-w"));
  const Space Kind = TRY(SpaceOf(Call));
  const bool InScript = gShell->BatchIsActive();
  // A script has nobody to answer the prompt, so it reads once as if -n were given.
  const bool Interactive = !InScript && !Call.Has(u"-n");
  const UINTN Size = TRY(SizeOf(Call, SizeText));
  // The greatest value that fits the size: for 1 byte the shift is 7 * 8 = 56 bits, which leaves
  // 0xFF, and for 8 bytes it is 0.
  const UINT64 Largest = MAX_UINT64 >> (sizeof(UINT64) - Size) * 8;

  const UINT64 Address = TRY(Call.Number(Call[1], kHexadecimal));
  // Subtracting instead of adding the size keeps the test from overflowing, and the first half
  // ensures that the difference is not negative.
  if (Kind == Space::Io && (Address > kIoSpaceEnd || Size > kIoSpaceEnd - Address))
    return Call.Fail(SHELL_INVALID_PARAMETER, PciText.IoOutOfRange);
  if (Address % Size != 0)
    return Call.Fail(SHELL_INVALID_PARAMETER, PciText.NotAligned, Address);

  // Bridge starts out null because BridgeFor needs the kind and address of this same Access to
  // find it.
  Access At{Kind, Address, Size, nullptr, LocateProtocol<EFI_CPU_IO2_PROTOCOL>().value_or(nullptr)};
  At.Bridge = TRY(BridgeFor(Call, At));

  if (Call[2] != nullptr) {
    const Result<UINT64> Value = ParseUint64Text(BoundedView(Call[2]), kHexadecimal);
    if (!Value || *Value > Largest)
      return Call.InvalidArgument(Call[2]);
    UINT64 Written = *Value;
    return Exchange(Call, At, Transfer::Write, Written);
  }
  if (Interactive)
    return Converse(Call, At, Largest);

  // Starts at zero because a protocol fills only Size bytes, and the rest would otherwise be
  // printed as part of the value.
  UINT64 Value = 0;
  TRY(Exchange(Call, At, Transfer::Read, Value));
  // A script gets the bare value, without the space and address before it.
  if (!InScript)
    PrintPlace(Call, At);
  PrintValue(Call, At, Value);
  Print(u"\r\n");
  return SHELL_SUCCESS;
}
