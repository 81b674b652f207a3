// The other hosts on Netherd's wire. Their datagrams are laid out and summed here, apart from the driver's own code.
#pragma once

#include "lib/net/Address.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Wire.h"
#include "uefi/protocol/Ip4Config2.h"

using Octets = std::vector<UINT8>;

constexpr UINT32 Ip4(UINT8 A, UINT8 B, UINT8 C, UINT8 D) { return UINT32{A} << 24 | B << 16 | C << 8 | D; }

inline constexpr UINT32 kStation = Ip4(10, 0, 0, 2);
inline constexpr UINT32 kStationMask = Ip4(255, 255, 255, 0);
inline constexpr UINT32 kNeighbour = Ip4(10, 0, 0, 1);
inline constexpr UINT32 kSilentHost = Ip4(10, 0, 0, 99);  // The one address for which nobody answers ARP.
inline constexpr UINT8 kTestProtocol = 253;

struct TestDatagram {
  static constexpr UINT16 kDontFragment = 0x4000;
  static constexpr UINT16 kMore = 0x2000;

  // For the first adapter.
  Frame ToFrame() const;
  // Throws if a length or the checksum is wrong.
  static TestDatagram FromFrame(const Frame& Bytes);

  // The payload from Start to End, as a fragment.
  TestDatagram Piece(size_t Start, size_t End) const;

  UINT32 Source = kNeighbour;
  UINT32 Destination = kStation;
  UINT8 Protocol = kTestProtocol;
  UINT8 TypeOfService = 0;
  UINT8 TimeToLive = 64;
  UINT16 Id = 7;
  UINT16 Fragment = 0;
  Octets Options;
  Octets Payload;
  UINT32 NextHop = 0;  // Of one that was sent: the last four bytes of the hardware address that it went to.
};

// Bytes that do not repeat within a fragment's distance.
Octets Pattern(size_t Size);

// An ICMP or IGMP message, with its checksum.
Octets ControlMessage(UINT8 Type, UINT8 Code, UINT32 Word, const Octets& Body = {});

// Has every host but the silent one answer ARP, as 02:00 followed by its address.
void AnswerArp(Wire& Cable);

// The IPv4 frames among those sent since the last call.
std::vector<TestDatagram> TakeDatagrams(Wire& Cable);

// Starts Netherd and what it needs, then the drivers named in Above, connects all, and returns Netherd's image.
EFI_HANDLE StartNetherd(TestMachine& Firmware, std::initializer_list<std::string_view> Above = {});

EFI_STATUS SetConfigItem(EFI_HANDLE Controller, EFI_IP4_CONFIG2_DATA_TYPE Type, const std::vector<UINT32>& Addresses);
EFI_STATUS SetConfigPolicy(EFI_HANDLE Controller, UINT32 Policy);
