// Keeping the RSDT, the XSDT and the RSDP that leads to them right, with their checksums, as tables come and go.
#include "platform/services/acpi/RootTables.h"

#include "lib/base/Protocol.h"
#include "lib/base/Reader.h"

namespace {

constexpr UINTN kPageSize = 4096;
constexpr EFI_PHYSICAL_ADDRESS kBelow4GiB = 0xFFFF'FFFF;
constexpr UINTN kFirstCapacity = 16;

constexpr CHAR8 kOemId[6] = {'B', 'R', 'I', 'M', 'W', 'K'};
constexpr UINT64 kOemTableId = 0x4B43'4957'4D49'5242;  // "BRIMWICK"
constexpr UINT32 kCreatorId = 0x4B57'5242;             // "BRWK"

constexpr UINT32 Signature(const char (&Letters)[5]) {
  return UINT32{static_cast<UINT8>(Letters[0])} | UINT32{static_cast<UINT8>(Letters[1])} << 8 |
         UINT32{static_cast<UINT8>(Letters[2])} << 16 | UINT32{static_cast<UINT8>(Letters[3])} << 24;
}

// Tables that the roots never list: the roots themselves, and those that the FADT points to.
constexpr UINT32 kUnlisted[] = {Signature("RSDT"), Signature("XSDT"), Signature("FACS"), Signature("DSDT")};

constexpr UINTN kRsdpSpace = 48;  // The RSDP, and room for the RSDT to start on a multiple of 16.
constexpr UINTN kRsdp1Length = offsetof(EFI_ACPI_ROOT_SYSTEM_DESCRIPTION_POINTER, Length);

UINTN RsdtLength(UINTN Count) { return sizeof(EFI_ACPI_DESCRIPTION_HEADER) + Count * sizeof(UINT32); }
UINTN XsdtLength(UINTN Count) { return sizeof(EFI_ACPI_DESCRIPTION_HEADER) + Count * sizeof(UINT64); }
UINTN XsdtOffset(UINTN Capacity) { return (kRsdpSpace + RsdtLength(Capacity) + 7) & ~UINTN{7}; }
UINTN RootsSize(UINTN Capacity) { return XsdtOffset(Capacity) + XsdtLength(Capacity); }

void Seal(ByteSpan Table, UINTN ChecksumOffset) {
  Table[ChecksumOffset] = 0;
  Table[ChecksumOffset] = PlatChecksum8(Table);
}

void WriteRootHeader(UINT8* At, UINT32 Name, UINTN Length) {
  EFI_ACPI_DESCRIPTION_HEADER Header{.Signature = Name,
                                     .Length = static_cast<UINT32>(Length),
                                     .Revision = 1,
                                     .OemTableId = kOemTableId,
                                     .OemRevision = 1,
                                     .CreatorId = kCreatorId,
                                     .CreatorRevision = 1};
  PlatMemCopy(Header.OemId, kOemId, sizeof(kOemId));
  PlatMemCopy(At, &Header, sizeof(Header));
}

}  // namespace

AcpiPages::~AcpiPages() {
  if (mAddress != 0)
    gBS->FreePages(mAddress, mCount);
}

Result<AcpiPages> AcpiPages::Allocate(UINTN Size) {
  AcpiPages New;
  New.mCount = (Size + kPageSize - 1) / kPageSize;
  EFI_PHYSICAL_ADDRESS Address = kBelow4GiB;
  TRY(gBS->AllocatePages(AllocateMaxAddress, EfiACPIReclaimMemory, New.mCount, &Address));
  New.mAddress = Address;
  PlatMemZero(New.Data(), New.mCount * kPageSize);
  return New;
}

RootTables::RootTables()
    : EFI_ACPI_TABLE_PROTOCOL{.InstallAcpiTable = Method<&RootTables::Install>,
                              .UninstallAcpiTable = Method<&RootTables::Uninstall>} {}

RootTables::~RootTables() {
  if (mIsPublished)
    gBS->InstallConfigurationTable(&EFI_ACPI_20_TABLE_GUID, nullptr);
}

EFI_STATUS RootTables::Publish() {
  AdoptOlderRoot();
  TRY(Rewrite());
  TRY(gBS->InstallConfigurationTable(&EFI_ACPI_20_TABLE_GUID, mRoots.Data()));
  mIsPublished = true;
  return EFI_SUCCESS;
}

// Firmware that had tables of its own keeps them listed; they belong to it, so they have no key here.
void RootTables::AdoptOlderRoot() {
  const auto* const Rsdp =
      static_cast<const EFI_ACPI_ROOT_SYSTEM_DESCRIPTION_POINTER*>(PlatConfigTableLookup(EFI_ACPI_20_TABLE_GUID));
  if (Rsdp == nullptr || Rsdp->Revision < 2 || Rsdp->XsdtAddress == 0)
    return;
  const auto* const Xsdt = reinterpret_cast<const UINT8*>(static_cast<UINTN>(Rsdp->XsdtAddress));
  const auto Header = ReadAt<EFI_ACPI_DESCRIPTION_HEADER>({Xsdt, sizeof(EFI_ACPI_DESCRIPTION_HEADER)});
  if (!Header || Header->Length < sizeof(EFI_ACPI_DESCRIPTION_HEADER))
    return;
  const ConstByteSpan Entries{Xsdt + sizeof(EFI_ACPI_DESCRIPTION_HEADER),
                              Header->Length - sizeof(EFI_ACPI_DESCRIPTION_HEADER)};
  for (UINTN Offset = 0; Offset + sizeof(UINT64) <= Entries.size(); Offset += sizeof(UINT64)) {
    if (const UINT64 Address = *ReadAt<UINT64>(Entries, Offset); Address != 0)
      static_cast<void>(mEntries.Append(Address));
  }
}

