// Checking and laying out TCP segments, with their checksum over the IPv4 pseudo-header.
#include "platform/services/transport/TcpSegment.h"

#include "lib/base/Reader.h"
#include "lib/net/Checksum.h"

namespace {

// Turns received bytes into a TcpSegment and a TcpOutgoing into bytes ready for IPv4, keeping no
// state between calls. Parsing checks lengths first, then the checksum, and only then reads the
// options. The Data of a parsed segment points into the caller's bytes, so TakeArrival recycles
// the datagram only after Accept has returned. Building lays out header, options and data in the
// caller's buffer and fills in the checksum last, because it covers all of them.
enum TcpOptionKind : UINT8 { kEndOfOptions = 0, kNoOperation = 1, kMaxSegmentSize = 2, kWindowScale = 3 };

UINT16 PseudoHeaderSum(UINT32 Source, UINT32 Destination, UINTN Length) {
  const Ip4PseudoHeader Pseudo{Source, Destination, kIpProtocolTcp, static_cast<UINT16>(Length)};
  return ChecksumBlock(BytesOf(Pseudo));
}

// A malformed list ends the options but not the segment, as a host in the field would do.
TcpOptions ReadOptions(ConstByteSpan Bytes) {
  TcpOptions Found;
  Reader Options(Bytes);
  while (const auto Kind = Options.Read<UINT8>()) {
    if (*Kind == kEndOfOptions)
      break;
    if (*Kind == kNoOperation)
      continue;
    // The length counts the kind and length bytes too, so a value below 2 would wrap the
    // subtraction below. A segment size option has length 4, which leaves 2 bytes of value.
    const auto Length = Options.Read<UINT8>();
    if (!Length || *Length < 2)
      break;
    const auto Value = Options.Take(*Length - 2);
    if (!Value)
      break;
    // A known kind with an odd size is passed over like an unknown one, and of duplicates the last
    // wins. Values are not judged here: LearnOptions ignores a size of 0 and caps the scale.
    if (*Kind == kMaxSegmentSize && Value->size() == 2)
      Found.MaxSegmentSize = *ReadAt<BigEndian<UINT16>>(*Value);
    else if (*Kind == kWindowScale && Value->size() == 1)
      Found.WindowScale = (*Value)[0];
  }
  return Found;
}

}  // namespace

Result<TcpSegment> ParseTcpSegment(ConstByteSpan Bytes, UINT32 Source, UINT32 Destination) {
  const TcpHeader* const Header = ViewAt<TcpHeader>(Bytes);
  // These bounds keep both subspans below inside the bytes, and the total within the
  // pseudo-header's 16-bit length.
  if (Header == nullptr || Header->Length() < TcpHeader::kMinLength || Header->Length() > Bytes.size() ||
      Bytes.size() > MAX_UINT16)
    return Failure(EFI_PROTOCOL_ERROR);
  // The sum takes in the stored checksum, so an intact segment comes to a fixed value.
  if (OnesComplementAdd(PseudoHeaderSum(Source, Destination, Bytes.size()), ChecksumBlock(Bytes)) != kChecksumValid)
    return Failure(EFI_PROTOCOL_ERROR);
  return TcpSegment{.SourcePort = Header->SourcePort,
                    .DestinationPort = Header->DestinationPort,
                    .Sequence = Header->Sequence,
                    .Acknowledgement = Header->Acknowledgement,
                    .Flags = Header->Flags,
                    .Window = Header->Window,
                    .Options = ReadOptions(Bytes.subspan(sizeof(TcpHeader), Header->Length() - sizeof(TcpHeader))),
                    .Data = Bytes.subspan(Header->Length())};
}

EFI_STATUS BuildTcpSegment(const TcpOutgoing& Header, ConstByteSpan Data, UINT32 Source, UINT32 Destination,
                           Buffer& Into) {
  UINT8 Options[8];
  UINTN OptionsLength = 0;
  if (Header.Options.MaxSegmentSize) {
    const BigEndian<UINT16> Size = *Header.Options.MaxSegmentSize;
    Options[0] = kMaxSegmentSize;
    Options[1] = 4;
    PlatMemCopy(Options + 2, &Size, sizeof(Size));
    OptionsLength = 4;
  }
  if (Header.Options.WindowScale) {
    // The leading no-operation pads the three-byte option to four, as the header length is counted
    // in 32-bit words.
    const UINT8 Scale[] = {kNoOperation, kWindowScale, 3, *Header.Options.WindowScale};
    PlatMemCopy(Options + OptionsLength, Scale, sizeof(Scale));
    OptionsLength += sizeof(Scale);
  }

  const UINTN HeaderLength = sizeof(TcpHeader) + OptionsLength;
  // With both options the header takes 28 bytes, so at most 65535 - 28 = 65507 bytes of data fit.
  // On this failure Into is left untouched.
  if (Data.size() > MAX_UINT16 - HeaderLength)
    return EFI_BAD_BUFFER_SIZE;
  Into.Clear();
  TRY(Into.Resize(HeaderLength + Data.size()));
  const TcpHeader Fixed{.SourcePort = Header.SourcePort,
                        .DestinationPort = Header.DestinationPort,
                        .Sequence = Header.Sequence,
                        .Acknowledgement = Header.Acknowledgement,
                        .DataOffset = static_cast<UINT8>(HeaderLength / 4 << 4),
                        .Flags = Header.Flags,
                        .Window = Header.Window,
                        .Checksum = 0,
                        .UrgentPointer = 0};
  PlatMemCopy(Into.data(), &Fixed, sizeof(Fixed));
  PlatMemCopy(Into.data() + sizeof(Fixed), Options, OptionsLength);
  PlatMemCopy(Into.data() + HeaderLength, Data.data(), Data.size());
  // The checksum field is still zero here, as the sum requires.
  const UINT16 Sum = OnesComplementAdd(PseudoHeaderSum(Source, Destination, Into.size()), ChecksumBlock(Into));
  const UINT16 Checksum = ~Sum;
  PlatMemCopy(Into.data() + offsetof(TcpHeader, Checksum), &Checksum, sizeof(Checksum));
  return EFI_SUCCESS;
}
