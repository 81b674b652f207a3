// The SMBIOS protocol, for reading only, over the tables that the firmware has published.
#pragma once

#include "lib/base/Protocol.h"
#include "lib/base/Smbios.h"
#include "uefi/protocol/Smbios.h"

class SmbiosRecords : public EFI_SMBIOS_PROTOCOL {
 public:
  SmbiosRecords();

  // The 3.0 table, or else the 2.x one. EFI_NOT_FOUND when there is neither.
  EFI_STATUS ReadTables();

 private:
  template <class EntryPoint>
  EFI_STATUS ReadTable();
  EFI_STATUS List(SmbiosTable Table);
  EFI_STATUS Next(SMBIOS_HANDLE* Handle, const SMBIOS_TYPE* Type, const SMBIOS_STRUCTURE** Record,
                  EFI_HANDLE* Producer);

  Vector<const SMBIOS_STRUCTURE*> mRecords;
  UINTN mLatest = 0;  // The index of the latest answer, from which a walk goes on without a search.
};
