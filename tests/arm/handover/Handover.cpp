// A stand-in for an operating system's loader. It leaves boot services as a loader does, then reads what the
// firmware left for the system, the ACPI tables and in them the iBFT, tells it on the serial port and powers off.
// Once boot services have ended nothing here calls the firmware: the serial port and PSCI are reached directly.
#include "lib/base/Debug.h"
#include "lib/base/Machine.h"
#include "lib/base/Protocol.h"
#include "lib/base/Reader.h"
#include "lib/base/Services.h"
#include "uefi/Acpi.h"
#include "uefi/protocol/LoadedImage.h"
#include "uefi/protocol/SimpleTextOutput.h"

namespace {

constexpr UINTN kLineSize = 512;
// A loader takes the map again each time the firmware refuses its key; a firmware that always refuses is broken.
constexpr UINTN kMostTries = 8;
// Allocating the map's buffer adds to the map, so it is made with room for a few more descriptors.
constexpr UINTN kSpareDescriptors = 8;
// QEMU's virt machine, with no firmware of its own at EL3, answers PSCI calls made by HVC: its device tree says so.
constexpr UINT64 kPsciSystemOff = 0x8400'0008;

// The published iBFT layout: offsets within the table and within its structures.
constexpr UINT32 kIbftSignatures[] = {SIGNATURE_32("iBFT"), SIGNATURE_32("IBFT")};  // The first edition's, too.
constexpr UINTN kControlOffset = 48;
constexpr UINT8 kControlId = 1, kInitiatorId = 2, kTargetId = 4;
constexpr UINT8 kValid = 1;
constexpr UINTN kControlInitiator = 8, kControlPorts = 10;
constexpr UINTN kInitiatorName = 70;
constexpr UINTN kTargetAddress = 6, kTargetPort = 22, kTargetLun = 24, kTargetName = 34;

struct [[gnu::packed]] IbftHeader {
  UINT8 Id;
  UINT8 Version;
  UINT16 Length;
  UINT8 Index;
  UINT8 Flags;
};

struct [[gnu::packed]] IbftText {
  UINT16 Length;
  UINT16 Offset;
};

void Say(AsciiView Pattern, const auto&... Arguments) {
  CHAR8 Line[kLineSize];
  PlatSerialWrite(PlatAsciiFormatToBuffer(Line, Pattern, Arguments...));
}

[[noreturn]] void PowerOff() {
  Say("Handover: powering off\n");
  register UINT64 Function asm("x0") = kPsciSystemOff;
  asm volatile("hvc #0" : "+r"(Function) : : "x1", "x2", "x3", "memory");
  PlatHalt("Handover: PSCI did not power off\n");
}

// The load options as a shell or a boot option passes them: text, which the pool will not outlive.
struct CommandLine {
  CHAR16 Characters[kLineSize / 2] = {};
  UINTN Length = 0;

