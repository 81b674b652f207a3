// The built-in table, reading a dump, and making the entry points.
#include "platform/host/devices/SmbiosTables.h"

#include <algorithm>
#include <stdexcept>

#include "lib/base/Smbios.h"
#include "platform/host/HostFile.h"
#include "platform/host/Memory.h"

namespace {

using U8 = UINT8;
using U16 = UINT16;
using U32 = UINT32;
using U64 = UINT64;

// The fields are those after the header. Each structure is the only one of its type, which is also its handle.
template <class... Field>
std::string Structure(SMBIOS_TYPE Type, std::initializer_list<std::string_view> Strings, Field... Fields) {
  std::string Bytes;
  // Values are appended without padding, so the type of each argument decides the layout: a U8 in
  // place of a U16 would shift every field after it.
  const auto Put = [&](const auto& Value) { Bytes.append(reinterpret_cast<const char*>(&Value), sizeof Value); };
  // The length covers the header and the fields but not the strings. For the memory array it is 4
  // + 19 = 23.
  Put(SMBIOS_STRUCTURE{Type, (sizeof(SMBIOS_STRUCTURE) + ... + sizeof Fields), Type});
  (Put(Fields), ...);
  for (const std::string_view String : Strings)
    Bytes.append(String).push_back('\0');
  // A structure ends with two zero bytes. With strings, the last one's terminator is the first of
  // them; without strings, both are added here.
  return Bytes.append(Strings.size() == 0 ? 2 : 1, '\0');
}

std::string BuiltInStructures() {
  constexpr SMBIOS_TYPE kEnclosure = 3, kMemoryArray = 16, kMemoryDevice = 17, kBootInformation = 32;
  constexpr U8 kNoString = 0, kOther = 1, kUnknown = 2, kSafe = 3, kNoRelease = 0xFF;
  constexpr U16 kNoCache = 0xFFFF, kNoErrorRecord = 0xFFFE;
  // Shifting by 10 turns bytes into KiB, the unit of the memory array and of the mapped address
  // range.
  constexpr U32 kStartKib = MemoryServices::kWindowStart >> 10, kSizeKib = MemoryServices::kWindowSize >> 10;

  constexpr U64 kNoLegacyFeatures = 1 << 3;
  constexpr U8 kUefiVirtualMachine = 1 << 3 | 1 << 4, kPowerSwitch = 6, kNoSecurity = 3;
  constexpr U8 kCentralProcessor = 3, kSeeSecondFamily = 0xFE, kPopulatedAndEnabled = 0x41, kNoUpgrade = 6;
  constexpr U16 kMegahertz = 2000, k64BitCapable = 1 << 2, kArmV8 = 0x101;
  constexpr U8 kSystemBoard = 3, kSystemMemory = 3, kNoCorrection = 3, kRam = 7;
  constexpr U16 kBusWidth = 64, kOtherDetail = 1 << 1;

  // Fields that name a string hold its number in the list, counted from 1, and kNoString stands
  // for none. Reordering a list therefore means changing the numbers that follow it. In the memory
  // device the size is in MiB, and its braces make a size that doesn't fit 16 bits a compile
  // error. The mapped range ends at its last KiB, hence the - 1.
  return Structure(SMBIOS_TYPE_BIOS_INFORMATION, {"Brimwick", "18.02", "02/01/2018"}, U8{1}, U8{2}, U16{}, U8{3}, U8{},
                   kNoLegacyFeatures, U8{}, kUefiVirtualMachine, U8{18}, U8{2}, kNoRelease, kNoRelease) +
         Structure(SMBIOS_TYPE_SYSTEM_INFORMATION, {"Brimwick", "Brimwick Host Machine"}, U8{1}, U8{2}, kNoString,
                   kNoString, "6B1F0C52-8D37-4E9A-B4C6-2A75E9D0F381"_guid, kPowerSwitch, kNoString, kNoString) +
         Structure(kEnclosure, {"Brimwick"}, U8{1}, kOther, kNoString, kNoString, kNoString, kSafe, kSafe, kSafe,
                   kNoSecurity) +
         Structure(SMBIOS_TYPE_PROCESSOR_INFORMATION, {"CPU 0", "Brimwick", "Host Processor"}, U8{1}, kCentralProcessor,
                   kSeeSecondFamily, U8{2}, /*Id*/ U64{}, U8{3}, /*Voltage*/ U8{}, /*Clock*/ U16{}, kMegahertz,
                   kMegahertz, kPopulatedAndEnabled, kNoUpgrade, kNoCache, kNoCache, kNoCache, kNoString, kNoString,
                   kNoString, /*Cores*/ U8{1}, /*Enabled*/ U8{1}, /*Threads*/ U8{1}, k64BitCapable, kArmV8) +
         Structure(kMemoryArray, {}, kSystemBoard, kSystemMemory, kNoCorrection, kSizeKib, kNoErrorRecord,
                   /*Devices*/ U16{1}, /*Extended capacity*/ U64{}) +
         Structure(kMemoryDevice, {"RAM 0"}, U16{kMemoryArray}, kNoErrorRecord, kBusWidth, kBusWidth,
                   U16{kSizeKib >> 10}, kUnknown, /*Set*/ U8{}, U8{1}, kNoString, kRam, kOtherDetail) +
         Structure(SMBIOS_TYPE_MEMORY_ARRAY_MAPPED_ADDRESS, {}, kStartKib, kStartKib + kSizeKib - 1, U16{kMemoryArray},
                   /*Width*/ U8{1}, /*Extended range*/ U64{}, U64{}) +
         Structure(kBootInformation, {}, /*Reserved*/ U32{}, U16{}, /*No errors*/ U8{}) +
         Structure(SMBIOS_TYPE_END_OF_TABLE, {});
}

template <class EntryPoint>
const EntryPoint* EntryPointOf(const std::string& Dump) {
  // The entry point is at the start of the dump, and its TableAddress counts from there as well.
  // An address beyond the end is refused here, so that taking the substring later can't throw.
  const auto* Entry = ViewAt<EntryPoint>(BytesOfElements(Dump));
  return Entry && HasSmbiosAnchor(*Entry) && Entry->TableAddress < Dump.size() ? Entry : nullptr;
}

}  // namespace

