// TCP segments as they lie on the wire (RFC 9293), and the arithmetic of sequence numbers, which wraps.
#pragma once

#include <optional>

#include "lib/base/Vector.h"
#include "lib/net/Headers.h"

// Sequence numbers are compared modulo 2^32: A comes before B when B lies less than half the space ahead.
constexpr bool SeqBefore(UINT32 A, UINT32 B) { return static_cast<INT32>(A - B) < 0; }
constexpr bool SeqAtOrBefore(UINT32 A, UINT32 B) { return static_cast<INT32>(A - B) <= 0; }
// Whether Start <= Seq < Start + Length.
constexpr bool SeqWithin(UINT32 Seq, UINT32 Start, UINT32 Length) { return Seq - Start < Length; }

struct [[gnu::packed]] TcpHeader {
  static constexpr UINT8 kFin = 0x01, kSyn = 0x02, kRst = 0x04, kPsh = 0x08, kAck = 0x10, kUrg = 0x20;
  static constexpr UINT32 kMinLength = 20;
  static constexpr UINT32 kMaxLength = 60;

  BigEndian<UINT16> SourcePort;
  BigEndian<UINT16> DestinationPort;
  BigEndian<UINT32> Sequence;
  BigEndian<UINT32> Acknowledgement;
  UINT8 DataOffset;  // In words, in the high nibble.
  UINT8 Flags;
  BigEndian<UINT16> Window;
  UINT16 Checksum;
  BigEndian<UINT16> UrgentPointer;

  constexpr UINT32 Length() const { return (DataOffset >> 4) * 4U; }
};
static_assert(sizeof(TcpHeader) == 20);

// The options that this stack understands; others are skipped.
struct TcpOptions {
  std::optional<UINT16> MaxSegmentSize;
  std::optional<UINT8> WindowScale;
};

// A received segment whose checksum and lengths have been checked. Its views point into the datagram.
struct TcpSegment {
  UINT16 SourcePort;
  UINT16 DestinationPort;
  UINT32 Sequence;
  UINT32 Acknowledgement;
  UINT8 Flags;
  UINT32 Window;  // Not yet scaled.
  TcpOptions Options;
  ConstByteSpan Data;

  bool Has(UINT8 Flag) const { return (Flags & Flag) != 0; }
  // What the segment occupies of the sequence space: its data, and one each for SYN and FIN.
  UINT32 SpaceLength() const {
    return static_cast<UINT32>(Data.size()) + (Has(TcpHeader::kSyn) ? 1 : 0) + (Has(TcpHeader::kFin) ? 1 : 0);
  }
};

// EFI_PROTOCOL_ERROR for a segment that is too short, has a bad offset or a bad checksum. Addresses are in host order.
Result<TcpSegment> ParseTcpSegment(ConstByteSpan Bytes, UINT32 Source, UINT32 Destination);

// What to send: the header's fields, and options that only a SYN carries.
struct TcpOutgoing {
  UINT16 SourcePort;
  UINT16 DestinationPort;
  UINT32 Sequence;
  UINT32 Acknowledgement;
  UINT8 Flags;
  UINT16 Window;
  TcpOptions Options;
};

// Lays out a segment with its checksum into Into, which it replaces.
EFI_STATUS BuildTcpSegment(const TcpOutgoing& Header, ConstByteSpan Data, UINT32 Source, UINT32 Destination,
                           Buffer& Into);
