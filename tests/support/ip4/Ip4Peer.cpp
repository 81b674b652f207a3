// Building and reading the frames of the other hosts.
#include "tests/support/ip4/Ip4Peer.h"

#include <stdexcept>

#include "lib/base/Protocol.h"

namespace {

// Two hardware addresses of six bytes and the two-byte type; the IP header starts at this offset.
constexpr size_t kLinkHeader = 14;
constexpr size_t kFixedHeader = 20;

void Put(Octets& Bytes, UINT64 Number, int Width) {
  // Network order, highest byte first: 0x0800 with a width of 2 appends 08, then 00. Bits above
  // the width are dropped.
  while (Width-- > 0)
    Bytes.push_back(Number >> 8 * Width);
}

void Put(Octets& Bytes, const Octets& More) { Bytes.insert(Bytes.end(), More.begin(), More.end()); }

UINT32 Get(const Octets& Bytes, size_t Offset, size_t Width) {
  UINT32 Number = 0;
  // The access through at() makes a frame that is too short throw instead of yielding stray bytes.
  for (size_t Index = Offset; Index < Offset + Width; ++Index)
    Number = Number << 8 | Bytes.at(Index);
  return Number;
}

// The Internet checksum: big-endian 16-bit words are added, carries folded back in, and the result
// inverted. 0x1234 + 0xF000 = 0x10234 folds to 0x0235 and gives 0xFDCA. An odd last byte counts as
// a high byte. Over data that already holds its right checksum the result is 0, which FromFrame
// relies on.
UINT16 Checksum(std::span<const UINT8> Bytes) {
  UINT64 Sum = 0;
  for (size_t Index = 0; Index < Bytes.size(); ++Index)
    Sum += Bytes[Index] << (Index % 2 == 0 ? 8 : 0);
  while (Sum > 0xFFFF)
    Sum = (Sum & 0xFFFF) + (Sum >> 16);
  return ~Sum;
}

// The two bytes at Field are summed as well, so they must still be zero here.
void Seal(std::span<UINT8> Bytes, size_t Field) {
  const UINT16 Sum = Checksum(Bytes);
  Bytes[Field] = Sum >> 8;
  Bytes[Field + 1] = Sum;
}

UINT64 MacOf(UINT32 Host) { return 0x0200'0000'0000 | Host; }

}  // namespace