  TextView View() const { return {Characters, Length}; }
};

CommandLine CopyLoadOptions() {
  CommandLine Copy;
  const auto Loaded = HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(gImageHandle);
  if (!Loaded || (*Loaded)->LoadOptions == nullptr)
    return Copy;
  const auto* const Options = static_cast<const CHAR16*>((*Loaded)->LoadOptions);
  const UINTN Most = std::min<UINTN>((*Loaded)->LoadOptionsSize / sizeof(CHAR16), std::size(Copy.Characters));
  while (Copy.Length < Most && Options[Copy.Length] != 0) {
    Copy.Characters[Copy.Length] = Options[Copy.Length];
    ++Copy.Length;
  }
  return Copy;
}

// The map is never freed: it is the system's from here on. Gives the number of the try that the firmware accepted.
Result<UINTN> ExitBootServices() {
  EFI_MEMORY_DESCRIPTOR* Map = nullptr;
  UINTN Capacity = 0;
  for (UINTN Try = 1; Try <= kMostTries; ++Try) {
    UINTN Size = Capacity, Key = 0, DescriptorSize = 0;
    UINT32 Version = 0;
    EFI_STATUS Status = gBS->GetMemoryMap(&Size, Map, &Key, &DescriptorSize, &Version);
    if (Status == EFI_BUFFER_TOO_SMALL) {
      if (Map != nullptr)
        gBS->FreePool(Map);
      Capacity = Size + kSpareDescriptors * DescriptorSize;
      TRY(gBS->AllocatePool(EfiLoaderData, Capacity, reinterpret_cast<void**>(&Map)));
      Size = Capacity;
      Status = gBS->GetMemoryMap(&Size, Map, &Key, &DescriptorSize, &Version);
    }
    TRY(Status);
    Status = gBS->ExitBootServices(gImageHandle, Key);
    if (Status != EFI_INVALID_PARAMETER)
      return EFI_ERROR(Status) ? Failure(Status) : Result<UINTN>(Try);
  }
  return Failure(EFI_INVALID_PARAMETER);
}

// A table as the system takes it: whole, by the length in its header, and with bytes that add up to zero.
Result<ConstByteSpan> SystemTable(UINT64 Address) {
  if (Address == 0)
    return Failure(EFI_NOT_FOUND);
  const auto* const Start = reinterpret_cast<const UINT8*>(static_cast<UINTN>(Address));
  const auto Header = TRY(ReadAt<EFI_ACPI_DESCRIPTION_HEADER>({Start, sizeof(EFI_ACPI_DESCRIPTION_HEADER)}));
  if (Header.Length < sizeof Header)
    return Failure(EFI_VOLUME_CORRUPTED);
  const ConstByteSpan Table(Start, Header.Length);
  if (PlatChecksum8(Table) != 0)
    return Failure(EFI_CRC_ERROR);
  return Table;
}

// The XSDT when the root pointer has one, else the RSDT; the entries are 64 or 32 bits wide.
struct RootTable {
  ConstByteSpan Entries;
  UINTN EntrySize;
};

Result<RootTable> FindRootTable() {
  const void* Pointer = PlatConfigTableLookup(EFI_ACPI_20_TABLE_GUID);
  if (Pointer == nullptr)
    Pointer = PlatConfigTableLookup(ACPI_10_TABLE_GUID);
  if (Pointer == nullptr)
    return Failure(EFI_NOT_FOUND);
  // The first edition's pointer ends before its Length; only a later one may be read whole.
  constexpr UINTN kFirstLength = offsetof(EFI_ACPI_ROOT_SYSTEM_DESCRIPTION_POINTER, Length);
  const ConstByteSpan First(static_cast<const UINT8*>(Pointer), kFirstLength);
  EFI_ACPI_ROOT_SYSTEM_DESCRIPTION_POINTER Rsdp{};
  PlatMemCopy(&Rsdp, Pointer, kFirstLength);
  if (AsciiView(Rsdp.Signature, sizeof Rsdp.Signature) != "RSD PTR " || PlatChecksum8(First) != 0)
    return Failure(EFI_VOLUME_CORRUPTED);
  if (Rsdp.Revision >= 2)
    PlatMemCopy(&Rsdp, Pointer, sizeof Rsdp);

  const bool HasXsdt = Rsdp.Revision >= 2 && Rsdp.XsdtAddress != 0;
  if (HasXsdt && PlatChecksum8({static_cast<const UINT8*>(Pointer), sizeof Rsdp}) != 0)
    return Failure(EFI_VOLUME_CORRUPTED);
  const ConstByteSpan Root = TRY(SystemTable(HasXsdt ? Rsdp.XsdtAddress : Rsdp.RsdtAddress));
  return RootTable{Root.subspan(sizeof(EFI_ACPI_DESCRIPTION_HEADER)), HasXsdt ? sizeof(UINT64) : sizeof(UINT32)};
}

Result<ConstByteSpan> FindIbft(const RootTable& Root) {
  for (UINTN Offset = 0; Offset + Root.EntrySize <= Root.Entries.size(); Offset += Root.EntrySize) {
    const UINT64 Address = Root.EntrySize == sizeof(UINT64) ? *ReadAt<UINT64>(Root.Entries, Offset)
                                                            : *ReadAt<UINT32>(Root.Entries, Offset);
    const auto Table = SystemTable(Address);
    if (Table && std::ranges::contains(kIbftSignatures, ReadAt<UINT32>(*Table).value_or(0)))
      return *Table;
  }
  return Failure(EFI_NOT_FOUND);
}

// The structure of that kind at Offset, with its bytes. The control structure has no valid flag; the others are
// skipped without one.
Result<ConstByteSpan> Structure(ConstByteSpan Table, UINT16 Offset, UINT8 Id) {
  const IbftHeader Header = TRY(ReadAt<IbftHeader>(Table, Offset));
  if (Offset == 0 || Header.Id != Id || Header.Length < sizeof Header)
    return Failure(EFI_NOT_FOUND);
  if (Id != kControlId && (Header.Flags & kValid) == 0)
    return Failure(EFI_NOT_FOUND);
  return Slice(Table, Offset, Header.Length);
}

Result<AsciiView> TextAt(ConstByteSpan Table, ConstByteSpan Part, UINTN Field) {
  const IbftText Text = TRY(ReadAt<IbftText>(Part, Field));
  const ConstByteSpan Bytes = TRY(Slice(Table, Text.Offset, Text.Length));
  return AsciiView(reinterpret_cast<const CHAR8*>(Bytes.data()), Bytes.size());
}

// An IPv4-mapped address in dotted form, any other in groups.
AsciiView AddressText(std::span<CHAR8> Buffer, const EFI_IPv6_ADDRESS& Address) {
  constexpr UINT8 kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  const UINT8* const A = Address.Addr;
  if (std::ranges::equal(std::span(A, 12), kMapped))
    return PlatAsciiFormatToBuffer(Buffer, "%d.%d.%d.%d", A[12], A[13], A[14], A[15]);
  return PlatAsciiFormatToBuffer(Buffer, "[%x:%x:%x:%x:%x:%x:%x:%x]", A[0] << 8 | A[1], A[2] << 8 | A[3],
                                 A[4] << 8 | A[5], A[6] << 8 | A[7], A[8] << 8 | A[9], A[10] << 8 | A[11],
                                 A[12] << 8 | A[13], A[14] << 8 | A[15]);
}

// A LUN of one level, addressed as a peripheral or flat, is its number (SAM); any other is shown as its bytes.
AsciiView LunText(std::span<CHAR8> Buffer, std::span<const UINT8, 8> Lun) {
  const bool OneLevel = std::ranges::all_of(Lun.subspan(2), [](UINT8 Byte) { return Byte == 0; });
  if (OneLevel && Lun[0] >> 6 <= 1)
    return PlatAsciiFormatToBuffer(Buffer, "%d", (Lun[0] & 0x3F) << 8 | Lun[1]);
  return PlatAsciiFormatToBuffer(Buffer, "%02x%02x%02x%02x%02x%02x%02x%02x", Lun[0], Lun[1], Lun[2], Lun[3], Lun[4],
                                 Lun[5], Lun[6], Lun[7]);
}

void TellTarget(ConstByteSpan Table, ConstByteSpan Target) {
  const auto Name = TextAt(Table, Target, kTargetName);
  const auto Address = ReadAt<EFI_IPv6_ADDRESS>(Target, kTargetAddress);
  const auto Port = ReadAt<UINT16>(Target, kTargetPort);
  const auto Lun = Slice(Target, kTargetLun, 8);
  if (!Name || !Address || !Port || !Lun) {
    Say("Handover: a target of the iBFT is cut short\n");
    return;
  }
  CHAR8 AddressBuffer[48], LunBuffer[24];
  Say("Handover: target %a at %a:%d, LUN %a\n", *Name, AddressText(AddressBuffer, *Address), *Port,
      LunText(LunBuffer, std::span<const UINT8, 8>(Lun->data(), 8)));
}

void TellIbft(ConstByteSpan Table) {
  const auto Control = Structure(Table, kControlOffset, kControlId);
  if (!Control) {
    Say("Handover: the iBFT has no control structure\n");
    return;
  }
  const auto Initiator = Structure(Table, ReadAt<UINT16>(*Control, kControlInitiator).value_or(0), kInitiatorId);
  if (const auto Name =
          Initiator ? TextAt(Table, *Initiator, kInitiatorName) : Result<AsciiView>(Failure(EFI_NOT_FOUND)))
    Say("Handover: initiator %a\n", *Name);
  else
    Say("Handover: the iBFT names no initiator\n");
  // Each port has a NIC offset and then a target offset.
  for (UINTN Field = kControlPorts + sizeof(UINT16); Field + sizeof(UINT16) <= Control->size(); Field += 4)
    if (const auto Target = Structure(Table, *ReadAt<UINT16>(*Control, Field), kTargetId))
      TellTarget(Table, *Target);
}

void TellAcpi() {
  const auto Root = FindRootTable();
  if (!Root) {
    Say("Handover: no ACPI tables: %r\n", StatusOf(Root));
    return;
  }
  if (const auto Ibft = FindIbft(*Root))
    TellIbft(*Ibft);
  else
    Say("Handover: no iBFT\n");
}

}  // namespace

EFI_STATUS HandoverMain(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  const CommandLine Options = CopyLoadOptions();
  gST->ConOut->ClearScreen(gST->ConOut);
  const auto Tries = ExitBootServices();
  Say("Handover: load options: %s\n", Options.View());
  if (!Tries) {
    Say("Handover: boot services did not end: %r\n", StatusOf(Tries));
    PowerOff();
  }
  Say("Handover: boot services ended at try %d\n", *Tries);
  TellAcpi();
  PowerOff();
}
