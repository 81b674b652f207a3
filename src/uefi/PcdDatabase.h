// The layout of a configuration database part, as the platform's build hands it to Tuneboard. The pre-boot (PEI)
// part arrives in a HOB, the boot-services (DXE) part in the driver's firmware file. Offsets count from the part's
// start.
#pragma once

#include "uefi/Types.h"

inline constexpr EFI_GUID kTuneboardFileGuid = "80CF7257-87AB-47F9-A3FE-D50B76D89541"_guid;
inline constexpr EFI_GUID kPcdDatabaseHobGuid = "EA296D92-0B69-423C-8C28-33B4E0A91268"_guid;
inline constexpr EFI_GUID kPcdDatabaseSignature = "3C7D193C-682C-4C14-A68F-552DEA4F437E"_guid;
inline constexpr UINT32 kPcdDatabaseVersion = 7;

struct PcdDatabaseImage {
  EFI_GUID Signature;
  UINT32 BuildVersion;
  UINT32 Length;  // Of the header and the tables; SKU delta records follow in the image.
  UINT64 SystemSkuId;
  UINT32 LengthForAllSkus;
  UINT32 UninitializedSize;      // Zeroes that follow Length in memory.
  UINT32 LocalTokenTableOffset;  // LocalTokenWord: the plain tokens, then the ex tokens
  UINT32 ExTokenTableOffset;     // ExTokenEntry
  UINT32 GuidTableOffset;        // EFI_GUID
  UINT32 StringTableOffset;      // Bytes; a string's index is its offset here
  UINT32 SizeTableOffset;        // PointerSize, one for each pointer token
  UINT32 SkuIdTableOffset;       // A UINT64 count, then as many UINT64 ids
  UINT32 NameTableOffset;        // PcdNameEntry, one for each token; 0 when there are no names
  UINT16 LocalTokenCount;
  UINT16 ExTokenCount;
  UINT16 GuidCount;
  UINT8 Padding[6];
};
static_assert(sizeof(PcdDatabaseImage) == 80 && offsetof(PcdDatabaseImage, LocalTokenCount) == 68);

// What lies at a token's offset.
enum class PcdStorage : UINT8 {
  Data = 0,       // The value
  String = 1,     // The UINT32 string index of the value
  Vpd = 4,        // The UINT32 offset of the value in the read-only product data
  Hii = 8,        // A HiiTokenHead
  HiiString = 9,  // A HiiTokenHead whose default value is a string index
};

struct LocalTokenWord {
  static constexpr UINT32 kBoolean = 1 << 20;

  static constexpr LocalTokenWord Of(PcdStorage Storage, UINT32 DatumSize, bool Boolean, UINT32 Offset) {
    return {static_cast<UINT32>(Storage) << 28 | DatumSize << 24 | (Boolean ? kBoolean : 0) | Offset};
  }

  constexpr PcdStorage Storage() const { return static_cast<PcdStorage>(Bits >> 28); }
  constexpr bool IsHii() const { return Storage() == PcdStorage::Hii || Storage() == PcdStorage::HiiString; }
  constexpr UINTN DatumSize() const { return Bits >> 24 & 0xF; }
  constexpr bool IsPointer() const { return DatumSize() == 0; }
  constexpr bool IsBoolean() const { return (Bits & kBoolean) != 0; }
  constexpr UINT32 Offset() const { return Bits & 0x00FF'FFFF & ~kBoolean; }

  UINT32 Bits;
};

struct PointerSize {
  UINT16 Maximum;
  UINT16 Current;
};

struct ExTokenEntry {
  UINT32 ExTokenNumber;
  UINT16 TokenNumber;  // Counted through both parts.
  UINT16 GuidIndex;
};
static_assert(sizeof(ExTokenEntry) == 8);

// A token that is a field of a UEFI variable.
struct HiiTokenHead {
  static constexpr UINT16 kReadOnly = 1;

  UINT32 NameIndex;
  UINT32 DefaultValueOffset;
  UINT16 GuidIndex;
  UINT16 ValueOffset;
  UINT32 Attributes;
  UINT16 Property;
  UINT16 Reserved;
};
static_assert(sizeof(HiiTokenHead) == 20);

struct PcdNameEntry {
  UINT32 SpaceNameIndex;
  UINT32 NameIndex;
};

// Each starts at a multiple of eight, and SkuPatch entries fill it up to its length.
struct [[gnu::packed]] SkuDeltaRecord {
  UINT64 SkuId;
  UINT64 ComparedSkuId;  // 0 for a delta against the defaults.
  UINT32 Length;
};
static_assert(sizeof(SkuDeltaRecord) == 20);

struct SkuPatch {
  constexpr UINT32 Offset() const { return Bits & 0x00FF'FFFF; }
  constexpr UINT8 Value() const { return Bits >> 24; }

  UINT32 Bits;
};
