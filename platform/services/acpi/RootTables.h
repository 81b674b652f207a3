// The ACPI root tables (RSDP, RSDT and XSDT) and the table protocol that adds tables to them and takes them away.
#pragma once

#include "lib/base/Vector.h"
#include "uefi/Acpi.h"
#include "uefi/protocol/AcpiTable.h"

// Pages of ACPI reclaim memory below 4 GiB, where the RSDT's 32-bit addresses reach. Freed with their owner.
class AcpiPages {
 public:
  constexpr AcpiPages() = default;
  AcpiPages(AcpiPages&& Other) noexcept { Swap(Other); }
  AcpiPages& operator=(AcpiPages&& Other) noexcept {
    AcpiPages(std::move(Other)).Swap(*this);
    return *this;
  }
  ~AcpiPages();

  static Result<AcpiPages> Allocate(UINTN Size);

  UINT8* Data() const { return reinterpret_cast<UINT8*>(static_cast<UINTN>(mAddress)); }
  UINT64 Address() const { return mAddress; }
  explicit operator bool() const { return mAddress != 0; }

 private:
  void Swap(AcpiPages& Other) {
    std::swap(mAddress, Other.mAddress);
    std::swap(mCount, Other.mCount);
  }

  EFI_PHYSICAL_ADDRESS mAddress = 0;
  UINTN mCount = 0;
};

class RootTables : public EFI_ACPI_TABLE_PROTOCOL, Pinned {
 public:
  RootTables();
  ~RootTables();

  // Builds the roots, keeping the tables that an older root already listed, and makes them the configuration
  // table of ACPI 2.0.
  EFI_STATUS Publish();

 private:
  struct Table {
    UINTN Key;
    AcpiPages Memory;
  };

  EFI_STATUS Install(const void* Buffer, UINTN Size, UINTN* Key);
  EFI_STATUS Uninstall(UINTN Key);

  void AdoptOlderRoot();
  // Lays out the roots anew from mEntries, in a larger block when they have outgrown theirs.
  EFI_STATUS Rewrite();

  Vector<UINT64> mEntries;  // The addresses that the roots list, in order.
  Vector<Table> mTables;    // Those installed here.
  AcpiPages mRoots;
  UINTN mCapacity = 0;
  UINTN mLastKey = 0;
  bool mIsPublished = false;
};
