// The few fields of the PE and CodeView formats that are looked at before or after an image is loaded.
#include "lib/base/PeImage.h"

namespace {

constexpr UINT16 kDosSignature = 0x5A4D;
constexpr UINTN kPeOffsetField = 60;
constexpr UINT32 kPeSignature = SIGNATURE_32("PE\0\0");
constexpr UINT16 kPe32Magic = 0x10B, kPe32PlusMagic = 0x20B;

struct DataDirectories {
  UINT32 Count;
  struct {
    UINT32 Address, Size;
  } Entries[16];
};
constexpr UINTN kDebugEntry = 6;

struct NtHeaders {
  UINT32 Signature;
  UINT16 Machine;
  UINT8 RestOfFileHeader[18];
  UINT16 Magic;
  UINT8 Layout[66];
  UINT16 Subsystem;
  UINT8 Limits[22];
  UINT8 Rest[148];  // The directories, after 16 more bytes of limits in PE32+.
};
static_assert(sizeof(NtHeaders) == 264 && offsetof(NtHeaders, Subsystem) == 92);

struct DebugDirectoryEntry {
  UINT32 Characteristics, TimeDateStamp, Version;
  UINT32 Type, SizeOfData, Address, FileOffset;
};
static_assert(sizeof(DebugDirectoryEntry) == 28);
constexpr UINT32 kCodeViewType = 2;

constexpr struct {
  UINT32 Signature;
  UINTN PathOffset;
} kCodeViewForms[] = {{SIGNATURE_32("RSDS"), 24}, {SIGNATURE_32("NB10"), 16}, {SIGNATURE_32("MTOC"), 20}};

Result<std::string_view> CodeViewPath(ConstByteSpan Record) {
  for (const auto& [Signature, PathOffset] : kCodeViewForms) {
    Reader Fields(Record);
    if (ReadAt<UINT32>(Record) == Signature && Fields.Take(PathOffset))
      return Fields.TakeString<CHAR8>();
  }
  return Failure(EFI_NOT_FOUND);
}

}  // namespace

Result<PeHeaders> ReadPeHeaders(ConstByteSpan Image) {
  if (ReadAt<UINT16>(Image) != kDosSignature)
    return Failure(EFI_LOAD_ERROR);
  const auto* Nt = ViewAt<NtHeaders>(Image, TRY(ReadAt<UINT32>(Image, kPeOffsetField)));
  if (Nt == nullptr || Nt->Signature != kPeSignature || (Nt->Magic != kPe32Magic && Nt->Magic != kPe32PlusMagic))
    return Failure(EFI_LOAD_ERROR);

  const UINTN WiderLimits = Nt->Magic == kPe32PlusMagic ? sizeof Nt->Rest - sizeof(DataDirectories) : 0;
  const auto& Directories = *ViewAt<DataDirectories>(Nt->Rest, WiderLimits);
  const auto& Debug = Directories.Entries[kDebugEntry];
  return PeHeaders{Nt->Machine, Nt->Subsystem, Debug.Address, Directories.Count > kDebugEntry ? Debug.Size : 0};
}

Result<std::string_view> ImageDebugPath(ConstByteSpan LoadedImage) {
  const PeHeaders Headers = TRY(ReadPeHeaders(LoadedImage));
  const ConstByteSpan Directory = TRY(Slice(LoadedImage, Headers.DebugDirectory, Headers.DebugDirectorySize));
  for (const DebugDirectoryEntry& Entry : ViewAsArray<DebugDirectoryEntry>(Directory))
    if (Entry.Type == kCodeViewType)
      if (const auto Path = CodeViewPath(TRY(Slice(LoadedImage, Entry.Address, Entry.SizeOfData))))
        return Path;
  return Failure(EFI_NOT_FOUND);
}

const CHAR8* PlatPeCoffPdbPath(ConstByteSpan LoadedImage) {
  const auto Path = ImageDebugPath(LoadedImage);
  return Path ? Path->data() : nullptr;
}
