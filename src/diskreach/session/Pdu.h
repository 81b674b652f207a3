// The iSCSI PDUs that an initiator sends and reads (RFC 3720 10): a 48-byte basic header of big-endian numbers, then
// the data segment, padded with zero bytes to a multiple of four. Digests are never negotiated, so none follow.
#pragma once

#include "lib/base/Endian.h"

inline constexpr UINTN kIscsiHeaderSize = 48;
inline constexpr UINT32 kIscsiPadding = 4;
// The Initiator and Target Transfer Tag that stand for none.
inline constexpr UINT32 kReservedTag = 0xFFFF'FFFF;

// The opcode is the low six bits of the first byte; the next bit marks an immediate command.
enum class IscsiOpcode : UINT8 {
  ScsiCommand = 0x01,
  LoginRequest = 0x03,
  DataOut = 0x05,
  NopIn = 0x20,
  ScsiResponse = 0x21,
  TextResponse = 0x24,
  DataIn = 0x25,
  LoginResponse = 0x23,
  ReadyToTransfer = 0x31,
  AsyncMessage = 0x32,
  FirstVendor = 0x3C,
  LastVendor = 0x3E,
  Reject = 0x3F,
};
inline constexpr UINT8 kOpcodeMask = 0x3F;
inline constexpr UINT8 kImmediateBit = 0x40;

constexpr UINT32 PaddedLength(UINT32 Length) {
  return Length + (kIscsiPadding - Length % kIscsiPadding) % kIscsiPadding;
}

// What every PDU has in the same place.
struct IscsiBasicHeader {
  UINT8 Opcode;
  UINT8 Flags;
  UINT8 OpcodeSpecific[2];
  UINT8 TotalAhsLength;  // In four-byte words.
  BigEndian24 DataSegmentLength;
  UINT8 Lun[8];
  BigEndian<UINT32> InitiatorTaskTag;
  UINT8 Rest[28];

  IscsiOpcode Code() const { return static_cast<IscsiOpcode>(Opcode & kOpcodeMask); }
};
static_assert(sizeof(IscsiBasicHeader) == kIscsiHeaderSize);

// Login: the flags byte holds the stages.
inline constexpr UINT8 kLoginTransit = 0x80;
inline constexpr UINT8 kLoginContinue = 0x40;
constexpr UINT8 CurrentStageOf(UINT8 Flags) { return (Flags >> 2) & 3; }
constexpr UINT8 NextStageOf(UINT8 Flags) { return Flags & 3; }
constexpr UINT8 StageFlags(UINT8 Current, UINT8 Next) { return static_cast<UINT8>((Current & 3) << 2 | (Next & 3)); }

struct LoginRequestHeader {
  UINT8 Opcode;
  UINT8 Flags;
  UINT8 VersionMax;
  UINT8 VersionMin;
  UINT8 TotalAhsLength;
  BigEndian24 DataSegmentLength;
  UINT8 Isid[6];
  BigEndian<UINT16> Tsih;
  BigEndian<UINT32> InitiatorTaskTag;
  BigEndian<UINT16> Cid;
  UINT8 Reserved1[2];
  BigEndian<UINT32> CmdSN;
  BigEndian<UINT32> ExpStatSN;
  UINT8 Reserved2[16];
};
static_assert(sizeof(LoginRequestHeader) == kIscsiHeaderSize);

struct LoginResponseHeader {
  UINT8 Opcode;
  UINT8 Flags;
  UINT8 VersionMax;
  UINT8 VersionActive;
  UINT8 TotalAhsLength;
  BigEndian24 DataSegmentLength;
  UINT8 Isid[6];
  BigEndian<UINT16> Tsih;
  BigEndian<UINT32> InitiatorTaskTag;
  UINT8 Reserved1[4];
  BigEndian<UINT32> StatSN;
  BigEndian<UINT32> ExpCmdSN;
  BigEndian<UINT32> MaxCmdSN;
  UINT8 StatusClass;
  UINT8 StatusDetail;
  UINT8 Reserved2[10];
};
static_assert(sizeof(LoginResponseHeader) == kIscsiHeaderSize);

inline constexpr UINT8 kStatusClassSuccess = 0;
inline constexpr UINT8 kStatusClassRedirection = 1;

// SCSI Command flags.
inline constexpr UINT8 kFinalBit = 0x80;
inline constexpr UINT8 kCommandRead = 0x40;
inline constexpr UINT8 kCommandWrite = 0x20;
inline constexpr UINT8 kSimpleTask = 1;

struct ScsiCommandHeader {
  UINT8 Opcode;
  UINT8 Flags;
  UINT8 Reserved[2];
  UINT8 TotalAhsLength;
  BigEndian24 DataSegmentLength;
  UINT8 Lun[8];
  BigEndian<UINT32> InitiatorTaskTag;
  BigEndian<UINT32> ExpectedDataTransferLength;
  BigEndian<UINT32> CmdSN;
  BigEndian<UINT32> ExpStatSN;
  UINT8 Cdb[16];
};
static_assert(sizeof(ScsiCommandHeader) == kIscsiHeaderSize);

