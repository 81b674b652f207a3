// Listing the structures of a table, and walking the list by handle.
#include "platform/services/records/SmbiosRecords.h"

// Lists the firmware's SMBIOS structures once and then answers walks over that list. ReadTables
// picks the entry point, and List keeps pointers into its table, not copies, so the table must
// stay in place. Next looks up the caller's handle, steps past it and returns the following
// structure of the wanted type.
SmbiosRecords::SmbiosRecords()
    : EFI_SMBIOS_PROTOCOL{kUnsupported, kUnsupported, kUnsupported, Method<&SmbiosRecords::Next>} {}

template <class EntryPoint>
EFI_STATUS SmbiosRecords::ReadTable() {
  const auto* Entry = static_cast<const EntryPoint*>(PlatConfigTableLookup(EntryPoint::Guid));
  if (Entry == nullptr || !HasSmbiosAnchor(*Entry))
    return EFI_NOT_FOUND;
  MajorVersion = Entry->MajorVersion;
  MinorVersion = Entry->MinorVersion;
  return List(SmbiosTable(*Entry));
}

EFI_STATUS SmbiosRecords::ReadTables() {
  const EFI_STATUS Status = ReadTable<SMBIOS_TABLE_3_0_ENTRY_POINT>();
  // Only a missing table leads to the older entry point. After any other failure the list may be
  // partly filled, and a second table must not be added to it.
  return Status != EFI_NOT_FOUND ? Status : ReadTable<SMBIOS_TABLE_ENTRY_POINT>();
}

// A walk goes by handle, so one that is used twice, or that means "the first", would send it round for ever.
EFI_STATUS SmbiosRecords::List(SmbiosTable Table) {
  // One flag for each of the 65,536 possible handles, so a handle serves directly as the index.
  Vector<bool> Used = TRY(Vector<bool>::OfSize(MAX_UINT16 + 1));
  Used[SMBIOS_HANDLE_PI_RESERVED] = true;
  for (const SmbiosStructure Structure : Table)
    if (!std::exchange(Used[Structure.Header().Handle], true))
      TRY(mRecords.Append(&Structure.Header()));
  return EFI_SUCCESS;
}

EFI_STATUS SmbiosRecords::Next(SMBIOS_HANDLE* Handle, const SMBIOS_TYPE* Type, const SMBIOS_STRUCTURE** Record,
                               EFI_HANDLE* Producer) {
  if (Handle == nullptr || Record == nullptr)
    return EFI_INVALID_PARAMETER;
  UINTN Index = 0;
  if (*Handle != SMBIOS_HANDLE_PI_RESERVED) {
    if (mLatest < mRecords.size() && mRecords[mLatest]->Handle == *Handle)
      Index = mLatest;
    // The increment leaves Index one past the match: with handles 5, 9 and 12, a caller at 9 goes
    // on from index 2. After the last handle, or an unknown one, Index equals the size and the
    // walk ends.
    while (Index < mRecords.size() && mRecords[Index++]->Handle != *Handle) {
    }
  }
  while (Index < mRecords.size() && Type != nullptr && mRecords[Index]->Type != *Type)
    ++Index;

  // The reserved handle stands for the start, so calling again after the end begins a new walk.
  if (Index == mRecords.size()) {
    *Handle = SMBIOS_HANDLE_PI_RESERVED;
    return EFI_NOT_FOUND;
  }
  mLatest = Index;
  *Record = mRecords[Index];
  *Handle = mRecords[Index]->Handle;
  if (Producer != nullptr)
    *Producer = nullptr;
  return EFI_SUCCESS;
}
