// The consumer of the TCPv4 protocol and the other end's segments.
#include <stdexcept>

#include "lib/base/Protocol.h"
#include "tests/support/tcp/TcpPeer.h"

namespace {

void Put(Octets& Bytes, UINT64 Number, int Width) {
  // Highest byte first, as in the segment: 0x1234 with a width of 2 appends 12, then 34.
  while (Width-- > 0)
    Bytes.push_back(Number >> 8 * Width);
}

UINT32 Get(const Octets& Bytes, size_t Offset, size_t Width) {
  UINT32 Number = 0;
  for (size_t Index = Offset; Index < Offset + Width; ++Index)
    Number = Number << 8 | Bytes.at(Index);
  return Number;
}

// The sum of RFC 1071 taken sixteen bits at a time, over the pseudo-header and the segment.
UINT16 SegmentSum(const Octets& Segment, UINT32 Source, UINT32 Destination) {
  // The pseudo-header is both addresses, the protocol number 6 and the segment's length. Its
  // twelve bytes are an even number, so the segment's own 16-bit words keep their alignment.
  Octets Covered;
  Put(Covered, Source, 4);
  Put(Covered, Destination, 4);
  Put(Covered, 6, 2);
  Put(Covered, Segment.size(), 2);
  Covered.insert(Covered.end(), Segment.begin(), Segment.end());
  UINT64 Sum = 0;
  for (size_t Index = 0; Index < Covered.size(); ++Index)
    Sum += Covered[Index] << (Index % 2 == 0 ? 8 : 0);
  // Carries above 16 bits are added back in until none is left. The sum is returned without
  // inverting it: ToBytes inverts it, and FromDatagram expects 0xFFFF.
  while (Sum > 0xFFFF)
    Sum = (Sum & 0xFFFF) + (Sum >> 16);
  return Sum;
}

}  // namespace

Octets TestSegment::ToBytes(UINT32 Source, UINT32 Destination) const {
  Octets Bytes;
  Put(Bytes, SourcePort, 2);
  Put(Bytes, DestinationPort, 2);
  Put(Bytes, Sequence, 4);
  Put(Bytes, Acknowledgement, 4);
  // The header's length in 32-bit words goes into the upper four bits: 20 bytes give 0x50, and 24
  // give 0x60. Options must be padded to a multiple of four by the caller.
  Put(Bytes, (20 + Options.size()) / 4 << 4, 1);
  Put(Bytes, Flags, 1);
  Put(Bytes, Window, 2);
  // Checksum and urgent pointer. The checksum has to be zero while the sum is taken.
  Put(Bytes, 0, 4);
  Bytes.insert(Bytes.end(), Options.begin(), Options.end());
  Bytes.insert(Bytes.end(), Payload.begin(), Payload.end());
  // SpoilChecksum flips the lowest bit, which makes the sum wrong for certain and leaves the rest
  // of the segment as it is.
  const UINT16 Sum = ~SegmentSum(Bytes, Source, Destination) ^ (SpoilChecksum ? 1 : 0);
  Bytes[16] = Sum >> 8;
  Bytes[17] = Sum;
  return Bytes;
}

TestSegment TestSegment::FromDatagram(const TestDatagram& Datagram) {
  const Octets& Bytes = Datagram.Payload;
  // A segment that includes its right checksum sums to 0xFFFF. The test for 20 bytes also keeps
  // the reads of the fixed header below within bounds.
  if (Datagram.Protocol != 6 || Bytes.size() < 20 || SegmentSum(Bytes, Datagram.Source, Datagram.Destination) != 0xFFFF)
    throw std::runtime_error("not a sound TCP segment");
  // The upper four bits count 32-bit words: 0x60 is 6 words, or 24 bytes, so four bytes of options
  // follow the fixed header.
  const size_t Length = Bytes[12] >> 4 << 2;
  if (Length < 20 || Length > Bytes.size())
    throw std::runtime_error("a TCP segment with a bad offset");
  return {.SourcePort = static_cast<UINT16>(Get(Bytes, 0, 2)),
          .DestinationPort = static_cast<UINT16>(Get(Bytes, 2, 2)),
          .Sequence = Get(Bytes, 4, 4),
          .Acknowledgement = Get(Bytes, 8, 4),
          .Flags = Bytes[13],
          .Window = static_cast<UINT16>(Get(Bytes, 14, 2)),
          .Options = Octets(Bytes.begin() + 20, Bytes.begin() + Length),
          .Payload = Octets(Bytes.begin() + Length, Bytes.end())};
}

// Transport is started after Netherd and before the adapters are connected, so the same connect
// reaches both.
void StartTransport(TestMachine& Machine) { StartNetherd(Machine, {"Transport"}); }

// Tcp is looked up on Handle, so the class must declare Handle before Tcp; members are initialised
// in the order of their declaration.
TcpUser::TcpUser(TestMachine& Machine, EFI_HANDLE Controller)
    : Handle(CreateChildThroughServiceBinding(Controller, gImageHandle, EFI_TCP4_PROTOCOL::ServiceBindingGuid).value()),
      Tcp(HandleProtocol<EFI_TCP4_PROTOCOL>(Handle).value()),
      mMachine(Machine) {}

