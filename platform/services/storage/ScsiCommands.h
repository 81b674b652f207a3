// The SCSI commands that a disk is driven with (SPC-4, SBC-3): their operation codes, CDBs and answers.
#pragma once

#include "lib/base/Endian.h"

enum ScsiOperation : UINT8 {
  kTestUnitReady = 0x00,
  kRequestSense = 0x03,
  kInquiry = 0x12,
  kReadCapacity10 = 0x25,
  kRead10 = 0x28,
  kWrite10 = 0x2A,
  kSynchronizeCache10 = 0x35,
  kRead16 = 0x88,
  kWrite16 = 0x8A,
  kServiceActionIn16 = 0x9E,
};
inline constexpr UINT8 kReadCapacity16Action = 0x10;

inline constexpr UINT8 kDirectAccessDevice = 0x00;

// Fixed-format sense data (SPC-4 4.5.3), as far as a disk driver looks.
struct ScsiSense {
  UINT8 ResponseCode;
  UINT8 Obsolete;
  UINT8 SenseKey;  // In the low nibble.
  UINT8 Information[4];
  UINT8 AdditionalLength;
  UINT8 CommandSpecific[4];
  UINT8 AdditionalSenseCode;
  UINT8 Qualifier;
};
static_assert(sizeof(ScsiSense) == 14);

enum class SenseKey : UINT8 {
  NoSense = 0x0,
  RecoveredError = 0x1,
  NotReady = 0x2,
  MediumError = 0x3,
  HardwareError = 0x4,
  IllegalRequest = 0x5,
  UnitAttention = 0x6,
  DataProtect = 0x7,
};
inline constexpr UINT8 kMediumNotPresent = 0x3A;

struct ScsiCdb10 {
  UINT8 Operation;
  UINT8 Flags;
  BigEndian<UINT32> Lba;
  UINT8 Group;
  BigEndian<UINT16> Length;
  UINT8 Control;
};
static_assert(sizeof(ScsiCdb10) == 10);

struct ScsiCdb16 {
  UINT8 Operation;
  UINT8 Flags;  // The service action, for SERVICE ACTION IN.
  BigEndian<UINT64> Lba;
  BigEndian<UINT32> Length;
  UINT8 Group;
  UINT8 Control;
};
static_assert(sizeof(ScsiCdb16) == 16);

struct ScsiInquiryCdb {
  UINT8 Operation;
  UINT8 Flags;
  UINT8 Page;
  BigEndian<UINT16> Length;
  UINT8 Control;
};
static_assert(sizeof(ScsiInquiryCdb) == 6);

struct ScsiCapacity10 {
  BigEndian<UINT32> LastLba;
  BigEndian<UINT32> BlockSize;
};
static_assert(sizeof(ScsiCapacity10) == 8);

struct ScsiCapacity16 {
  BigEndian<UINT64> LastLba;
  BigEndian<UINT32> BlockSize;
  UINT8 Protection;
  UINT8 BlocksPerPhysicalExponent;     // In the low nibble.
  BigEndian<UINT16> LowestAlignedLba;  // In the low 14 bits.
  UINT8 Reserved[16];
};
static_assert(sizeof(ScsiCapacity16) == 32);
