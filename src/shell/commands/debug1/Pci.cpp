// pci: every function behind every root bridge, or one function's configuration space with what its header says.
#include "shell/commands/debug1/Pci.h"

#include "lib/base/Protocol.h"

namespace {

// Finds PCI functions through the root bridges and shows them. CmdPci collects the bridge handles
// and then takes one of two paths: ListAll probes every bus, device and function in the ranges the
// bridges report, while ShowFunction reads one function's space into a buffer, dumps it and, with
// -i, explains it. Both read the hardware through ReadConfiguration and learn a bridge's buses
// from GetRootBridgeResources. The functions after the unnamed namespace are shared: mm uses them
// to choose its bridge.
constexpr UINT64 kLastBus = 0xFF;
constexpr UINT64 kLastDevice = 0x1F;
constexpr UINT64 kLastFunction = 0x07;
// A read from a function that does not exist comes back as all ones, and no real vendor has this
// number.
constexpr UINT16 kNoVendor = 0xFFFF;
// Bounds the walk in GetRootBridgeResources over a list whose length only its own end mark tells.
constexpr UINTN kMostDescriptors = 64;

// Offsets of the common header.
constexpr UINT32 kVendorId = 0x00, kDeviceId = 0x02, kCommand = 0x04, kStatus = 0x06, kRevision = 0x08,
                 kClassCode = 0x09, kCacheLineSize = 0x0C, kLatencyTimer = 0x0D, kHeaderType = 0x0E, kBist = 0x0F;
// The header ends before 0x40, so no capability can lie lower.
constexpr UINT32 kFirstIdentified = 0x40, kExtendedRegisters = 0x100;
// The header type holds two things: 0x81 means a multi-function device (bit 7) with header layout
// 1 (the lower seven bits).
constexpr UINT8 kMultiFunction = 0x80, kHeaderLayout = 0x7F, kBistCapable = 0x80, kBistCode = 0x0F;
constexpr UINT8 kCapabilityList = 0x34, kCardBusCapabilityList = 0x14;
constexpr UINT16 kHasCapabilityList = 1 << 4;
constexpr UINT8 kPciExpressCapability = 0x10;

struct Location {
  UINT64 Segment, Bus, Device, Function;
};

// The address carries no segment, so the bridge must already be the one for At.Segment. The
// listing ignores the status and relies on the values it set beforehand.
EFI_STATUS ReadConfiguration(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL& Bridge, const Location& At, UINT32 Register,
                             EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH Width, UINTN Count, void* Into) {
  const UINT64 Address = PciRootBridgeAddress(At.Bus, At.Device, At.Function, Register);
  return Bridge.Pci.Read(&Bridge, Width, Address, Count, Into);
}

// --- The listing

struct BusRange {
  UINT64 First, Last;
};

// The bus ranges of a root bridge, each cut to the buses that there are.
Vector<BusRange> BusRangesOf(const RootBridgeResources& Resources) {
  Vector<BusRange> Ranges;
  if (Resources.Ranges.empty())
    (void)Ranges.Append({0, kLastBus});
  for (const EFI_ACPI_ADDRESS_SPACE_DESCRIPTOR& Range : Resources.Ranges)
    if (Range.ResType == ACPI_ADDRESS_SPACE_TYPE_BUS && Range.AddrRangeMin <= kLastBus)
      (void)Ranges.Append({Range.AddrRangeMin, std::min<UINT64>(Range.AddrRangeMax, kLastBus)});
  return Ranges;
}

void ListFunction(const Invocation& Call, EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL& Bridge, const Location& At, bool& Titled) {
  UINT8 Header[16] = {};
  // Four 32-bit reads fetch the first 16 bytes, which hold all that a line of the listing shows.
  ReadConfiguration(Bridge, At, 0, EfiPciWidthUint32, sizeof Header / sizeof(UINT32), Header);
  // The flag is shared by all bridges through ListAll, so the title comes once, before the first
  // function found, and not at all if there is none.
  if (!std::exchange(Titled, true))
    Call.Print(PciText.ListTitle);
  // The class code is three bytes with the base class highest: base 1 and subclass 6 give
  // 0x010600. The interface byte stays zero here, as only the two names are printed.
  const PciClassNames Names = LookupPciClassNames(Header[kClassCode + 2] << 16 | Header[kClassCode + 1] << 8);
  Call.Print(PciText.ListPlace, At.Segment, At.Bus, At.Device, At.Function);
  Print(u"%s - %s", Names.Base, Names.Sub);
  Call.Print(PciText.ListIds, Header[kVendorId] | Header[kVendorId + 1] << 8,
             Header[kDeviceId] | Header[kDeviceId + 1] << 8, Header[kClassCode]);
}

// A device without function 0 is not there, and one that is not multi-function has only function 0.
SHELL_STATUS ListBridge(const Invocation& Call, const RootBridgeResources& Resources, bool& Titled) {
  EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL& Bridge = *Resources.Bridge;
  for (const BusRange& Range : BusRangesOf(Resources)) {
    for (UINT64 Bus = Range.First; Bus <= Range.Last; ++Bus) {
      for (UINT64 Device = 0; Device <= kLastDevice; ++Device) {
        for (UINT64 Function = 0; Function <= kLastFunction; ++Function) {
          // Asked for each function, so that a break takes effect quickly even in a search of 256
          // buses.
          if (IsBreakRequested())
            return SHELL_ABORTED;
          const Location At{Bridge.SegmentNumber, Bus, Device, Function};
          // Set beforehand so that a read which fails and leaves it untouched counts as an absent
          // function.
          UINT16 Vendor = kNoVendor;
          ReadConfiguration(Bridge, At, kVendorId, EfiPciWidthUint16, 1, &Vendor);
          // Leaves the device at once, which saves seven probes in each empty slot. A gap at a
          // later function is only skipped, because function numbers need not follow on from each
          // other.
          if (Vendor == kNoVendor && Function == 0)
            break;
          if (Vendor == kNoVendor)
            continue;
          ListFunction(Call, Bridge, At, Titled);
          UINT8 HeaderType = 0;
          ReadConfiguration(Bridge, At, kHeaderType, EfiPciWidthUint8, 1, &HeaderType);
          // Only function 0 decides this. Going on regardless could list a single-function device
          // several times, as such a device may answer for the other numbers too.
          if (Function == 0 && (HeaderType & kMultiFunction) == 0)
            break;
        }
      }
    }
  }
  return SHELL_SUCCESS;
}

SHELL_STATUS ListAll(const Invocation& Call, std::span<const EFI_HANDLE> Bridges) {
  bool Titled = false;
  for (const EFI_HANDLE Handle : Bridges) {
    const Result<RootBridgeResources> Resources = GetRootBridgeResources(Handle);
    // One bridge that cannot report its resources ends the whole listing, whereas FindRootBridge
    // passes over such a bridge.
    if (!Resources)
      return Call.Fail(SHELL_NOT_FOUND, PciText.BridgeFailed);
    TRY(ListBridge(Call, *Resources, Titled));
  }
  return SHELL_SUCCESS;
}

// --- One function

// The command register's bits 0 to 9, in order.
constexpr EFI_STRING_ID kCommandBits[] = {
    PciText.CommandIoSpace,        PciText.CommandMemorySpace,     PciText.CommandBusMaster,
    PciText.CommandSpecialCycles,  PciText.CommandWriteInvalidate, PciText.CommandPaletteSnoop,
    PciText.CommandParityResponse, PciText.CommandStepping,        PciText.CommandSerr,
    PciText.CommandFastBackToBack,
};

struct StatusBit {
  UINT8 Bit;
  EFI_STRING_ID Message;
};
// The DEVSEL timing is a field of two bits, 9 and 10, which is why the table below has no row for
// bit 10.
constexpr UINT8 kDevselBit = 9;
constexpr StatusBit kStatusBits[] = {
    {4, PciText.StatusCapabilities},   {5, PciText.Status66Mhz},           {7, PciText.StatusFastBackToBack},
    {8, PciText.StatusParityError},    {kDevselBit, PciText.DevselTiming}, {11, PciText.SignaledTargetAbort},
    {12, PciText.ReceivedTargetAbort}, {13, PciText.ReceivedMasterAbort},  {14, PciText.SignaledSystemError},
    {15, PciText.DetectedParityError},
};
// Indexed by the two-bit timing field, so there must be four entries.
constexpr EFI_STRING_ID kDevselTimings[] = {PciText.DevselFast, PciText.DevselMedium, PciText.DevselSlow,
                                            PciText.DevselReserved};
// Indexed by the layout number; InterpretHeader shows anything past the end as reserved.
constexpr EFI_STRING_ID kHeaderLayouts[] = {PciText.PciDevice, PciText.PciBridge, PciText.CardBusBridge};

void InterpretHeader(const Invocation& Call, const PciSpace& Space) {
  // Offsets are not checked. All those used lie in the first 64 bytes, which ReadSpace has always
  // filled when it succeeds.
  const auto Byte = [&](UINT32 Offset) { return Space.Bytes[Offset]; };
  // Configuration space is little-endian: the bytes 0x34, 0x12 make 0x1234.
  const auto Word = [&](UINT32 Offset) { return static_cast<UINT16>(Byte(Offset) | Byte(Offset + 1) << 8); };

  Call.Print(PciText.VendorAndDevice, kVendorId, Word(kVendorId), kDeviceId, Word(kDeviceId));
  const UINT16 Command = Word(kCommand);
  Call.Print(PciText.Command, kCommand, Command);
  for (UINTN Bit = 0; Bit < std::size(kCommandBits); ++Bit)
    Call.Print(kCommandBits[Bit], Command >> Bit & 1);

  const UINT16 Status = Word(kStatus);
  Call.Print(PciText.Status, kStatus, Status);
  for (const auto& [Bit, Message] : kStatusBits) {
    Call.Print(Message, Status >> Bit & 1);
    // A status of 0x0200 shifted by 9 and masked with 3 gives 1, the medium timing.
    if (Bit == kDevselBit)
      Call.Print(kDevselTimings[Status >> kDevselBit & 3]);
  }

  Print(u"\r\n");
  Call.Print(PciText.Revision, kRevision, Byte(kRevision));
  Call.Print(PciText.Bist, kBist);
  // The completion code means something only if the function says that it can test itself.
  if ((Byte(kBist) & kBistCapable) != 0)
    Call.Print(PciText.BistCapable, Byte(kBist) & kBistCode);
  else
    Call.Print(PciText.BistIncapable);
  Call.Print(PciText.CacheLineSize, kCacheLineSize, Byte(kCacheLineSize));
  Call.Print(PciText.LatencyTimer, kLatencyTimer, Byte(kLatencyTimer));
  const UINT8 HeaderType = Byte(kHeaderType);
  Call.Print(PciText.HeaderType, kHeaderType, HeaderType);
  Call.Print((HeaderType & kMultiFunction) != 0 ? PciText.MultiFunction : PciText.SingleFunction);
  const UINT8 Layout = HeaderType & kHeaderLayout;
  Call.Print(Layout < std::size(kHeaderLayouts) ? kHeaderLayouts[Layout] : PciText.ReservedHeader);
  // All three class bytes are given this time, because the interface is named here as well.
  const PciClassNames Names =
      LookupPciClassNames(Byte(kClassCode + 2) << 16 | Byte(kClassCode + 1) << 8 | Byte(kClassCode));
  Call.Print(PciText.Class);
  Print(u"%s - %s - %s\r\n", Names.Base, Names.Sub, Names.Interface);
}

// The standard space a byte at a time, then the extended space, which only PCI Express functions have.
Result<UINTN> ReadSpace(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL& Bridge, const Location& At, std::span<UINT8> Bytes) {
  for (UINT32 Offset = 0; Offset < PciSpace::kStandardSize; ++Offset)
    TRY(ReadConfiguration(Bridge, At, Offset, EfiPciWidthUint8, 1, &Bytes[Offset]));
  if (FindPciExpressCapability({Bytes.first(PciSpace::kStandardSize)}) == 0)
    return PciSpace::kStandardSize;
  const UINTN Words = (PciSpace::kSize - kExtendedRegisters) / sizeof(UINT32);
  // A failure here is not an error to the user: the function is shown with its standard space
  // alone.
  if (EFI_ERROR(
          ReadConfiguration(Bridge, At, kExtendedRegisters, EfiPciWidthUint32, Words, &Bytes[kExtendedRegisters])))
    return PciSpace::kStandardSize;
  return PciSpace::kSize;
}

SHELL_STATUS ShowFunction(const Invocation& Call, std::span<const EFI_HANDLE> Bridges, const Location& At,
                          std::optional<UINT64> ExtendedId) {
  const Result<RootBridgeResources> Found = FindRootBridge(Bridges, At.Segment, At.Bus);
  if (!Found)
    return Call.Fail(SHELL_NOT_FOUND, PciText.NoSuchBridge, At.Segment, At.Bus);
  Result<Buffer> Bytes = Buffer::OfSize(PciSpace::kSize);
  if (!Bytes)
    return Call.Fail(SHELL_OUT_OF_RESOURCES, Debug1Text.AllocationFailed);
  const Result<UINTN> Size = ReadSpace(*Found->Bridge, At, *Bytes);
  if (!Size)
    return Call.Fail(SHELL_ACCESS_DENIED, PciText.CannotRead);
  // A view into Bytes, cut to what was read, so the buffer must outlive it. From here on the
  // length tells whether there is an extended space.
  const PciSpace Space{std::span(*Bytes).first(*Size)};

  Call.Print(PciText.FunctionTitle, At.Segment, At.Bus, At.Device, At.Function, At.Segment, At.Bus, At.Device,
             At.Function);
  // The dump is parted at 0x40, where the common header area ends and the function's own registers
  // begin.
  PrintHexDump(2, 0, Space.Bytes.first(kFirstIdentified));
  Print(u"\r\n");
  PrintHexDump(2, kFirstIdentified, Space.Bytes.subspan(kFirstIdentified, PciSpace::kStandardSize - kFirstIdentified));
  const bool HasExtended = Space.Bytes.size() > PciSpace::kStandardSize;
  if (HasExtended && !IsBreakRequested()) {
    Print(u"\r\n%HStart dumping PCIex extended configuration space (0x100 - 0xFFF).%N\r\n\r\n");
    PrintHexDump(2, kExtendedRegisters, Space.Bytes.subspan(kExtendedRegisters));
  }

  if (!Call.Has(u"-i"))
    return SHELL_SUCCESS;
  InterpretHeader(Call, Space);
  // The capability is sure to be found, because ReadSpace returns the full size only after finding
  // it in the same bytes.
  if (HasExtended && !IsBreakRequested())
    PrintPciExpress(Call, Space, FindPciExpressCapability(Space), ExtendedId);
  return SHELL_SUCCESS;
}

// A missing word counts as 0, so "pci 0 1f" shows function 0 of device 0x1F. Last is the greatest
// value allowed, itself included: 0x100 is refused as a bus.
Result<UINT64> HexValue(const Invocation& Call, const CHAR16* Word, UINT64 Last) {
  if (Word == nullptr)
    return 0;
  const Result<UINT64> Value = ParseUint64Text(BoundedView(Word), {.AsHex = true, .StopAtBlank = true});
  if (!Value)
    return Call.Fail(SHELL_INVALID_PARAMETER, Debug1Text.NotHexadecimal, Word);
  if (*Value > Last)
    return Call.InvalidArgument(Word);
  return *Value;
}

}  // namespace