EFI_STATUS TcpUser::Configure(const Endpoint& Ends, EFI_TCP4_OPTION Option) {
  // ActiveFlag makes this the side that opens the connection, which StartConnect then does.
  const EFI_TCP4_CONFIG_DATA Config{.TypeOfService = 8,
                                    .TimeToLive = 255,
                                    .AccessPoint = {.StationAddress = ToIpv4Address(Ends.Station),
                                                    .SubnetMask = ToIpv4Address(kStationMask),
                                                    .StationPort = Ends.StationPort,
                                                    .RemoteAddress = ToIpv4Address(Ends.Remote),
                                                    .RemotePort = Ends.RemotePort,
                                                    .ActiveFlag = TRUE},
                                    .ControlOption = &Option};
  return Tcp->Configure(Tcp, &Config);
}

bool TcpUser::RunUntil(const std::function<bool()>& Done, std::chrono::seconds Limit) {
  return mMachine.RunUntil(
      [&] {
        // Pump comes before each look at Done, so the condition sees what that round has brought.
        // Wait, Send, Receive and Close all do their waiting through here.
        Pump();
        return Done();
      },
      Limit);
}

// The token is a member because the connect goes on after this returns. A test can act in between
// and then pass mConnect's completion on to Wait.
EFI_STATUS TcpUser::StartConnect() { return Tcp->Connect(Tcp, &mConnect); }

EFI_STATUS TcpUser::Wait(Counted<EFI_TCP4_CONNECTION_TOKEN>& Token, std::chrono::seconds Limit) {
  // A status from the token means that the operation has ended; EFI_TIMEOUT means only that the
  // limit passed, and the token is not cancelled.
  return RunUntil([&] { return Token.IsDone(); }, Limit) ? Token.CompletionToken.Status : EFI_TIMEOUT;
}

EFI_STATUS TcpUser::Connect() {
  TRY(StartConnect());
  return Wait(mConnect);
}

EFI_STATUS TcpUser::Send(const Octets& Data, size_t Piece) {
  // Each piece must complete before the next is handed over: 2500 bytes in pieces of 1000 go as
  // 1000, 1000 and 500. Piece must not be 0, or Offset would never advance. Empty data succeeds
  // without a call.
  for (size_t Offset = 0; Offset < Data.size(); Offset += Piece) {
    const auto Length = static_cast<UINT32>(std::min(Piece, Data.size() - Offset));
    EFI_TCP4_TRANSMIT_DATA Tx{.Push = TRUE, .DataLength = Length, .FragmentCount = 1};
    Tx.FragmentTable[0] = {Length, const_cast<UINT8*>(Data.data() + Offset)};
    Counted<EFI_TCP4_IO_TOKEN> Token;
    Token.Packet.TxData = &Tx;
    TRY(Tcp->Transmit(Tcp, &Token));
    if (!RunUntil([&] { return Token.IsDone(); }))
      return EFI_TIMEOUT;
    TRY(Token.CompletionToken.Status);
  }
  return EFI_SUCCESS;
}

Octets TcpUser::Receive(size_t Count, EFI_STATUS& Status) {
  Octets Data;
  Status = EFI_SUCCESS;
  // Whatever ends the loop early, the bytes that arrived until then are returned and Status tells
  // why. A Count of 0 gives empty data and success.
  while (Data.size() < Count) {
    UINT8 Room[8192];
    // Asks for no more than is still missing, so bytes beyond Count stay with the driver for the
    // next call.
    EFI_TCP4_RECEIVE_DATA Rx{.DataLength = static_cast<UINT32>(std::min(sizeof(Room), Count - Data.size())),
                             .FragmentCount = 1};
    Rx.FragmentTable[0] = {Rx.DataLength, Room};
    Counted<EFI_TCP4_IO_TOKEN> Token;
    Token.Packet.RxData = &Rx;
    if (Status = Tcp->Receive(Tcp, &Token); EFI_ERROR(Status))
      return Data;
    if (!RunUntil([&] { return Token.IsDone(); })) {
      // The token, Rx and Room live only for this round, so the driver has to let go of them
      // before they disappear.
      Tcp->Cancel(Tcp, &Token.CompletionToken);
      Status = EFI_TIMEOUT;
      return Data;
    }
    if (Status = Token.CompletionToken.Status; EFI_ERROR(Status))
      return Data;
    // On completion DataLength is the number of bytes that came, which may be fewer than were
    // asked for; the loop then goes round again.
    Data.insert(Data.end(), Room, Room + Rx.DataLength);
  }
  return Data;
}

EFI_STATUS TcpUser::Close(bool Abort) {
  Counted<EFI_TCP4_CLOSE_TOKEN> Token;
  // With Abort the connection is reset instead of being closed by the usual exchange of FINs.
  Token.AbortOnClose = Abort;
  TRY(Tcp->Close(Tcp, &Token));
  return RunUntil([&] { return Token.IsDone(); }) ? Token.CompletionToken.Status : EFI_TIMEOUT;
}

EFI_TCP4_CONNECTION_STATE TcpUser::State() {
  // The call's status is not looked at; if it fails without writing, the zero value is returned,
  // which is the closed state.
  EFI_TCP4_CONNECTION_STATE State{};
  Tcp->GetModeData(Tcp, &State, nullptr, nullptr, nullptr, nullptr);
  return State;
}