// Additional header segments of a command (RFC 3720 10.2.2): a two-byte length that counts from the byte after the
// type and its reserved byte, the type, then the data.
inline constexpr UINT8 kExtendedCdbAhs = 1;
inline constexpr UINT8 kExpectedReadLengthAhs = 2;
inline constexpr UINTN kShortCdbSize = 16;

struct ExpectedReadLengthAhs {
  BigEndian<UINT16> AhsLength;
  UINT8 AhsType;
  UINT8 Reserved;
  BigEndian<UINT32> ReadLength;
};
static_assert(sizeof(ExpectedReadLengthAhs) == 8);

// The residual flags of a SCSI Response (bidirectional read overflow and underflow, then those of the transfer) and of
// a Data-In with status.
inline constexpr UINT8 kReadResidualOverflow = 0x10;
inline constexpr UINT8 kReadResidualUnderflow = 0x08;
inline constexpr UINT8 kResidualOverflow = 0x04;
inline constexpr UINT8 kResidualUnderflow = 0x02;
inline constexpr UINT8 kDataInStatus = 0x01;

struct ScsiResponseHeader {
  UINT8 Opcode;
  UINT8 Flags;
  UINT8 Response;
  UINT8 Status;
  UINT8 TotalAhsLength;
  BigEndian24 DataSegmentLength;
  UINT8 Reserved[8];
  BigEndian<UINT32> InitiatorTaskTag;
  BigEndian<UINT32> SnackTag;
  BigEndian<UINT32> StatSN;
  BigEndian<UINT32> ExpCmdSN;
  BigEndian<UINT32> MaxCmdSN;
  BigEndian<UINT32> ExpDataSN;
  BigEndian<UINT32> ReadResidualCount;
  BigEndian<UINT32> ResidualCount;
};
static_assert(sizeof(ScsiResponseHeader) == kIscsiHeaderSize);

struct DataInHeader {
  UINT8 Opcode;
  UINT8 Flags;
  UINT8 Reserved1;
  UINT8 Status;
  UINT8 TotalAhsLength;
  BigEndian24 DataSegmentLength;
  UINT8 Lun[8];
  BigEndian<UINT32> InitiatorTaskTag;
  BigEndian<UINT32> TargetTransferTag;
  BigEndian<UINT32> StatSN;
  BigEndian<UINT32> ExpCmdSN;
  BigEndian<UINT32> MaxCmdSN;
  BigEndian<UINT32> DataSN;
  BigEndian<UINT32> BufferOffset;
  BigEndian<UINT32> ResidualCount;
};
static_assert(sizeof(DataInHeader) == kIscsiHeaderSize);

struct DataOutHeader {
  UINT8 Opcode;
  UINT8 Flags;
  UINT8 Reserved1[2];
  UINT8 TotalAhsLength;
  BigEndian24 DataSegmentLength;
  UINT8 Lun[8];
  BigEndian<UINT32> InitiatorTaskTag;
  BigEndian<UINT32> TargetTransferTag;
  UINT8 Reserved2[4];
  BigEndian<UINT32> ExpStatSN;
  UINT8 Reserved3[4];
  BigEndian<UINT32> DataSN;
  BigEndian<UINT32> BufferOffset;
  UINT8 Reserved4[4];
};
static_assert(sizeof(DataOutHeader) == kIscsiHeaderSize);

struct ReadyToTransferHeader {
  UINT8 Opcode;
  UINT8 Flags;
  UINT8 Reserved1[2];
  UINT8 TotalAhsLength;
  BigEndian24 DataSegmentLength;
  UINT8 Lun[8];
  BigEndian<UINT32> InitiatorTaskTag;
  BigEndian<UINT32> TargetTransferTag;
  BigEndian<UINT32> StatSN;
  BigEndian<UINT32> ExpCmdSN;
  BigEndian<UINT32> MaxCmdSN;
  BigEndian<UINT32> R2TSN;
  BigEndian<UINT32> BufferOffset;
  BigEndian<UINT32> DesiredDataTransferLength;
};
static_assert(sizeof(ReadyToTransferHeader) == kIscsiHeaderSize);

struct NopInHeader {
  UINT8 Opcode;
  UINT8 Flags;
  UINT8 Reserved1[2];
  UINT8 TotalAhsLength;
  BigEndian24 DataSegmentLength;
  UINT8 Lun[8];
  BigEndian<UINT32> InitiatorTaskTag;
  BigEndian<UINT32> TargetTransferTag;
  BigEndian<UINT32> StatSN;
  BigEndian<UINT32> ExpCmdSN;
  BigEndian<UINT32> MaxCmdSN;
  UINT8 Reserved2[12];
};
static_assert(sizeof(NopInHeader) == kIscsiHeaderSize);