SmbiosTables::SmbiosTables() : SmbiosTables(BuiltInStructures(), 3, 0) {}

SmbiosTables::SmbiosTables(std::string Structures, UINT8 MajorVersion, UINT8 MinorVersion)
    : mStructures(std::move(Structures)), mMajorVersion(MajorVersion), mMinorVersion(MinorVersion) {}

SmbiosTables::SmbiosTables(const std::string& DumpFile) {
  const std::string Dump = ReadHostFile(DumpFile);
  // The structures are copied because Dump is gone when the constructor returns. The substring is
  // cut at the end of the dump, which matters for the 64-bit entry point, whose size is only an
  // upper limit.
  const auto Take = [&](const auto& Entry, UINTN Size) {
    mStructures = Dump.substr(Entry.TableAddress, Size);
    mMajorVersion = Entry.MajorVersion;
    mMinorVersion = Entry.MinorVersion;
  };
  // The two kinds of entry point have different anchors, so a dump is taken for one of them at
  // most. Only the 64-bit one has a document revision.
  if (const auto* Entry = EntryPointOf<SMBIOS_TABLE_ENTRY_POINT>(Dump)) {
    Take(*Entry, Entry->TableLength);
  } else if (const auto* Entry64 = EntryPointOf<SMBIOS_TABLE_3_0_ENTRY_POINT>(Dump)) {
    Take(*Entry64, Entry64->TableMaximumSize);
    mDocumentRevision = Entry64->DocRev;
  } else {
    throw std::runtime_error(DumpFile + " is not a dump of SMBIOS tables");
  }
}

