// memmap walks the map by the descriptor size that the firmware reports, which may exceed the structure we know.
#include "shell/commands/debug1/Memmap.h"

#include "lib/base/Debug.h"
#include "lib/base/Reader.h"
#include "uefi/MemoryMap.h"

namespace {

// Fetches the firmware's memory map into one buffer, prints a row for each descriptor and adds up
// the pages by type for a summary at the end. CmdMemmap drives this: ReadMemoryMap supplies the
// bytes and the distance between descriptors, and the loop hands each descriptor to PrintRow and
// then to PageTotals. One of two summary printers then reads the totals. With -sfo the rows and
// the summary take a quoted, comma-separated form, and types that UEFI does not define get no row
// there, though their pages still count in the total.
struct TypeName {
  const CHAR16* Plain;
  const CHAR16* Sfo;
};

// Indexed by a descriptor's type number, so the rows must keep the order of EFI_MEMORY_TYPE: type
// 7, conventional memory, prints as Available.
constexpr TypeName kTypeNames[EfiMaxMemoryType] = {
    {u"Reserved", u"Reserved"},
    {u"LoaderCode", u"LoaderCode"},
    {u"LoaderData", u"LoaderData"},
    {u"BS_Code", u"BootServiceCode"},
    {u"BS_Data", u"BootServiceData"},
    {u"RT_Code", u"RuntimeCode"},
    {u"RT_Data", u"RuntimeData"},
    {u"Available", u"Available"},
    {u"Unusable", u"UnusableMemory"},
    {u"ACPI_Recl", u"ACPIReclaimMemory"},
    {u"ACPI_NVS", u"ACPIMemoryNVS"},
    {u"MMIO", u"MemoryMappedIO"},
    {u"MMIO_Port", u"MemoryMappedIOPortSpace"},
    {u"PalCode", u"PalCode"},
    {u"Persistent", u"Persistent"},
};

// Memory that is neither reserved, unusable nor a device's.
constexpr bool CountsInTotal(UINT32 Type) {
  // Types that UEFI does not define pass this test too, so their pages are part of the total.
  return Type != EfiReservedMemoryType && Type != EfiUnusableMemory && Type != EfiMemoryMappedIO &&
         Type != EfiMemoryMappedIOPortSpace;
}

struct MemoryMap {
  Buffer Bytes;
  // The distance from one descriptor to the next in Bytes, as the firmware reported it; stepping
  // by sizeof would land inside a descriptor when the firmware's are longer.
  UINTN DescriptorSize = 0;
};

// Asks twice: the call with no room is expected to fail with EFI_BUFFER_TOO_SMALL and say how much
// is needed, and the second one fills the buffer.
Result<MemoryMap> ReadMemoryMap() {
  constexpr UINTN kRoomToGrow = 1024;  // The allocation below may itself add descriptors.
  MemoryMap Map;
  UINTN Size = 0, Key = 0;
  UINT32 Version = 0;
  EFI_STATUS Status = gBS->GetMemoryMap(&Size, nullptr, &Key, &Map.DescriptorSize, &Version);
  if (Status == EFI_BUFFER_TOO_SMALL) {
    // With descriptors of 48 bytes, the extra 1024 bytes hold 21 more of them.
    Size += kRoomToGrow;
    TRY(Map.Bytes.Resize(Size));
    Status = gBS->GetMemoryMap(&Size, reinterpret_cast<EFI_MEMORY_DESCRIPTOR*>(Map.Bytes.data()), &Key,
                               &Map.DescriptorSize, &Version);
  }
  TRY(Status);
  // CmdMemmap's loop relies on this: a stride of zero would never end it, and one shorter than the
  // structure would let the last read run past the buffer.
  if (Map.DescriptorSize < sizeof(EFI_MEMORY_DESCRIPTOR) || Size > Map.Bytes.size())
    return Failure(EFI_BAD_BUFFER_SIZE);
  ASSERT(Version == EFI_MEMORY_DESCRIPTOR_VERSION);
  // The second call sets Size to the bytes it really filled. The loop over the map stops at the
  // buffer's length, so the unused room has to go or it would be read as descriptors.
  Map.Bytes.Truncate(Size);
  return Map;
}

// The pages of every type: those that UEFI defines by number, and the others in ascending order of type.
class PageTotals {
 public:
  struct OtherType {
    UINT32 Type;
    UINT64 Pages;
  };

  // Defined types go straight to their slot in mPages. The others are found by binary search in
  // mOthers, which stays sorted because a new type goes in at the place the search gives: after
  // 0x80000001, type 0x70000000 lands at index 0. Only that insertion can fail.
  EFI_STATUS Add(UINT32 Type, UINT64 Pages) {
    if (CountsInTotal(Type))
      mTotal += Pages;
    if (Type < EfiMaxMemoryType) {
      mPages[Type] += Pages;
      return EFI_SUCCESS;
    }
    const auto Place = std::ranges::lower_bound(mOthers, Type, {}, &OtherType::Type);
    if (Place != mOthers.end() && Place->Type == Type) {
      Place->Pages += Pages;
      return EFI_SUCCESS;
    }
    return mOthers.Insert(Place - mOthers.begin(), {Type, Pages});
  }

  // Type must be below EfiMaxMemoryType, as it indexes the array unchecked; pages of other types
  // are found through Others.
  UINT64 Pages(EFI_MEMORY_TYPE Type) const { return mPages[Type]; }
  UINT64 Bytes(EFI_MEMORY_TYPE Type) const { return mPages[Type] * EFI_PAGE_SIZE; }
  UINT64 TotalBytes() const { return mTotal * EFI_PAGE_SIZE; }
  std::span<const OtherType> Others() const { return {mOthers.data(), mOthers.size()}; }

