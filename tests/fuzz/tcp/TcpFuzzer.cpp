// Plays the other end of one connection. The input first answers the SYN (our ISN of theirs and their options),
// then is a run of steps: segments, whose numbers are taken relative to what each end expects so that most land
// near the windows, and the user's receives, sends and closes, and the passing of time.
#include <list>

#include "lib/base/Reader.h"
#include "tests/support/FuzzCheck.h"
#include "tests/support/tcp/TcpPeer.h"

namespace {

enum Step : UINT8 { kSegment, kReceive, kSend, kWait, kClose, kStepKinds };

struct [[gnu::packed]] SegmentStep {
  UINT8 Flags;
  INT16 SequenceDelta;
  INT16 AcknowledgementDelta;
  UINT16 Window;
  UINT8 OptionsLength;
  UINT16 PayloadLength;
};

constexpr UINTN kMostOptions = 40;
constexpr UINTN kMostPending = 8;

struct Pending : Pinned {
  Counted<EFI_TCP4_IO_TOKEN> Token;
  EFI_TCP4_RECEIVE_DATA Rx{};
  EFI_TCP4_TRANSMIT_DATA Tx{};
  Octets Bytes;
};

// One machine for all inputs; each input has a connection of its own.
struct Rig {
  Rig() : Link(Firmware.Attach<Wire>()) {
    AnswerArp(Link);
    StartTransport(Firmware);
    Require(!EFI_ERROR(SetConfigItem(Link.Handle(), Ip4Config2DataTypeManualAddress, {kStation, kStationMask})),
            "the station address cannot be set");
  }

  TestMachine Firmware;
  Wire& Link;
};

// The other end, which follows what we send so that its numbers stay near ours.
class OtherEnd {
 public:
  explicit OtherEnd(Wire& Link) : mLink(Link) {}

  void Take() {
    for (const TestDatagram& Datagram : TakeDatagrams(mLink)) {
      const TestSegment Segment = TestSegment::FromDatagram(Datagram);
      const UINT32 End = Segment.Sequence + Segment.Payload.size() + (Segment.Flags & TestSegment::kSyn ? 1 : 0) +
                         (Segment.Flags & TestSegment::kFin ? 1 : 0);
      OurPort = Segment.SourcePort;
      if (static_cast<INT32>(End - OurNext) > 0 || OurNext == 0)
        OurNext = End;
      if (Segment.Flags & TestSegment::kAck)
        TheirNext = Segment.Acknowledgement;
    }
  }

  void Send(TestSegment Segment) {
    Segment.DestinationPort = OurPort;
    const TestDatagram Datagram{.Protocol = 6, .Payload = Segment.ToBytes(kNeighbour, kStation)};
    mLink.Inject(Datagram.ToFrame());
    Take();
  }

  UINT16 OurPort = 0;
  UINT32 OurNext = 0;
  UINT32 TheirNext = 0;

 private:
  Wire& mLink;
};

Octets Take(Reader& Input, UINTN Most) {
  const ConstByteSpan Bytes = *Input.Take(std::min<UINTN>(Most, Input.Rest().size()));
  return Octets(Bytes.begin(), Bytes.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const UINT8* Data, size_t Size) {
  static Rig Machine;
  Machine.Firmware.SetPatience(1min);
  Reader Input({Data, Size});
  OtherEnd Peer(Machine.Link);
  std::list<Pending> Tokens;
  {
    TcpUser User(Machine.Firmware, Machine.Link.Handle());
    User.Configure({.Station = kStation, .Remote = kNeighbour, .RemotePort = 3260});
    User.StartConnect();
    Peer.Take();
    const UINT32 TheirStart = Input.Read<UINT32>().value_or(1);
    const UINT8 OptionsLength = std::min<UINT8>(Input.Read<UINT8>().value_or(0), kMostOptions);
    Peer.Send({.Sequence = TheirStart,
               .Acknowledgement = Peer.OurNext,
               .Flags = TestSegment::kSyn | TestSegment::kAck,
               .Options = Take(Input, OptionsLength)});

    while (const auto Kind = Input.Read<UINT8>()) {
      Tokens.remove_if([](const Pending& Done) { return Done.Token.IsDone(); });
      switch (*Kind % kStepKinds) {
        case kSegment: {
          const auto Fields = Input.Read<SegmentStep>();
          if (!Fields)
            break;
          TestSegment Segment{.Sequence = Peer.TheirNext + Fields->SequenceDelta,
                              .Acknowledgement = Peer.OurNext + Fields->AcknowledgementDelta,
                              .Flags = Fields->Flags,
                              .Window = Fields->Window};
          Segment.Options = Take(Input, std::min<UINTN>(Fields->OptionsLength, kMostOptions) & ~UINTN{3});
          Segment.Payload = Take(Input, Fields->PayloadLength);
          Peer.Send(Segment);
          break;
        }
        case kReceive:
        case kSend: {
          const UINT16 Length = std::max<UINT16>(1, Input.Read<UINT16>().value_or(1));
          if (Tokens.size() >= kMostPending)
            break;
          Pending& Request = Tokens.emplace_back();
          Request.Bytes = Pattern(Length);
          if (*Kind % kStepKinds == kReceive) {
            Request.Rx = {.DataLength = Length, .FragmentCount = 1, .FragmentTable = {{Length, Request.Bytes.data()}}};
            Request.Token.Packet.RxData = &Request.Rx;
            if (EFI_ERROR(User.Tcp->Receive(User.Tcp, &Request.Token)))
              Tokens.pop_back();
          } else {
            Request.Tx = {.Push = TRUE,
                          .DataLength = Length,
                          .FragmentCount = 1,
                          .FragmentTable = {{Length, Request.Bytes.data()}}};
            Request.Token.Packet.TxData = &Request.Tx;
            if (EFI_ERROR(User.Tcp->Transmit(User.Tcp, &Request.Token)))
              Tokens.pop_back();
          }
          Peer.Take();
          break;
        }
        case kWait:
          Machine.Firmware.RunFor(std::chrono::milliseconds(Input.Read<UINT16>().value_or(0)));
          Peer.Take();
          break;
        case kClose: {
          Counted<EFI_TCP4_CLOSE_TOKEN> Close;
          Close.AbortOnClose = Input.Read<UINT8>().value_or(0) & 1;
          if (!EFI_ERROR(User.Tcp->Close(User.Tcp, &Close)))
            Machine.Firmware.RunUntil([&] { return Close.IsDone(); }, 2s);
          // A close that has not ended by now is ended by the reset below, before its token goes.
          User.Tcp->Configure(User.Tcp, nullptr);
          Peer.Take();
          break;
        }
        default: break;
      }
    }
    // Every token that is still held comes back before its memory goes.
    User.Tcp->Configure(User.Tcp, nullptr);
    Machine.Firmware.RunFor(1ms);
    for (const Pending& Request : Tokens)
      Require(Request.Token.IsDone(), "a token was never given back");
    DestroyChildThroughServiceBinding(Machine.Link.Handle(), gImageHandle, EFI_TCP4_PROTOCOL::ServiceBindingGuid,
                                      User.Handle);
  }
  Machine.Link.TakeSent();
  return 0;
}
