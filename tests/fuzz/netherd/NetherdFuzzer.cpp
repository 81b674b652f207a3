// Frames and clock ticks against a running stack, which must then still answer an echo request and leave nothing
// behind.
//
// The input is a run of steps, each a kind, a length and that many bytes.

#include "lib/base/Event.h"
#include "lib/base/Reader.h"
#include "lib/net/Driver.h"
#include "lib/net/Headers.h"
#include "tests/support/FuzzCheck.h"
#include "tests/support/ip4/Ip4Peer.h"

namespace {

constexpr UINT32 kGroup = Ip4(239, 1, 1, 1);

// Time is slow to pass, so only this length of a step of ticks outlasts a reassembly.
constexpr UINT8 kLongWait = 250;

// The kinds after Frame come with sound headers and checksums, or hardly an input would get past those.
enum class Step : UINT8 { Ticks, Frame, Datagram, Control, Count };

struct Outline {
  UINT8 Destination, Protocol, Id;
  BigEndian<UINT16> Fragment;
  UINT8 OptionWords;
};

Result<Frame> Compose(Step Kind, ConstByteSpan Bytes) {
  if (Kind == Step::Frame)
    return Frame(Bytes.begin(), Bytes.end());

  constexpr UINT32 kDestinations[] = {kStation, kGroup, kIp4Broadcast, kNeighbour};
  constexpr UINT8 kMostOptionWords = 10;
  Reader Fields(Bytes);
  const Outline Head = TRY(Fields.Read<Outline>());
  const ConstByteSpan Options = TRY(Fields.Take(Head.OptionWords % (kMostOptionWords + 1) * sizeof(UINT32)));
  TestDatagram Datagram{.Destination = kDestinations[Head.Destination % std::size(kDestinations)],
                        .Protocol = Head.Protocol,
                        .Id = Head.Id,
                        .Fragment = Head.Fragment,
                        .Options = {Options.begin(), Options.end()},
                        .Payload = {Fields.Rest().begin(), Fields.Rest().end()}};
  if (Kind == Step::Control) {
    const UINT8 Type = TRY(Fields.Read<UINT8>());
    const UINT8 Code = TRY(Fields.Read<UINT8>());
    const UINT32 Word = TRY(Fields.Read<BigEndian<UINT32>>());
    Datagram.Payload = ControlMessage(Type, Code, Word, {Fields.Rest().begin(), Fields.Rest().end()});
  }
  return Datagram.ToFrame();
}

// A member of the group that reads all that it is given.
class Listener : Pinned {
 public:
  Listener(EFI_HANDLE Nic, const EFI_IP4_CONFIG_DATA& Config)
      : mIp(ChildProtocol<EFI_IP4_PROTOCOL>::Create(Nic, gImageHandle).value()) {
    const EFI_IPv4_ADDRESS Group = ToIpv4Address(kGroup);
    mIp->Configure(mIp.Get(), &Config);
    mIp->Groups(mIp.Get(), TRUE, &Group);
    mIp->Receive(mIp.Get(), &mToken);
  }

  void Drain() {
    while (mDone.Check()) {
      const EFI_IP4_RECEIVE_DATA& Got = *mToken.Packet.RxData;
      Octets Data;
      for (const auto& [Length, Bytes] : std::span(+Got.FragmentTable, Got.FragmentCount))
        Data.insert(Data.end(), static_cast<UINT8*>(Bytes), static_cast<UINT8*>(Bytes) + Length);
      Require(Data.size() == Got.DataLength, "the fragments do not add up");
      gBS->SignalEvent(Got.RecycleSignal);
      mIp->Receive(mIp.Get(), &mToken);
    }
  }

 private:
  const Event mDone = Event::Create(0).value();
  EFI_IP4_COMPLETION_TOKEN mToken{.Event = mDone.Get()};
  const ChildProtocol<EFI_IP4_PROTOCOL> mIp;
};

void Play(TestMachine& Firmware, Wire& Cable, Reader Input) {
  Listener Raw(Cable.Handle(), {.AcceptPromiscuous = TRUE, .UseDefaultAddress = TRUE, .RawData = TRUE});
  Listener Choosy(Cable.Handle(),
                  {.DefaultProtocol = kTestProtocol, .AcceptIcmpErrors = TRUE, .UseDefaultAddress = TRUE});
  while (const auto Head = Input.Read<std::array<UINT8, 2>>()) {
    const Step Kind{static_cast<UINT8>((*Head)[0] % std::to_underlying(Step::Count))};
    const UINTN Length = (*Head)[1];
    if (Kind == Step::Ticks)
      Firmware.RunFor(Length == kLongWait ? 121s : Length % 8 * 500ms);
    else if (const auto In = Compose(Kind, *Input.Take(std::min(Length, Input.Rest().size()))))
      Cable.Inject(*In);
    Raw.Drain();
    Choosy.Drain();
  }
}

bool AnswersEcho(TestMachine& Firmware, Wire& Cable) {
  Firmware.RunFor(4s);  // ARP takes only so many questions at a time.
  TakeDatagrams(Cable);
  Cable.Inject(TestDatagram{.Protocol = kIpProtocolIcmp, .Payload = ControlMessage(kIcmpEchoRequest, 0, 1)}.ToFrame());
  const std::vector<TestDatagram> Replies = TakeDatagrams(Cable);
  return Replies.size() == 1 && Replies[0].Payload == ControlMessage(kIcmpEchoReply, 0, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const UINT8* Data, size_t Size) {
  static TestMachine Firmware;
  static Wire& Cable = Firmware.Attach<Wire>();
  static const TestMachine::Usage Idle = [] {
    AnswerArp(Cable);
    StartNetherd(Firmware);
    SetConfigItem(Cable.Handle(), Ip4Config2DataTypeManualAddress, {kStation, kStationMask});
    gBS->DisconnectController(Cable.Handle(), nullptr, nullptr);
    return Firmware.InUse();
  }();
  Firmware.SetPatience(20min);
  gBS->ConnectController(Cable.Handle(), nullptr, nullptr, TRUE);
  Play(Firmware, Cable, Reader({Data, Size}));
  Require(AnswersEcho(Firmware, Cable), "an echo request went unanswered");
  gBS->DisconnectController(Cable.Handle(), nullptr, nullptr);
  Require(Firmware.InUse() == Idle, "something was left behind");
  return 0;
}