// With no ranges reported, the bridge is taken to have every bus but no particular memory or port
// address. Both ends of a range belong to it.
bool RootBridgeResources::Decodes(UINT8 Type, UINT64 Address) const {
  if (Ranges.empty())
    return Type == ACPI_ADDRESS_SPACE_TYPE_BUS;
  return std::ranges::any_of(Ranges, [&](const EFI_ACPI_ADDRESS_SPACE_DESCRIPTOR& Range) {
    return Range.ResType == Type && Address >= Range.AddrRangeMin && Address <= Range.AddrRangeMax;
  });
}

Result<RootBridgeResources> GetRootBridgeResources(EFI_HANDLE Handle) {
  auto* const Bridge = TRY(HandleProtocol<EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL>(Handle));
  void* Resources = nullptr;
  const EFI_STATUS Status = Bridge->Configuration(Bridge, &Resources);
  // Not being able to report is no failure: the bridge is returned with empty ranges, which
  // Decodes and BusRangesOf each treat as a case of its own.
  if (Status == EFI_UNSUPPORTED)
    return RootBridgeResources{Bridge, {}};
  if (EFI_ERROR(Status) || Resources == nullptr)
    return Failure(EFI_ERROR(Status) ? Status : EFI_NOT_FOUND);
  const auto* const First = static_cast<const EFI_ACPI_ADDRESS_SPACE_DESCRIPTOR*>(Resources);
  UINTN Count = 0;
  // The list ends at the first entry with a different tag; the count stops the walk if that never
  // comes.
  while (Count < kMostDescriptors && First[Count].Desc == ACPI_ADDRESS_SPACE_DESCRIPTOR)
    ++Count;
  return RootBridgeResources{Bridge, {First, Count}};
}