Frame TestDatagram::ToFrame() const {
  const bool IsGroup = Destination >> 28 == 0xE;
  const size_t HeaderSize = kFixedHeader + Options.size();
  Frame Bytes;
  Put(Bytes, IsGroup ? 0x0100'5E00'0000 | (Destination & 0x7F'FFFF) : 0x5254'0012'3456, 6);
  Put(Bytes, MacOf(Source), 6);
  Put(Bytes, 0x0800, 2);
  // Version 4 and the header's length in 32-bit words, 0x45 without options and 0x46 with four
  // bytes of them. The size of Options must therefore be a multiple of four.
  Put(Bytes, {static_cast<UINT8>(0x40 | HeaderSize / 4), TypeOfService});
  Put(Bytes, HeaderSize + Payload.size(), 2);
  Put(Bytes, Id, 2);
  Put(Bytes, Fragment, 2);
  Put(Bytes, {TimeToLive, Protocol, 0, 0});
  Put(Bytes, Source, 4);
  Put(Bytes, Destination, 4);
  Put(Bytes, Options);
  // The IPv4 checksum covers the header alone, so it is set before the payload is appended.
  Seal(std::span(Bytes).subspan(kLinkHeader), 10);
  Put(Bytes, Payload);
  return Bytes;
}

TestDatagram TestDatagram::FromFrame(const Frame& Bytes) {
  // Needs at least the 14 bytes of the link header. TakeDatagrams has read the type field by then,
  // which throws on anything shorter.
  const Octets Ip(Bytes.begin() + kLinkHeader, Bytes.end());
  const size_t HeaderSize = (Ip.at(0) & 0xF) * 4;
  const size_t Total = Get(Ip, 2, 2);
  // Bytes beyond Total are allowed, because short Ethernet frames are padded; the payload below
  // stops at Total and leaves them out.
  if (Ip[0] >> 4 != 4 || HeaderSize > Total || Total > Ip.size() || Checksum({Ip.data(), HeaderSize}) != 0)
    throw std::runtime_error("a malformed datagram was sent");
  return {.Source = Get(Ip, 12, 4),
          .Destination = Get(Ip, 16, 4),
          .Protocol = Ip[9],
          .TypeOfService = Ip[1],
          .TimeToLive = Ip[8],
          .Id = static_cast<UINT16>(Get(Ip, 4, 2)),
          .Fragment = static_cast<UINT16>(Get(Ip, 6, 2)),
          .Options = {Ip.begin() + kFixedHeader, Ip.begin() + HeaderSize},
          .Payload = {Ip.begin() + HeaderSize, Ip.begin() + Total},
          .NextHop = Get(Bytes, 2, 4)};
}

TestDatagram TestDatagram::Piece(size_t Start, size_t End) const {
  TestDatagram Cut = *this;
  Cut.Payload = {Payload.begin() + Start, Payload.begin() + End};
  // The offset is counted in units of eight bytes, so Start must be a multiple of 8. Piece(1480,
  // 2960) of 3000 bytes gives 185 | 0x2000 = 0x20B9; a piece that reaches the end has no kMore.
  Cut.Fragment = Start / 8 | (End < Payload.size() ? kMore : 0);
  return Cut;
}

Octets Pattern(size_t Size) {
  Octets Bytes(Size);
  // Each run of 251 bytes starts one higher than the last: byte 0 is 0, byte 251 is 1, byte 502 is
  // 2. Data that lands 251 bytes off is therefore still noticed.
  for (size_t Index = 0; Index < Size; ++Index)
    Bytes[Index] = Index % 251 + Index / 251;
  return Bytes;
}

Octets ControlMessage(UINT8 Type, UINT8 Code, UINT32 Word, const Octets& Body) {
  Octets Message{Type, Code, 0, 0};
  Put(Message, Word, 4);
  Put(Message, Body);
  Seal(Message, 2);
  return Message;
}

void AnswerArp(Wire& Cable) {
  Cable.Peer = [&Cable](const Frame& Question) {
    // Only ARP requests (operation 1) get an answer; offset 38 holds the address that is asked
    // for.
    if (Get(Question, 12, 2) != 0x0806 || Get(Question, 20, 2) != 1 || Get(Question, 38, 4) == kSilentHost)
      return;
    const UINT32 Asked = Get(Question, 38, 4);
    Frame Answer(Question.begin() + 6, Question.begin() + 12);
    Put(Answer, MacOf(Asked), 6);
    Put(Answer, {0x08, 0x06, 0, 1, 0x08, 0, 6, 4, 0, 2});
    Put(Answer, MacOf(Asked), 6);
    Put(Answer, Asked, 4);
    // The asker's own hardware and IP address, ten bytes from offset 22, become the target of the
    // answer.
    Put(Answer, {Question.begin() + 22, Question.begin() + 32});
    Cable.Inject(Answer);
  };
}

std::vector<TestDatagram> TakeDatagrams(Wire& Cable) {
  std::vector<TestDatagram> Datagrams;
  for (const Frame& Sent : Cable.TakeSent()) {
    if (Get(Sent, 12, 2) == 0x0800)
      Datagrams.push_back(TestDatagram::FromFrame(Sent));
  }
  return Datagrams;
}

EFI_HANDLE StartNetherd(TestMachine& Firmware, std::initializer_list<std::string_view> Above) {
  Firmware.StartDriver("HiiServices");
  Firmware.StartDriver("Network");
  const EFI_HANDLE Image = Firmware.StartDriver("Netherd");
  for (const std::string_view Driver : Above)
    Firmware.StartDriver(Driver);
  // Connecting comes after every driver has started, so that the recursive connect can bind the
  // ones in Above too.
  const Vector<EFI_HANDLE> Adapters = LocateHandles(EFI_SIMPLE_NETWORK_PROTOCOL::Guid).value();
  for (const EFI_HANDLE Adapter : Adapters)
    gBS->ConnectController(Adapter, nullptr, nullptr, TRUE);
  return Image;
}

EFI_STATUS SetConfigItem(EFI_HANDLE Controller, EFI_IP4_CONFIG2_DATA_TYPE Type, const std::vector<UINT32>& Addresses) {
  Octets Data;
  for (const UINT32 Address : Addresses)
    Put(Data, Address, 4);
  auto* const Config2 = TRY(HandleProtocol<EFI_IP4_CONFIG2_PROTOCOL>(Controller));
  return Config2->SetData(Config2, Type, Data.size(), Data.data());
}

EFI_STATUS SetConfigPolicy(EFI_HANDLE Controller, UINT32 Policy) {
  // SetConfigItem writes numbers in network order, but the policy is a plain integer in the
  // machine's little-endian order. Swapping first cancels that: 1 becomes 0x01000000 and is stored
  // as 01 00 00 00.
  return SetConfigItem(Controller, Ip4Config2DataTypePolicy, {std::byteswap(Policy)});
}
