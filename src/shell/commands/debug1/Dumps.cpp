// Both commands take every number as hexadecimal, and name each bad one before they give up.
#include "shell/commands/debug1/Dumps.h"

#include "lib/base/DevicePath.h"
#include "lib/base/Machine.h"
#include "uefi/Acpi.h"
#include "uefi/Smbios.h"
#include "uefi/protocol/BlockIo.h"
#include "uefi/protocol/PciRootBridgeIo.h"

namespace {

constexpr UINTN kIndent = 2;
constexpr UINT64 kDefaultMemorySize = 512;
constexpr UINT64 kMostBlocks = 16;

constexpr EFI_GUID SAL_SYSTEM_TABLE_GUID = "EB9D2D32-2D88-11D3-9A16-0090273FC14D"_guid;
constexpr EFI_GUID MPS_TABLE_GUID = "EB9D2D2F-2D88-11D3-9A16-0090273FC14D"_guid;

Result<UINT64> HexArgument(const Invocation& Call, UINTN Position, UINT64 Default) {
  return Call[Position] != nullptr ? Call.Number(Call[Position], kHexadecimal) : Default;
}

// A piece at a time, so that Ctrl-C can end a dump whose size was mistyped.
SHELL_STATUS DumpRange(UINT64 Address, UINT64 Size, FunctionRef<UINT8(UINT64 Offset)> ByteAt) {
  UINT8 Piece[256];
  for (UINT64 Done = 0; Done < Size;) {
    if (IsBreakRequested())
      return SHELL_ABORTED;
    const ByteSpan Bytes = ByteSpan(Piece).first(std::min<UINT64>(Size - Done, sizeof Piece));
    const UINT64 PieceAddress = Address + Done;
    for (UINT8& Byte : Bytes)
      Byte = ByteAt(Done++);
    PrintHexDump(kIndent, PieceAddress, Bytes);
  }
  return SHELL_SUCCESS;
}

const void* LastSmbiosTable() {
  const void* Found = nullptr;
  for (const auto& [Guid, Table] : std::span(gST->ConfigurationTable, gST->NumberOfTableEntries))
    if (Guid == SMBIOS_TABLE_ENTRY_POINT::Guid || Guid == SMBIOS_TABLE_3_0_ENTRY_POINT::Guid)
      Found = Table;
  return Found;
}

SHELL_STATUS DumpMemory(const Invocation& Call, UINT64 Address, UINT64 Size) {
  Call.Print(DumpText.MemoryHeading, Address, Size);
  TRY(DumpRange(Address, Size, [&](UINT64 Offset) { return PlatMmioRead(Address + Offset, sizeof(UINT8)); }));
  if (Address == reinterpret_cast<UINTN>(gST))
    Call.Print(DumpText.SystemTable, Address, gST->Hdr.HeaderSize, gST->Hdr.Revision, gST->ConIn, gST->ConOut,
               gST->StdErr, gST->RuntimeServices, gST->BootServices, PlatConfigTableLookup(SAL_SYSTEM_TABLE_GUID),
               PlatConfigTableLookup(ACPI_10_TABLE_GUID), PlatConfigTableLookup(EFI_ACPI_20_TABLE_GUID),
               PlatConfigTableLookup(MPS_TABLE_GUID), LastSmbiosTable());
  return SHELL_SUCCESS;
}

SHELL_STATUS DumpMappedIo(const Invocation& Call, UINT64 Address, UINT64 Size) {
  const auto Bridge = LocateProtocol<EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL>();
  if (!Bridge)
    return Call.Fail(SHELL_NOT_FOUND, Debug1Text.NoRootBridge);
  Buffer Bytes = TRY(Buffer::OfSize(Size));
  if (EFI_ERROR((*Bridge)->Mem.Read(*Bridge, EfiPciWidthUint8, Address, Size, Bytes.data())))
    return Call.Fail(SHELL_NOT_FOUND, DumpText.MmioFailed);
  Call.Print(DumpText.MmioHeading, Address, Size);
  return DumpRange(Address, Size, [&](UINT64 Offset) { return Bytes[Offset]; });
}

SHELL_STATUS DumpBlocks(const Invocation& Call, EFI_HANDLE Device, EFI_LBA Lba, UINTN Count) {
  const auto BlockIo =
      OpenedProtocol<EFI_BLOCK_IO_PROTOCOL>::Open(Device, gImageHandle, nullptr, EFI_OPEN_PROTOCOL_GET_PROTOCOL);
  if (!BlockIo)
    return SHELL_NOT_FOUND;
  const EFI_BLOCK_IO_MEDIA& Media = *(*BlockIo)->Media;
  const UINTN Size = Count * Media.BlockSize;
  if (Size == 0) {
    Call.Print(DumpText.NoBlocks, Media.BlockSize, Count);
    return Call.Fail(SHELL_DEVICE_ERROR, Debug1Text.ReadError, u"BlockIo");
  }

  const UINTN Alignment = std::max<UINTN>(Media.IoAlign, 1);
  Buffer Room = TRY(Buffer::OfSize(Size + Alignment));
  UINT8* const Blocks = Room.data() + -reinterpret_cast<UINTN>(Room.data()) % Alignment;
  if (EFI_ERROR((*BlockIo)->ReadBlocks(BlockIo->Get(), Media.MediaId, Lba, Size, Blocks)))
    return Call.Fail(SHELL_DEVICE_ERROR, Debug1Text.ReadError, u"BlockIo");
  Call.Print(DumpText.BlockHeading, Lba, Size, BlockIo->Get());
  return DumpRange(/*Address=*/0, Size, [&](UINT64 Offset) { return Blocks[Offset]; });
}

}  // namespace

SHELL_STATUS CmdDmem(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  static constexpr OptionSpec kOptions[] = {{u"-mmio"}};
  const Invocation Call(Debug1, u"dmem", kOptions, {.Most = 2});
  if (!Call)
    return Call.Status();

  const Result<UINT64> Address = HexArgument(Call, 1, reinterpret_cast<UINTN>(gST));
  const Result<UINT64> Size = HexArgument(Call, 2, kDefaultMemorySize);
  if (!Address || !Size)
    return SHELL_INVALID_PARAMETER;
  return Call.Has(u"-mmio") ? DumpMappedIo(Call, *Address, *Size) : DumpMemory(Call, *Address, *Size);
}

SHELL_STATUS CmdDblk(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  const Invocation Call(Debug1, u"dblk", EmptyOptionTable, {.Least = 1, .Most = 3});
  if (!Call)
    return Call.Status();

  const Result<UINT64> Lba = HexArgument(Call, 2, 0);
  const Result<UINT64> Count = HexArgument(Call, 3, 1);
  if (Count == UINT64{0})
    return Call.InvalidArgument(Call[3]);
  if (!Lba || !Count)
    return SHELL_INVALID_PARAMETER;

  const DevicePathView Path = gShell->GetDevicePathFromMap(Call[1]);
  if (!Path)
    return Call.InvalidArgument(Call[1]);
  const Result<LocatedDevice> Device = LocateDevicePath(EFI_BLOCK_IO_PROTOCOL::Guid, Path);
  if (!Device)
    return Call.Fail(SHELL_INVALID_PARAMETER, DumpText.LacksProtocol, Call[1], u"BlockIo");
  return DumpBlocks(Call, Device->Handle, *Lba, std::min(*Count, kMostBlocks));
}