EFI_STATUS RootTables::Rewrite() {
  if (mEntries.size() > mCapacity || !mRoots) {
    UINTN Capacity = std::max(mCapacity, kFirstCapacity);
    while (Capacity < mEntries.size())
      Capacity *= 2;
    AcpiPages Larger = TRY(AcpiPages::Allocate(RootsSize(Capacity)));
    if (mIsPublished)
      TRY(gBS->InstallConfigurationTable(&EFI_ACPI_20_TABLE_GUID, Larger.Data()));
    mRoots = std::move(Larger);
    mCapacity = Capacity;
  }

  UINT8* const Base = mRoots.Data();
  const UINTN Count = mEntries.size();
  UINT8* const Rsdt = Base + kRsdpSpace;
  UINT8* const Xsdt = Base + XsdtOffset(mCapacity);
  WriteRootHeader(Rsdt, Signature("RSDT"), RsdtLength(Count));
  WriteRootHeader(Xsdt, Signature("XSDT"), XsdtLength(Count));
  for (UINTN Index = 0; Index < Count; ++Index) {
    // A table above 4 GiB is listed in the XSDT alone; the RSDT is for what a 32-bit reader can reach.
    const UINT32 Low = mEntries[Index] <= kBelow4GiB ? static_cast<UINT32>(mEntries[Index]) : 0;
    PlatMemCopy(Rsdt + RsdtLength(Index), &Low, sizeof(Low));
    PlatMemCopy(Xsdt + XsdtLength(Index), &mEntries[Index], sizeof(UINT64));
  }
  Seal({Rsdt, RsdtLength(Count)}, offsetof(EFI_ACPI_DESCRIPTION_HEADER, Checksum));
  Seal({Xsdt, XsdtLength(Count)}, offsetof(EFI_ACPI_DESCRIPTION_HEADER, Checksum));

  EFI_ACPI_ROOT_SYSTEM_DESCRIPTION_POINTER Rsdp{.Signature = {'R', 'S', 'D', ' ', 'P', 'T', 'R', ' '},
                                                .Revision = 2,
                                                .RsdtAddress = static_cast<UINT32>(mRoots.Address() + kRsdpSpace),
                                                .Length = sizeof(EFI_ACPI_ROOT_SYSTEM_DESCRIPTION_POINTER),
                                                .XsdtAddress = mRoots.Address() + XsdtOffset(mCapacity)};
  PlatMemCopy(Rsdp.OemId, kOemId, sizeof(kOemId));
  PlatMemCopy(Base, &Rsdp, sizeof(Rsdp));
  Seal({Base, kRsdp1Length}, offsetof(EFI_ACPI_ROOT_SYSTEM_DESCRIPTION_POINTER, Checksum));
  Seal({Base, sizeof(Rsdp)}, offsetof(EFI_ACPI_ROOT_SYSTEM_DESCRIPTION_POINTER, ExtendedChecksum));
  return EFI_SUCCESS;
}

// The table is copied and its checksum made right; the roots list the copy last.
EFI_STATUS RootTables::Install(const void* Buffer, UINTN Size, UINTN* Key) {
  if (Buffer == nullptr || Key == nullptr || Size < sizeof(EFI_ACPI_DESCRIPTION_HEADER))
    return EFI_INVALID_PARAMETER;
  const auto Header = *ReadAt<EFI_ACPI_DESCRIPTION_HEADER>({static_cast<const UINT8*>(Buffer), Size});
  if (Header.Length != Size)
    return EFI_INVALID_PARAMETER;
  if (std::ranges::find(kUnlisted, Header.Signature) != std::end(kUnlisted))
    return EFI_UNSUPPORTED;

  TRY(mEntries.Reserve(mEntries.size() + 1));
  TRY(mTables.Reserve(mTables.size() + 1));
  AcpiPages Copy = TRY(AcpiPages::Allocate(Size));
  PlatMemCopy(Copy.Data(), Buffer, Size);
  Seal({Copy.Data(), Size}, offsetof(EFI_ACPI_DESCRIPTION_HEADER, Checksum));

  static_cast<void>(mEntries.Append(Copy.Address()));
  if (const EFI_STATUS Status = Rewrite(); EFI_ERROR(Status)) {
    mEntries.Truncate(mEntries.size() - 1);
    return Status;
  }
  *Key = ++mLastKey;
  static_cast<void>(mTables.Append({*Key, std::move(Copy)}));
  return EFI_SUCCESS;
}

EFI_STATUS RootTables::Uninstall(UINTN Key) {
  const auto Found = std::ranges::find(mTables, Key, &Table::Key);
  if (Found == mTables.end())
    return EFI_NOT_FOUND;
  const UINT64 Address = Found->Memory.Address();
  mEntries.EraseIf([Address](UINT64 Entry) { return Entry == Address; });
  mTables.Erase(Found - mTables.begin());
  return Rewrite();  // It only shrinks, so it cannot fail.
}
