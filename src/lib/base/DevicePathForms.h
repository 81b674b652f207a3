// The text form of each kind of device path node (UEFI 10.6.1), as one table that serves both directions.
#pragma once

#include <initializer_list>
#include <span>

#include "uefi/DevicePath.h"

namespace DevicePathForms {

enum class Style : UINT8 {
  // These are not written. A node has the form only if it agrees with the first three.
  Fixed,
  FixedPnpId,
  FixedGuid,
  Implied,

  Hex,
  Decimal,
  DriveBay,     // Decimal, and one more than what is stored.
  Signature,    // 0x and eight digits.
  Eui64,        // Sixteen digits.
  DashedEui64,  // 01-23-45-67-89-AB-CD-EF
  BigEndian,    // 0x and every byte in order.
  Bytes,        // Every byte in order.
  MacAddress,   // As many bytes as the interface type that follows calls for.
  Word,         // A keyword, or in hexadecimal a value that has none.
  WordOrDecimal,
  Zero,  // A placeholder.
  Guid,
  EisaId,
  Ipv4,
  Ipv6,
  PaddedAscii,

  // These take what follows the fixed part of the node.
  Data,
  Ascii,  // The nth terminated string.
  Uri,
  QuotedText,
  Addresses,
  Servers,
};

enum class Vocabulary : UINT8 {
  Channel,
  Drive,
  Default,
  Parity,
  StopBits,
  FlowControl,
  Transport,
  Ipv4Origin,
  Ipv6Origin,
  Digest,
  Authentication,
  IscsiTransport,
  Topology,
  SasDevice,
  SasLocation,
  SasConnection,
  Partitioning,
  BootDevice,
};

// An argument that is left out stands for the first keyword of its vocabulary.
struct Keyword {
  Vocabulary Set;
  UINT8 Value;
  const char* Name;
};

struct Field {
  Style Kind;
  UINT8 Offset = 0;
  UINT8 Size = 0;
  UINT8 Mask = 0;       // When not 0, the field is these bits of one byte.
  bool Detail = false;  // Left out of text that is only for display.
  UINT16 Argument = 0;  // The fixed value, the vocabulary, or which GUID or string it is.

  bool IsWritten() const { return Kind > Style::Implied; }
  UINT64 Read(const UINT8* Node) const;
  // False when the value does not fit.
  bool Write(UINT8* Node, UINT64 Value) const;
  const EFI_GUID& FixedGuid() const;
};

struct NodeKind {
  UINT8 Type;     // 0 for any.
  UINT8 SubType;  // 0 for any.
  UINT8 Size;
  bool Shortcut = false;
};

struct Form {
  const char* Name;
  NodeKind Kind;
  std::initializer_list<Field> Fields;

  bool Fits(std::span<const UINT8> Node) const;
};

// The first form that fits a node is the one to use; the last fits all.
std::span<const Form> Forms();
std::span<const Keyword> Keywords();

// Where the nth terminated string after the first Offset bytes begins, or the node's size when there is none.
UINTN FindString(std::span<const UINT8> Node, UINTN Offset, UINTN Index);

// An EISA id is three letters of five bits, the first one highest, below a 16-bit product number.
inline constexpr int kEisaLetterShifts[] = {10, 5, 0};
inline constexpr UINT32 kEisaLetterMask = 0x1F;

}  // namespace DevicePathForms