 private:
  UINT64 mPages[EfiMaxMemoryType] = {};
  UINT64 mTotal = 0;
  Vector<OtherType> mOthers;
};

void PrintRow(const Invocation& Call, const EFI_MEMORY_DESCRIPTOR& Descriptor, bool Sfo) {
  const auto& [Type, Start, Virtual, Pages, Attribute] = Descriptor;
  // The last byte of the range, not the one after it: 2 pages from 0x1000 end at 0x1000 + 0x2000 -
  // 1 = 0x2FFF.
  const UINT64 End = Start + Pages * EFI_PAGE_SIZE - 1;
  // This test must come before kTypeNames is indexed, since the firmware may report type numbers
  // beyond the table.
  if (Type >= EfiMaxMemoryType) {
    if (!Sfo)
      Call.Print(MemmapText.OtherRow, Type, Start, End, Pages, Attribute);
  } else if (Sfo) {
    Call.Print(MemmapText.SfoRow, kTypeNames[Type].Sfo, Start, End, Pages, Attribute);
  } else {
    Call.Print(MemmapText.Row, kTypeNames[Type].Plain, Start, End, Pages, Attribute);
  }
}

// The lines name the types in an order of their own.
void PrintSummary(const Invocation& Call, const PageTotals& Totals) {
  // Has to match the lines of MemmapText.Summary one for one, because the message names the types
  // itself and takes only numbers. Unusable memory has no line there and so is missing here.
  constexpr EFI_MEMORY_TYPE kOrder[] = {EfiReservedMemoryType,
                                        EfiLoaderCode,
                                        EfiLoaderData,
                                        EfiBootServicesCode,
                                        EfiBootServicesData,
                                        EfiRuntimeServicesCode,
                                        EfiRuntimeServicesData,
                                        EfiACPIReclaimMemory,
                                        EfiACPIMemoryNVS,
                                        EfiMemoryMappedIO,
                                        EfiMemoryMappedIOPortSpace,
                                        EfiPalCode,
                                        EfiConventionalMemory,
                                        EfiPersistentMemory};
  // Two arguments for each line, pages and then bytes: the loader code at index 1 fills Lines[2]
  // and Lines[3].
  FormatArgument Lines[2 * std::size(kOrder)];
  for (UINTN Index = 0; Index < std::size(kOrder); ++Index) {
    Lines[2 * Index] = Totals.Pages(kOrder[Index]);
    Lines[2 * Index + 1] = Totals.Bytes(kOrder[Index]);
  }
  PrintHiiMessageList(Call.HiiHandle(), MemmapText.Summary, Lines);
  for (const auto& [Type, Pages] : Totals.Others())
    Call.Print(MemmapText.OtherSummary, Type, Pages, Pages * EFI_PAGE_SIZE);
  // The shift by 20 turns bytes into whole megabytes and drops the rest, so 0x1FF000 bytes show as
  // 1 MB beside the exact count.
  Call.Print(MemmapText.Total, Totals.TotalBytes() >> 20, Totals.TotalBytes());
}

void PrintSfoSummary(const Invocation& Call, const PageTotals& Totals) {
  // The order of the fields after the total in MemmapText.SfoSummary. They carry no names, so a
  // type moved here changes the meaning of a column for whoever parses the output.
  constexpr EFI_MEMORY_TYPE kOrder[] = {EfiReservedMemoryType,  EfiBootServicesCode,
                                        EfiBootServicesData,    EfiRuntimeServicesCode,
                                        EfiRuntimeServicesData, EfiLoaderCode,
                                        EfiLoaderData,          EfiConventionalMemory,
                                        EfiMemoryMappedIO,      EfiMemoryMappedIOPortSpace,
                                        EfiUnusableMemory,      EfiACPIReclaimMemory,
                                        EfiACPIMemoryNVS,       EfiPalCode,
                                        EfiPersistentMemory};
  FormatArgument Values[1 + std::size(kOrder)] = {Totals.TotalBytes()};
  for (UINTN Index = 0; Index < std::size(kOrder); ++Index)
    Values[1 + Index] = Totals.Bytes(kOrder[Index]);
  PrintHiiMessageList(Call.HiiHandle(), MemmapText.SfoSummary, Values);
}

}  // namespace

SHELL_STATUS CmdMemmap(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  const Invocation Call(Debug1, u"memmap", SfoOptionTable, {.Most = 0});
  if (!Call)
    return Call.Status();
  const bool Sfo = Call.Has(u"-sfo");

  // Read before anything is printed, so that a failure shows its message without a heading above
  // it.
  const Result<MemoryMap> Map = ReadMemoryMap();
  if (!Map)
    return Call.Fail(SHELL_ACCESS_DENIED, MemmapText.NoMap);

  if (Sfo)
    Call.Print(Debug1Text.SfoHeader, Call.Name());
  else
    Call.Print(MemmapText.Heading);
  PageTotals Totals;
  // Steps by the firmware's descriptor size and stops when less than a whole descriptor is left:
  // 96 bytes at a stride of 48 give offsets 0 and 48.
  for (UINTN Offset = 0; Offset + Map->DescriptorSize <= Map->Bytes.size(); Offset += Map->DescriptorSize) {
    const auto Descriptor = *ReadAt<EFI_MEMORY_DESCRIPTOR>(Map->Bytes, Offset);
    PrintRow(Call, Descriptor, Sfo);
    // A failure here ends the command with the rows so far printed and no summary.
    TRY(Totals.Add(Descriptor.Type, Descriptor.NumberOfPages));
  }
  Sfo ? PrintSfoSummary(Call, Totals) : PrintSummary(Call, Totals);
  return SHELL_SUCCESS;
}