// The first bridge that matches both segment and bus wins. The segment must be compared too,
// because bus numbers repeat from one segment to another.
Result<RootBridgeResources> FindRootBridge(std::span<const EFI_HANDLE> Bridges, UINT64 Segment, UINT64 Bus) {
  for (const EFI_HANDLE Handle : Bridges)
    if (const Result<RootBridgeResources> Resources = GetRootBridgeResources(Handle))
      if (Resources->Bridge->SegmentNumber == Segment && Resources->Decodes(ACPI_ADDRESS_SPACE_TYPE_BUS, Bus))
        return Resources;
  return Failure(EFI_NOT_FOUND);
}

std::optional<UINT64> PciSpace::Read(UINT32 Offset, UINT32 Size) const {
  // The subtraction comes after the first test, so it cannot wrap, and no sum of offset and size
  // is formed that could overflow.
  if (Offset > Bytes.size() || Size > Bytes.size() - Offset || Size > sizeof(UINT64))
    return std::nullopt;
  UINT64 Value = 0;
  // Runs from the highest byte down, as the lowest comes first in the space: for 0x34, 0x12 the
  // value goes from 0x12 to 0x1234. A size of 0 gives 0.
  for (UINT32 Index = Size; Index-- > 0;)
    Value = Value << 8 | Bytes[Offset + Index];
  return Value;
}

