// Frames to and from a Linux tap device. The kernel may hand over checksums left for the card to fill in, and bursts
// of TCP segments as one large frame; the adapter finishes and cuts them here, so the firmware sees what a wire
// carries, and the kernel is asked once for a burst instead of once for each frame.
#include "platform/host/devices/TapAdapter.h"

#include <fcntl.h>
#include <linux/if_tun.h>
#include <net/if.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "lib/net/Checksum.h"

namespace {

// What IFF_VNET_HDR puts before each frame, in the host's byte order (the virtio network device's header).
struct VnetHeader {
  static constexpr UINT8 kNeedsChecksum = 1;
  static constexpr UINT8 kTcpv4 = 1, kEcn = 0x80;
  UINT8 Flags;
  UINT8 GsoType;
  UINT16 HeaderLength;
  UINT16 GsoSize;
  UINT16 ChecksumStart;
  UINT16 ChecksumOffset;
};
static_assert(sizeof(VnetHeader) == 10);

constexpr size_t kEthernetHeader = 14;
constexpr size_t kVlanTag = 4;
// Ethernet's shortest frame without its checksum; a card pads a shorter one with zeros.
constexpr size_t kLeastFrame = 60;
constexpr UINT8 kPadding[kLeastFrame] = {};
constexpr UINT16 kIpv4Type = 0x0800, kVlanType = 0x8100;
constexpr UINT8 kTcpProtocol = 6;
constexpr size_t kLeastIpHeader = 20;
constexpr size_t kLeastTcpHeader = 20;
constexpr UINT8 kTcpFin = 0x01, kTcpPsh = 0x08, kTcpCwr = 0x80;
// A burst is at most an IPv4 datagram, behind its Ethernet header and a VLAN tag.
constexpr size_t kMostBurst = kEthernetHeader + kVlanTag + 0xFFFF;

UINT16 Get16(const UINT8* At) { return static_cast<UINT16>(At[0] << 8 | At[1]); }
void Put16(UINT8* At, UINT16 Value) {
  At[0] = static_cast<UINT8>(Value >> 8);
  At[1] = static_cast<UINT8>(Value);
}
void Put32(UINT8* At, UINT32 Value) {
  Put16(At, static_cast<UINT16>(Value >> 16));
  Put16(At + 2, static_cast<UINT16>(Value));
}

// The one's complement sum of RFC 1071 with Start added, folded but not yet complemented, as a number.
UINT32 Sum(const UINT8* Bytes, size_t Length, UINT64 Start = 0) {
  const UINT16 InDataOrder = ChecksumBlock({Bytes, Length});
  UINT64 Total = Start + (std::endian::native == std::endian::little ? std::byteswap(InDataOrder) : InDataOrder);
  while (Total >> 16)
    Total = (Total & 0xFFFF) + (Total >> 16);
  return static_cast<UINT32>(Total);
}

UINT16 Complement(UINT32 Folded) { return static_cast<UINT16>(~Folded); }

// The device's MTU, which its user chose, or 0 when it cannot be read.
UINT32 MtuOf(const std::string& Name) {
  ifreq Request{};
  if (Name.size() >= IFNAMSIZ)
    return 0;
  Name.copy(Request.ifr_name, Name.size());
  const Descriptor Socket(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  const bool Known = Socket && ioctl(Socket.Get(), SIOCGIFMTU, &Request) == 0 && Request.ifr_mtu > 0;
  return Known ? static_cast<UINT32>(Request.ifr_mtu) : 0;
}

}  // namespace

// The adapter carries frames as large as the device's MTU allows, jumbo ones included.
TapAdapter::TapAdapter(const std::string& Name, unsigned Index)
    : NetworkAdapter(Index, MtuOf(Name)), mBurst(kMostBurst) {
  // Given the right, the kernel would create a missing device, which then leads nowhere.
  if (Name.size() >= IFNAMSIZ || if_nametoindex(Name.c_str()) == 0)
    throw std::runtime_error("there is no tap device named " + Name);

  ifreq Request{};
  Name.copy(Request.ifr_name, Name.size());
  Request.ifr_flags = IFF_TAP | IFF_NO_PI | IFF_VNET_HDR;
  mDevice = Descriptor(open("/dev/net/tun", O_RDWR | O_NONBLOCK | O_CLOEXEC));
  mBurstPending = Descriptor(eventfd(1, EFD_CLOEXEC));
  if (!mDevice || !mBurstPending || ioctl(mDevice.Get(), TUNSETIFF, &Request) != 0) {
    const std::string Reason = std::strerror(errno);
    throw std::runtime_error("cannot open the tap device " + Name + ": " + Reason);
  }
  // Without the offloads the kernel sends every frame whole, which is slower but as right.
  ioctl(mDevice.Get(), TUNSETOFFLOAD, TUN_F_CSUM | TUN_F_TSO4);
}

// A frame that the kernel refuses is lost, as on any wire.
void TapAdapter::Put(std::span<const UINT8> Bytes) {
  VnetHeader Plain{};
  const iovec Parts[] = {{&Plain, sizeof(Plain)},
                         {const_cast<UINT8*>(Bytes.data()), Bytes.size()},
                         {const_cast<UINT8*>(kPadding), kLeastFrame - std::min(Bytes.size(), kLeastFrame)}};
  [[maybe_unused]] const ssize_t Written = writev(mDevice.Get(), Parts, 3);
}

// The kernel's frames may be shorter than a wire carries them; a card receives them padded.
bool TapAdapter::Fetch(Frame& Into) {
  if (mNextOffset >= mBurstLength && !Read())
    return false;
  if (mSegmentSize == 0) {
    Into.assign(mBurst.begin(), mBurst.begin() + static_cast<ptrdiff_t>(mBurstLength));
    mNextOffset = mBurstLength;
  } else {
    NextSegment(Into);
  }
  if (Into.size() < kLeastFrame)
    Into.resize(kLeastFrame);
  return true;
}

// Reads the next frame or burst. A burst whose headers do not hold together is handed on whole, to be refused as too
// large; each segment of one that does gets checksums of its own.
bool TapAdapter::Read() {
  VnetHeader Offload{};
  const iovec Parts[] = {{&Offload, sizeof(Offload)}, {mBurst.data(), mBurst.size()}};
  const ssize_t Length = readv(mDevice.Get(), Parts, 2);
  if (Length <= static_cast<ssize_t>(sizeof(Offload))) {
    if (Length < 0 && errno == EBADFD)  // The device has been deleted.
      Mode->MediaPresent = FALSE;
    return false;
  }
  UINT8* const Bytes = mBurst.data();
  mBurstLength = static_cast<size_t>(Length) - sizeof(Offload);
  mSegmentSize = 0;
  mNextOffset = 0;

  if ((Offload.GsoType & ~VnetHeader::kEcn) != VnetHeader::kTcpv4 || Offload.GsoSize == 0) {
    // The kernel has summed the pseudo-header into the field, and left the rest to the card (RFC 1071).
    const size_t Start = Offload.ChecksumStart;
    const size_t Field = Start + Offload.ChecksumOffset;
    if ((Offload.Flags & VnetHeader::kNeedsChecksum) != 0 && Start < mBurstLength && Field + 2 <= mBurstLength)
      Put16(Bytes + Field, Complement(Sum(Bytes + Start, mBurstLength - Start)) ?: 0xFFFF);
    return true;
  }
  const size_t IpAt =
      mBurstLength >= kEthernetHeader && Get16(Bytes + 12) == kVlanType ? kEthernetHeader + kVlanTag : kEthernetHeader;
  if (mBurstLength < IpAt + kLeastIpHeader || Get16(Bytes + IpAt - 2) != kIpv4Type)
    return true;
  const size_t IpLength = (Bytes[IpAt] & 0xF) * 4U;
  const size_t TcpAt = IpAt + IpLength;
  if (IpLength < kLeastIpHeader || Bytes[IpAt + 9] != kTcpProtocol || TcpAt + kLeastTcpHeader > mBurstLength)
    return true;
  const size_t Headers = TcpAt + (Bytes[TcpAt + 12] >> 4) * 4U;
  if (Headers - TcpAt < kLeastTcpHeader || Headers >= mBurstLength)
    return true;
  mIpAt = IpAt;
  mHeadersLength = Headers;
  mSegmentSize = Offload.GsoSize;
  mNextOffset = Headers;
  mNextIdentification = Get16(Bytes + IpAt + 4);
  return true;
}

// The next segment of a burst: its headers are those of the burst, with the lengths, the identification, the sequence
// number, the flags and both checksums of this piece. PSH and FIN go with the last, CWR with the first.
void TapAdapter::NextSegment(Frame& Into) {
  const UINT8* const Bytes = mBurst.data();
  const bool IsFirst = mNextOffset == mHeadersLength;
  const size_t Length = std::min(mSegmentSize, mBurstLength - mNextOffset);
  const bool IsLast = mNextOffset + Length == mBurstLength;
  Into.resize(mHeadersLength + Length);
  std::memcpy(Into.data(), Bytes, mHeadersLength);
  std::memcpy(Into.data() + mHeadersLength, Bytes + mNextOffset, Length);

  UINT8* const Ip = Into.data() + mIpAt;
  const size_t IpLength = (Ip[0] & 0xF) * 4U;
  UINT8* const Tcp = Ip + IpLength;
  const size_t TcpLength = Into.size() - mIpAt - IpLength;
  Put16(Ip + 2, static_cast<UINT16>(IpLength + TcpLength));
  Put16(Ip + 4, mNextIdentification++);
  Put16(Ip + 10, 0);
  Put16(Ip + 10, Complement(Sum(Ip, IpLength)));

  const UINT32 Sequence = static_cast<UINT32>(Get16(Tcp + 4)) << 16 | Get16(Tcp + 6);
  Put32(Tcp + 4, Sequence + static_cast<UINT32>(mNextOffset - mHeadersLength));
  if (!IsLast)
    Tcp[13] &= static_cast<UINT8>(~(kTcpFin | kTcpPsh));
  if (!IsFirst)
    Tcp[13] &= static_cast<UINT8>(~kTcpCwr);
  Put16(Tcp + 16, 0);
  const UINT64 Pseudo =
      UINT64{Get16(Ip + 12)} + Get16(Ip + 14) + Get16(Ip + 16) + Get16(Ip + 18) + kTcpProtocol + TcpLength;
  Put16(Tcp + 16, Complement(Sum(Tcp, TcpLength, Pseudo)));
  mNextOffset += Length;
}

// The kernel keeps what is yet to come; what is left of a burst is here, and must not wait for it.
void TapAdapter::AddCarrierDescriptors(std::vector<pollfd>& Descriptors) {
  if (!Mode->MediaPresent)
    return;
  Descriptors.push_back({.fd = mDevice.Get(), .events = POLLIN});
  if (mNextOffset < mBurstLength)
    Descriptors.push_back({.fd = mBurstPending.Get(), .events = POLLIN});
}
