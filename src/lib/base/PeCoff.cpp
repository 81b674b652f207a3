// The way from the DOS header to the CodeView record. In a loaded image a relative address is an offset.
#include "lib/base/PeCoff.h"

namespace {

constexpr UINT16 kDosSignature = 'M' | 'Z' << 8;
constexpr UINTN kPeHeaderPointerOffset = 0x3C;
constexpr UINTN kOptionalHeaderOffset = 24;
constexpr UINT16 kPe32PlusMagic = 0x20B;
constexpr UINTN kDirectoriesOffsetPe32 = 92;
constexpr UINTN kDirectoriesOffsetPe32Plus = 108;
constexpr UINT32 kDebugDirectory = 6;
constexpr UINT32 kCodeViewType = 2;

struct DataDirectories {
  UINT32 Count;
  struct {
    UINT32 Address, Size;
  } Entries[kDebugDirectory + 1];
};

struct DebugEntry {
  UINT32 Characteristics, TimeDateStamp, Version, Type, Size, Address, FileOffset;
};

// The kinds of CodeView record, and how far into each the path begins.
constexpr struct {
  UINT32 Signature;
  UINT32 PathOffset;
} kRecordKinds[] = {{SIGNATURE_32("NB10"), 16}, {SIGNATURE_32("RSDS"), 24}, {SIGNATURE_32("MTOC"), 20}};

Result<ConstByteSpan> DebugDirectoryOf(ConstByteSpan Image) {
  const UINT64 PeHeader = TRY(ReadAt<UINT32>(Image, kPeHeaderPointerOffset));
  if (TRY(ReadAt<UINT16>(Image)) != kDosSignature || TRY(ReadAt<UINT32>(Image, PeHeader)) != SIGNATURE_32("PE\0\0"))
    return Failure(EFI_UNSUPPORTED);
  const UINT64 Optional = PeHeader + kOptionalHeaderOffset;
  const bool Plus = TRY(ReadAt<UINT16>(Image, Optional)) == kPe32PlusMagic;
  const auto Directories =
      TRY(ReadAt<DataDirectories>(Image, Optional + (Plus ? kDirectoriesOffsetPe32Plus : kDirectoriesOffsetPe32)));
  if (Directories.Count <= kDebugDirectory)
    return Failure(EFI_NOT_FOUND);
  return Slice(Image, Directories.Entries[kDebugDirectory].Address, Directories.Entries[kDebugDirectory].Size);
}

Result<const CHAR8*> FindPdbPath(ConstByteSpan Image) {
  for (const DebugEntry& Entry : ViewAsArray<DebugEntry>(TRY(DebugDirectoryOf(Image)))) {
    if (Entry.Type != kCodeViewType)
      continue;
    Reader Record(TRY(Slice(Image, Entry.Address, Entry.Size)));
    for (const auto& Kind : kRecordKinds)
      if (ReadAt<UINT32>(Record.Rest()) == Kind.Signature && Record.Take(Kind.PathOffset))
        return TRY(Record.TakeString<CHAR8>()).data();
  }
  return Failure(EFI_NOT_FOUND);
}

}  // namespace

const CHAR8* PlatPeCoffPdbPath(ConstByteSpan LoadedImage) { return FindPdbPath(LoadedImage).value_or(nullptr); }