// Follows the linked list of capabilities and returns the offset of the PCI Express one, or 0 for
// none, which cannot be mistaken for a place since these start at 0x40.
UINT8 FindPciExpressCapability(const PciSpace& Space) {
  constexpr UINTN kMostCapabilities = (PciSpace::kStandardSize - kFirstIdentified) / sizeof(UINT32);
  // Unless this status bit is set, the pointer register has no meaning and must not be followed.
  if ((Space.Read(kStatus, 2).value_or(0) & kHasCapabilityList) == 0)
    return 0;
  const UINT8 Layout = Space.Bytes[kHeaderType] & kHeaderLayout;
  if (Layout > 2)
    return 0;
  // The CardBus layout keeps its list pointer at a different offset from the other two, which is
  // why a layout above 2 was turned away first.
  UINT8 Pointer = Space.Bytes[Layout == 2 ? kCardBusCapabilityList : kCapabilityList];
  // A list that runs in a circle ends once it has visited as many places as there are.
  for (UINTN Visited = 0; Visited < kMostCapabilities && Pointer >= kFirstIdentified && Pointer % 4 == 0; ++Visited) {
    if (Space.Bytes[Pointer] == kPciExpressCapability)
      return Pointer;
    // Each entry begins with its identifier, followed by the offset of the next; an offset of 0
    // ends the list through the loop's lower bound.
    const UINT8 Next = Space.Bytes[Pointer + 1];
    if (Next == Pointer)
      break;
    Pointer = Next;
  }
  return 0;
}