SMBIOS_TABLE_ENTRY_POINT SmbiosTables::EntryPoint(UINT32 Address) const {
  // Each half of the byte holds one decimal digit: version 2.8 gives 0x28, while 3.10 doesn't fit
  // and gives 0.
  const bool FitsBcd = mMajorVersion <= 9 && mMinorVersion <= 9;
  // The length has only 16 bits, so 70000 bytes would turn into 4464; Attach doesn't publish this
  // entry point for a table that large. The checksums and the counters start at 0.
  SMBIOS_TABLE_ENTRY_POINT Entry{
      .AnchorString = {'_', 'S', 'M', '_'},
      .EntryPointLength = sizeof Entry,
      .MajorVersion = mMajorVersion,
      .MinorVersion = mMinorVersion,
      .IntermediateAnchorString = {'_', 'D', 'M', 'I', '_'},
      .TableLength = static_cast<UINT16>(mStructures.size()),
      .TableAddress = Address,
      .SmbiosBcdRevision = static_cast<UINT8>(FitsBcd ? mMajorVersion << 4 | mMinorVersion : 0)};
  // The number of structures and the size of the largest are found by walking the table, so a
  // dump's own values for them are not used.
  for (const SmbiosStructure Each : SmbiosTable(BytesOfElements(mStructures))) {
    ++Entry.NumberOfSmbiosStructures;
    Entry.MaxStructureSize = std::max<UINTN>(Entry.MaxStructureSize, Each.Bytes().size());
  }
  // The intermediate checksum is part of the bytes that the second one covers, so it has to be in
  // place before that is computed.
  Entry.IntermediateChecksum =
      PlatChecksum8(BytesOf(Entry).subspan(offsetof(SMBIOS_TABLE_ENTRY_POINT, IntermediateAnchorString)));
  Entry.EntryPointStructureChecksum = PlatChecksum8(BytesOf(Entry));
  return Entry;
}

SMBIOS_TABLE_3_0_ENTRY_POINT SmbiosTables::EntryPoint64(UINT64 Address) const {
  SMBIOS_TABLE_3_0_ENTRY_POINT Entry{.AnchorString = {'_', 'S', 'M', '3', '_'},
                                     .EntryPointLength = sizeof Entry,
                                     .MajorVersion = mMajorVersion,
                                     .MinorVersion = mMinorVersion,
                                     .DocRev = mDocumentRevision,
                                     .EntryPointRevision = 1,
                                     .TableMaximumSize = static_cast<UINT32>(mStructures.size()),
                                     .TableAddress = Address};
  // Computed last, over the finished fields, while the checksum itself is still 0.
  Entry.EntryPointStructureChecksum = PlatChecksum8(BytesOf(Entry));
  return Entry;
}

EFI_STATUS SmbiosTables::Attach(EFI_SYSTEM_TABLE& System) {
  // Both entry points and the structures share one allocation. The alignment puts each entry point
  // on a 16-byte boundary and makes the pair 64 bytes long, so the structures begin at Base + 64.
  struct EntryPoints {
    alignas(16) SMBIOS_TABLE_ENTRY_POINT Old;
    alignas(16) SMBIOS_TABLE_3_0_ENTRY_POINT New;
  };
  EFI_BOOT_SERVICES& Boot = *System.BootServices;
  // On input this is the highest address allowed. The older entry point has 32 bits for the
  // table's address, so the allocation must lie below 4 GiB.
  EFI_PHYSICAL_ADDRESS Base = MAX_UINT32;
  // Memory of this type is kept after the boot services end, so an operating system can still read
  // the tables.
  TRY(Boot.AllocatePages(AllocateMaxAddress, EfiRuntimeServicesData,
                         EFI_SIZE_TO_PAGES(sizeof(EntryPoints) + mStructures.size()), &Base));
  const UINT32 Table = Base + sizeof(EntryPoints);
  std::ranges::copy(mStructures, reinterpret_cast<char*>(UINTN{Table}));
  // The entry points are built with the address at which the structures already lie, and only then
  // published.
  const auto* Entries = new (reinterpret_cast<void*>(Base)) EntryPoints{EntryPoint(Table), EntryPoint64(Table)};

  // A longer table is published through the 64-bit entry point alone, whose size field has 32
  // bits.
  if (mStructures.size() <= MAX_UINT16)
    TRY(Boot.InstallConfigurationTable(&SMBIOS_TABLE_ENTRY_POINT::Guid, &Entries->Old));
  return Boot.InstallConfigurationTable(&SMBIOS_TABLE_3_0_ENTRY_POINT::Guid, &Entries->New);
}
