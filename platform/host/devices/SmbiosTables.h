// The machine's SMBIOS structures, below 4 GiB and under both entry points.
#pragma once

#include "platform/host/Device.h"
#include "uefi/Smbios.h"

class SmbiosTables : public Device {
 public:
  // A small table that describes the host machine.
  SmbiosTables();

  // Structures, taken as they are: a damaged table is the reader's to cope with.
  SmbiosTables(std::string Structures, UINT8 MajorVersion, UINT8 MinorVersion);

  // A file as `dmidecode --dump-bin` writes it: an entry point whose address is the table's offset in the file.
  explicit SmbiosTables(const std::string& DumpFile);

  // A table too large for the 2.x entry point gets only the 3.0 one.
  EFI_STATUS Attach(EFI_SYSTEM_TABLE& System) override;

 private:
  SMBIOS_TABLE_ENTRY_POINT EntryPoint(UINT32 Address) const;
  SMBIOS_TABLE_3_0_ENTRY_POINT EntryPoint64(UINT64 Address) const;

  std::string mStructures;
  UINT8 mMajorVersion = 0, mMinorVersion = 0, mDocumentRevision = 0;
};