SHELL_STATUS CmdPci(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  static constexpr OptionSpec kOptions[] = {{u"-s", OPTION_VALUE}, {u"-i"}, {u"-ec", OPTION_VALUE}};
  const Invocation Call(Debug1, u"pci", kOptions, {.Most = 3});
  if (!Call)
    return Call.Status();
  // A bus alone does not name a function: it takes a bus and a device, or no numbers at all for
  // the listing.
  if (Call.Count() == 1)
    return Call.TooFew();
  const CHAR16* const ExtendedText = TRY(Call.CheckedValue(u"-ec"));
  const CHAR16* const SegmentText = TRY(Call.CheckedValue(u"-s"));

  const Result<Vector<EFI_HANDLE>> Bridges = LocateHandles(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL::Guid);
  // Lack of memory is told apart from a machine without root bridges, which would otherwise give
  // the same message.
  if (!Bridges && Bridges.error() == EFI_OUT_OF_RESOURCES)
    return Call.Fail(SHELL_OUT_OF_RESOURCES, Debug1Text.AllocationFailed);
  if (!Bridges)
    return Call.Fail(SHELL_NOT_FOUND, Debug1Text.NoRootBridge);
  // The listing covers all segments and takes no notice of -s, -i or -ec.
  if (Call.Count() == 0)
    return ListAll(Call, *Bridges);

  // Braces evaluate from left to right, so the first bad word in the order segment, bus, device,
  // function is the one reported.
  const Location At{TRY(HexValue(Call, SegmentText, MAX_UINT64)), TRY(HexValue(Call, Call[1], kLastBus)),
                    TRY(HexValue(Call, Call[2], kLastDevice)), TRY(HexValue(Call, Call[3], kLastFunction))};
  const UINT64 ExtendedId = TRY(HexValue(Call, ExtendedText, MAX_UINT64));
  // The optional keeps "-ec 0" apart from no -ec at all, as HexValue gives 0 for both.
  return ShowFunction(Call, *Bridges, At, ExtendedText != nullptr ? std::optional(ExtendedId) : std::nullopt);
}
