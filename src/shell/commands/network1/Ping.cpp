// ping sends one echo request a second through a child of its own of the interface's IPv4 (or IPv6) service, and
// matches each reply to its request by sequence number and time stamp. Its clock is a 1 ms timer whose true
// period it first measures against the firmware's stall.
#include "shell/commands/network1/Ping.h"

#include "lib/base/List.h"
#include "lib/net/Address.h"
#include "lib/net/Checksum.h"
#include "lib/net/Driver.h"
#include "lib/net/Interface.h"
#include "uefi/protocol/Ip4Config2.h"
#include "uefi/protocol/Ip6Config.h"

namespace {

// Picks an IPv4 or IPv6 policy class from the command line and runs the same templated steps for
// either. The arguments become a request, the first adapter with a fitting source address is
// chosen, and a session then owns the child, the timers and the list of unanswered requests. Its
// main loop only polls: the send timer's callback sends requests and drops stale ones, and the
// receive callback matches replies. The callbacks share the counters and the list, and end the run
// by moving mStatus away from EFI_NOT_READY.
constexpr UINTN kDefaultCount = 10;
// The transmit, reply and failure counts and the sequence number are 16 bits wide, so this limit
// must stay below 65,536.
constexpr UINTN kMostCount = 10'000;
// Must not fall below the 12 bytes of EchoHeader, which is written over the start of a message of
// the requested size.
constexpr UINTN kLeastSize = 16;
constexpr UINTN kMostSize = 32'768;
constexpr UINT64 kReplyPatience = 5'000;  // Milliseconds.
constexpr UINT64 kSendInterval = Seconds(1);
constexpr UINT64 kTickPeriod = Milliseconds(1);
constexpr UINT32 kCalibrationTicks = 10;
constexpr UINTN kStallMicroseconds = 1'000;
constexpr UINT8 kHopLimit = 128;

// The start of a request and of its reply. The sequence number and the time stamp are ping's alone and come back
// as they went out, so they are kept in the machine's order.
struct [[gnu::packed]] EchoHeader {
  UINT8 Type;
  UINT8 Code;
  UINT16 Checksum;
  UINT16 Identifier;
  UINT16 SequenceNum;
  UINT32 TimeStamp;
};
static_assert(sizeof(EchoHeader) == 12);

// What tells IPv4 from IPv6. An IPv4 address takes the first four bytes of an EFI_IP_ADDRESS.
struct Ip4Family {
  using Protocol = EFI_IP4_PROTOCOL;
  using Config = EFI_IP4_CONFIG2_PROTOCOL;
  using Info = EFI_IP4_CONFIG2_INTERFACE_INFO;
  using Token = EFI_IP4_COMPLETION_TOKEN;
  using TransmitData = EFI_IP4_TRANSMIT_DATA;
  using ReceiveData = EFI_IP4_RECEIVE_DATA;
  static constexpr auto kInfoItem = Ip4Config2DataTypeInterfaceInfo;
  static constexpr UINT8 kRequest = 8;
  static constexpr UINT8 kReply = 0;

  static Result<EFI_IP_ADDRESS> Parse(TextView Text) { return EFI_IP_ADDRESS{.v4 = TRY(ParseWholeIpv4String(Text))}; }

  // Only 169.254.1.0 to 169.254.254.255 are taken for link-local: RFC 3927 keeps the first and last 256 aside.
  static bool IsLinkLocal(const EFI_IP_ADDRESS& Address) {
    const UINT8* const Bytes = Address.v4.Addr;
    return Bytes[0] == 169 && Bytes[1] == 254 && Bytes[2] >= 1 && Bytes[2] <= 254;
  }
  static bool IsMulticast(const EFI_IP_ADDRESS& Address) {
    return ClassifyIpv4Address(ToHostOrder(Address.v4)) == Ipv4Class::D;
  }

  // The instance will send from the interface's own address.
  static std::optional<EFI_IP_ADDRESS> PickSource(const Info& Interface, const std::optional<EFI_IP_ADDRESS>& Wanted) {
    const EFI_IP_ADDRESS Station{.v4 = Interface.StationAddress};
    // A named source must equal the station address, and may then be link-local; otherwise an
    // address that is unset or link-local is passed over.
    const bool Fits = Wanted ? Station.v4 == Wanted->v4 : Station.v4 != EFI_IPv4_ADDRESS{} && !IsLinkLocal(Station);
    return Fits ? std::optional(Station) : std::nullopt;
  }

  static EFI_STATUS Configure(Protocol* Ip, const EFI_IP_ADDRESS&, const EFI_IP_ADDRESS&) {
    static constexpr EFI_IP4_CONFIG_DATA kEcho{
        .DefaultProtocol = kIcmpProtocol, .AcceptIcmpErrors = TRUE, .UseDefaultAddress = TRUE, .TimeToLive = kHopLimit};
    return Ip->Configure(Ip, &kEcho);
  }

  // Data points at the bytes of Message and holds no copy, so both must live until the send has
  // completed or been cancelled.
  static void Describe(TransmitData& Data, const EFI_IP_ADDRESS& Target, ByteSpan Message) {
    const UINT32 Size = Message.size();
    Data = {.DestinationAddress = Target.v4,
            .TotalDataLength = Size,
            .FragmentCount = 1,
            .FragmentTable = {{Size, Message.data()}}};
  }

  // The checksum field must still be zero when the sum is taken, so this runs after the header is
  // written and before the send. The complement of the sum is stored: a sum of 0x1234 gives
  // 0xEDCB.
  static void Seal(ByteSpan Request) {
    reinterpret_cast<EchoHeader*>(Request.data())->Checksum = ~ChecksumBlock(Request);
  }

  // Whether the datagram may be a reply from the target, and with what time to live it came.
  static std::optional<UINT8> Arrival(const ReceiveData& Data, const EFI_IP_ADDRESS& Target) {
    // A multicast target is answered from the members' own addresses, so the sender is compared
    // only for other targets.
    if (Data.Header == nullptr || (!IsMulticast(Target) && Data.Header->SourceAddress != Target.v4))
      return std::nullopt;
    return Data.Header->TimeToLive;
  }

 private:
  static constexpr UINT8 kIcmpProtocol = 1;
};

struct Ip6Family {
  using Protocol = EFI_IP6_PROTOCOL;
  using Config = EFI_IP6_CONFIG_PROTOCOL;
  using Info = EFI_IP6_CONFIG_INTERFACE_INFO;
  using Token = EFI_IP6_COMPLETION_TOKEN;
  using TransmitData = EFI_IP6_TRANSMIT_DATA;
  using ReceiveData = EFI_IP6_RECEIVE_DATA;
  static constexpr auto kInfoItem = Ip6ConfigDataTypeInterfaceInfo;
  static constexpr UINT8 kRequest = 128;
  static constexpr UINT8 kReply = 129;

  static Result<EFI_IP_ADDRESS> Parse(TextView Text) { return EFI_IP_ADDRESS{.v6 = TRY(ParseWholeIpv6String(Text))}; }

  static bool IsLinkLocal(const EFI_IP_ADDRESS& Address) { return HasIpv6LinkLocalPrefix(Address.v6); }
  static bool IsMulticast(const EFI_IP_ADDRESS& Address) { return Address.v6.Addr[0] == 0xFF; }

  static std::optional<EFI_IP_ADDRESS> PickSource(const Info& Interface, const std::optional<EFI_IP_ADDRESS>& Wanted) {
    for (const EFI_IP6_ADDRESS_INFO& Entry : std::span(Interface.AddressInfo, Interface.AddressInfoCount)) {
      const EFI_IP_ADDRESS Candidate{.v6 = Entry.Address};
      if (Wanted ? Candidate.v6 == Wanted->v6 : !IsIpv6AllZero(Candidate.v6) && !IsLinkLocal(Candidate))
        return Candidate;
    }
    return std::nullopt;
  }

  static EFI_STATUS Configure(Protocol* Ip, const EFI_IP_ADDRESS& Source, const EFI_IP_ADDRESS& Target) {
    const EFI_IP6_CONFIG_DATA Echo{.DefaultProtocol = kIcmp6Protocol,
                                   .AcceptIcmpErrors = TRUE,
                                   .DestinationAddress = Target.v6,
                                   .StationAddress = Source.v6,
                                   .HopLimit = kHopLimit};
    return Ip->Configure(Ip, &Echo);
  }

  // The instance was configured with the target, and the IPv6 layer sums the message with its pseudo-header.
  static void Describe(TransmitData& Data, const EFI_IP_ADDRESS&, ByteSpan Message) {
    const UINT32 Size = Message.size();
    Data = {.DataLength = Size, .FragmentCount = 1, .FragmentTable = {{Size, Message.data()}}};
  }
  static void Seal(ByteSpan) {}

  static std::optional<UINT8> Arrival(const ReceiveData& Data, const EFI_IP_ADDRESS& Target) {
    if (Data.Header == nullptr || Data.Header->NextHeader != kIcmp6Protocol ||
        (!IsMulticast(Target) && Data.Header->SourceAddress != Target.v6))
      return std::nullopt;
    return Data.Header->HopLimit;
  }

 private:
  static constexpr UINT8 kIcmp6Protocol = 58;
};

constexpr Failure Denied() { return Failure(StatusOf(SHELL_ACCESS_DENIED)); }

// An empty Source means that the interface's own address will be picked, and SourceText is then
// null.
struct PingRequest {
  UINT32 SendNum = kDefaultCount;
  UINT32 BufferSize = kLeastSize;
  std::optional<EFI_IP_ADDRESS> Source;
  const CHAR16* SourceText = nullptr;
  EFI_IP_ADDRESS Target{};
  const CHAR16* TargetText = nullptr;
};

// The range is checked while the value is still a UINTN, so a huge number cannot wrap into range
// when it is narrowed to 32 bits. The limits are inclusive: for -l, 16 and 32768 pass while 15 is
// refused.
Result<UINT32> ReadBounded(const Invocation& Call, const CHAR16* Option, UINTN Least, UINTN Most, UINTN Default) {
  const CHAR16* const Given = Call.Value(Option);
  if (Given == nullptr)
    return Default;
  const UINTN Value = ParseUintnText(BoundedView(Given));
  if (Value < Least || Value > Most)
    return Call.InvalidArgument(Given);
  return Value;
}

template <class Family>
Result<PingRequest> ReadRequest(const Invocation& Call) {
  PingRequest Request;
  Request.SendNum = TRY(ReadBounded(Call, u"-n", 1, kMostCount, kDefaultCount));
  Request.BufferSize = TRY(ReadBounded(Call, u"-l", kLeastSize, kMostSize, kLeastSize));
  Request.SourceText = Call.Value(u"-s") != nullptr ? Call.Value(u"-s") : Call.Value(u"-_s");
  if (Request.SourceText != nullptr) {
    const auto Source = Family::Parse(BoundedView(Request.SourceText));
    if (!Source)
      return Call.InvalidArgument(Request.SourceText);
    Request.Source = *Source;
  }
  TRY(Call.CheckCount(1, 1));
  Request.TargetText = Call[1];
  const auto Target = Family::Parse(BoundedView(Request.TargetText));
  if (!Target)
    return Call.InvalidArgument(Request.TargetText);
  Request.Target = *Target;
  return Request;
}

struct ChosenInterface {
  EFI_HANDLE Nic;
  EFI_IP_ADDRESS Source;
};

// There are three outcomes: a failure ends the whole search, an empty optional moves on to the
// next adapter, and an address settles the choice. The cable is looked at only when no source was
// named.
template <class Family>
Result<std::optional<EFI_IP_ADDRESS>> SourceOn(const Invocation& Call, EFI_HANDLE Nic, const PingRequest& Request) {
  // An adapter that cannot tell whether its cable is in is given the benefit of the doubt.
  if (!Request.Source) {
    EFI_STATUS MediaState = EFI_SUCCESS;
    PollMediaState(Nic, 0, MediaState);
    if (MediaState != EFI_SUCCESS)
      return std::nullopt;
  }
  if (!HasProtocol(Nic, ServiceBindingOf<typename Family::Protocol>::Guid))
    return Denied();
  auto* const Config = TRY(HandleProtocol<typename Family::Config>(Nic));
  const auto Interface = ReadConfigItem<typename Family::Info>(Config, Family::kInfoItem);
  // An interface that has not been started has no address to offer, so it does not stop the search
  // as other errors do.
  if (!Interface && Interface.error() == EFI_NOT_STARTED)
    return std::nullopt;
  if (!Interface)
    return Call.FailPlainly(SHELL_ACCESS_DENIED, PingText.GetDataFailed, Interface.error());
  return Family::PickSource(**Interface, Request.Source);
}

template <class Family>
Result<ChosenInterface> ChooseInterface(const Invocation& Call, const PingRequest& Request) {
  const auto Nics = LocateHandles(ServiceBindingOf<typename Family::Protocol>::Guid);
  if (!Nics)
    return Denied();
  // A link-local address can exist on each attached link, so the target alone cannot tell which
  // interface leads to it.
  if (!Request.Source && Family::IsLinkLocal(Request.Target))
    return Call.FailPlainly(SHELL_ACCESS_DENIED, PingText.NeedSource);
  for (const EFI_HANDLE Nic : *Nics) {
    const auto Source = SourceOn<Family>(Call, Nic, Request);
    if (!Source)
      return Denied();
    if (*Source)
      return ChosenInterface{Nic, **Source};
  }
  return Call.Fail(SHELL_ACCESS_DENIED, PingText.NoInterface);
}

void HandleRttTick(EFI_EVENT, void* Counter) { ++*static_cast<UINT32*>(Counter); }
// Completion is read from the token's status, but the IP service demands an event in each token
// and a notify event demands a function.
void HandleEchoSent(EFI_EVENT, void*) {}

// The timer writes through the reference on each tick, so Counter must outlive the returned event.
Result<Event> StartTicking(UINT32& Counter) {
  auto Ticker = TRY(Event::Create(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_NOTIFY, HandleRttTick, &Counter));
  TRY(Ticker.SetTimer(TimerPeriodic, kTickPeriod));
  return Ticker;
}

// The milliseconds in one tick of the 1 ms timer, which may run coarser than asked; 0 when it does not run. A timer
// that has not ticked ten times in ten seconds counts as not running, so that ping cannot hang here. A stall takes
// a little longer than it was asked to, so the count is rounded, and a tick is never taken for less than 1 ms.
UINT32 MeasureTickPeriod() {
  static constexpr UINT32 kMostStalls = 10'000;
  UINT32 Ticks = 0;
  const auto Ticker = StartTicking(Ticks);
  if (!Ticker)
    return 0;
  UINT32 Stalls = 0;
  {
    // Keeps TPL_CALLBACK work from stretching the stalls, while the tick handler at TPL_NOTIFY
    // still gets through.
    const RaisedTpl Calm(TPL_CALLBACK);
    for (; Ticks < kCalibrationTicks && Stalls < kMostStalls; ++Stalls)
      gBS->Stall(kStallMicroseconds);
  }
  Ticker->SetTimer(TimerCancel, 0);
  // Each stall is 1 ms, so stalls per tick are milliseconds per tick. With 156 stalls for 10
  // ticks, (156 + 5) / 10 gives 16.
  return Ticks < kCalibrationTicks ? 0 : std::max<UINT32>(1, (Stalls + Ticks / 2) / Ticks);
}

// The first bytes of a received message, which may lie across fragments.
template <class ReceiveData>
std::optional<EchoHeader> ReadEchoHeader(const ReceiveData& Data) {
  EchoHeader Header;
  ByteSpan Rest = BytesOf(Header);
  // The table is declared with one entry but runs on for FragmentCount entries; the plus turns the
  // array into a pointer, so the span is not bound to the declared size.
  for (const EFI_NETWORK_FRAGMENT_DATA& Fragment : std::span(+Data.FragmentTable, Data.FragmentCount)) {
    // Fragments of 4 and 20 bytes give 4 and then 8 bytes, which fills the 12-byte header.
    const UINTN Taken = std::min<UINTN>(Rest.size(), Fragment.FragmentLength);
    PlatMemCopy(Rest.data(), Fragment.FragmentBuffer, Taken);
    Rest = Rest.subspan(Taken);
    if (Rest.empty())
      return Header;
  }
  return std::nullopt;
}

// One request in flight. The token points at Sent and Data, and Data points at Message, so the
// record may not move and must stay whole until the driver has finished with the token.
template <class Family>
struct PendingEcho : Pinned {
  LIST_ENTRY Link{};
  UINT16 SequenceNum = 0;
  UINT32 TimeStamp = 0;
  Vector<UINT8> Message;
  Family::TransmitData Data{};
  Family::Token Token{};
  Event Sent;
};

// Refers to the call and the request, which must outlive it. Its own address goes to the events
// and that of its receive token to the driver, so it may not move.
template <class Family>
class PingSession : Pinned {
 public:
  PingSession(const Invocation& Call, const PingRequest& Request, const ChosenInterface& Interface)
      : mCall(Call), mRequest(Request), mInterface(Interface) {}
  ~PingSession();

  // Once the first request is out, the run ends with the summary and success, whether anything answered or not.
  SHELL_STATUS Run();

 private:
  using Echo = PendingEcho<Family>;

  EFI_STATUS SetUp();
  EFI_STATUS SendFirst();
  EFI_STATUS TransmitEchoRequest();
  void CountLost();
  void FreeEchoRecord(Echo& Pending);
  void HandlePingTick();
  void HandleEchoReply();
  void Match(const Family::ReceiveData& Data);
  void Summarise() const;

  const Invocation& mCall;
  const PingRequest& mRequest;
  const ChosenInterface mInterface;
  ChildProtocol<typename Family::Protocol> mChild;
  Event mSendTimer;
  Event mRttTimer;
  Event mReceived;
  Family::Token mRxToken{};
  bool mReceiving = false;
  List<Echo> mTxList;
  // EFI_NOT_READY keeps Run polling and anything else stops it. The value does not become the
  // command's result.
  EFI_STATUS mStatus = EFI_NOT_READY;
  UINT32 mTimerPeriod = 0;
  UINT32 mRttTimerTick = 0;
  UINT16 mTxCount = 0;
  UINT16 mRxCount = 0;  // Replies matched and requests lost.
  // The lost part of mRxCount, so the difference of the two is the number of replies.
  UINT16 mFailedCount = 0;
  UINT64 mRttSum = 0;
  UINT64 mRttMin = MAX_UINT64;
  UINT64 mRttMax = 0;
};

template <class Family>
PingSession<Family>::~PingSession() {
  mStatus = EFI_ABORTED;  // A token that is cancelled below is then no reply.
  // The timers go first, so that no tick can send or walk the list while the remaining requests
  // are cancelled and freed.
  mSendTimer = {};
  mRttTimer = {};
  while (Echo* const Pending = mTxList.First())
    FreeEchoRecord(*Pending);
  if (mReceiving)
    mChild->Cancel(mChild.Get(), &mRxToken);
}

// The callbacks do the work and change mStatus; this loop drives the IP service and watches for a
// break. A break and a failed receive both end in EFI_ABORTED, and the summary is still printed.
template <class Family>
SHELL_STATUS PingSession<Family>::Run() {
  TRY(SetUp());
  while (mStatus == EFI_NOT_READY) {
    mChild->Poll(mChild.Get());
    if (IsBreakRequested())
      mStatus = EFI_ABORTED;
  }
  mSendTimer.SetTimer(TimerCancel, 0);
  Summarise();
  return SHELL_SUCCESS;
}

// The receive is lodged before the first request so that an early reply is caught, and the tick is
// measured before any request is stamped. The send timer is armed last, which puts the second
// request about a second after the first. On failure the destructor undoes what was already set
// up.
template <class Family>
EFI_STATUS PingSession<Family>::SetUp() {
  auto Child = ChildProtocol<typename Family::Protocol>::Create(mInterface.Nic, gImageHandle);
  if (!Child)
    return Denied();
  mChild = *std::move(Child);
  if (const EFI_STATUS Status = Family::Configure(mChild.Get(), mInterface.Source, mRequest.Target); EFI_ERROR(Status))
    return mCall.FailPlainly(SHELL_ACCESS_DENIED, PingText.ConfigFailed, Status);
  mCall.Print(PingText.Start, mRequest.TargetText, mRequest.BufferSize);

  mReceived = TRY(Event::Create(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, NotifyMember<&PingSession::HandleEchoReply>, this));
  mRxToken = {.Event = mReceived.Get(), .Status = EFI_NOT_READY};
  if (const EFI_STATUS Status = mChild->Receive(mChild.Get(), &mRxToken); EFI_ERROR(Status))
    return mCall.FailPlainly(SHELL_ACCESS_DENIED, PingText.ReceiveFailed, Status);
  mReceiving = true;

  mSendTimer =
      TRY(Event::Create(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, NotifyMember<&PingSession::HandlePingTick>, this));
  mTimerPeriod = MeasureTickPeriod();
  if (mTimerPeriod == 0)
    return Denied();
  auto RttTimer = StartTicking(mRttTimerTick);
  if (!RttTimer)
    return Denied();
  mRttTimer = *std::move(RttTimer);

  TRY(SendFirst());
  return mSendTimer.SetTimer(TimerPeriodic, kSendInterval);
}

template <class Family>
EFI_STATUS PingSession<Family>::SendFirst() {
  const EFI_STATUS Status = TransmitEchoRequest();
  switch (Status) {
    case EFI_SUCCESS: return EFI_SUCCESS;
    // EFI_NOT_READY costs only this one packet, while the other errors end the command before the
    // loop.
    case EFI_NOT_READY: CountLost(); return EFI_SUCCESS;
    case EFI_NOT_FOUND: return mCall.FailPlainly(SHELL_ACCESS_DENIED, PingText.NoSources, mRequest.TargetText);
    case EFI_NO_MAPPING:
      return mCall.FailPlainly(SHELL_ACCESS_DENIED, PingText.NoRoute, mRequest.TargetText, mRequest.SourceText);
    default: return mCall.Fail(SHELL_ACCESS_DENIED, PingText.NetworkFailed, Status);
  }
}

// The request is listed before it goes out, since its reply may come back within the call.
template <class Family>
EFI_STATUS PingSession<Family>::TransmitEchoRequest() {
  auto Pending = TRY(Make<Echo>());
  // mTxCount rises only after a successful send or in CountLost, so a failed request keeps this
  // number for its NotSent message.
  Pending->SequenceNum = mTxCount + 1;
  Pending->TimeStamp = mRttTimerTick;
  Pending->Message = TRY(Vector<UINT8>::OfSize(mRequest.BufferSize));
  const ByteSpan Message(Pending->Message.data(), Pending->Message.size());
  *reinterpret_cast<EchoHeader*>(Message.data()) = {
      .Type = Family::kRequest, .SequenceNum = Pending->SequenceNum, .TimeStamp = Pending->TimeStamp};
  Family::Seal(Message);
  Family::Describe(Pending->Data, mRequest.Target, Message);
  Pending->Sent = TRY(Event::Create(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, HandleEchoSent));
  // The status starts as an error and stays one until the driver completes the token;
  // FreeEchoRecord takes that as the sign that the token must be cancelled.
  Pending->Token = {.Event = Pending->Sent.Get(), .Status = EFI_ABORTED, .Packet = {.TxData = &Pending->Data}};

  Echo& Listed = mTxList.Append(std::move(Pending));
  const EFI_STATUS Status = mChild->Transmit(mChild.Get(), &Listed.Token);
  if (EFI_ERROR(Status)) {
    mTxList.Remove(Listed);
    return Status;
  }
  ++mTxCount;
  return EFI_SUCCESS;
}

// A request that cannot be sent is lost at once, so that a run whose interface has gone away still ends.
template <class Family>
void PingSession<Family>::CountLost() {
  ++mTxCount;
  mCall.Print(PingText.NotSent, mTxCount);
  ++mRxCount;
  ++mFailedCount;
  if (mTxList.empty() && mTxCount == mRequest.SendNum)
    mStatus = EFI_TIMEOUT;
}

// A token that has not completed is still the IP driver's, so it is taken back before it is freed.
template <class Family>
void PingSession<Family>::FreeEchoRecord(Echo& Pending) {
  if (EFI_ERROR(Pending.Token.Status))
    mChild->Cancel(mChild.Get(), &Pending.Token);
  mTxList.Remove(Pending);
}

// Runs once a second. The send comes first, then requests older than 5,000 ms are given up, so a
// timeout may be noticed up to about a second late.
template <class Family>
void PingSession<Family>::HandlePingTick() {
  if (mTxCount < mRequest.SendNum && EFI_ERROR(TransmitEchoRequest()))
    CountLost();
  for (Echo& Pending : mTxList) {
    // With a 16 ms tick, 312 ticks are 4,992 ms and still wait, while 313 are 5,008 ms and time
    // out. The first test keeps the unsigned subtraction from wrapping, and the widening keeps the
    // product from overflowing.
    if (mRttTimerTick < Pending.TimeStamp || UINT64{mRttTimerTick - Pending.TimeStamp} * mTimerPeriod <= kReplyPatience)
      continue;
    mCall.Print(PingText.TimedOut, Pending.SequenceNum);
    FreeEchoRecord(Pending);
    ++mRxCount;
    ++mFailedCount;
    if (mTxList.empty() && mTxCount == mRequest.SendNum)
      mStatus = EFI_TIMEOUT;
  }
}

template <class Family>
void PingSession<Family>::HandleEchoReply() {
  if (mStatus == EFI_ABORTED || mRxToken.Packet.RxData == nullptr)
    return;
  Match(*mRxToken.Packet.RxData);
  // Gives the buffer back to the driver, so Match must have finished with the data.
  gBS->SignalEvent(mRxToken.Packet.RxData->RecycleSignal);
  // Losses count here too, so the run ends once each request has been answered or given up.
  if (mRxCount >= mRequest.SendNum) {
    mStatus = EFI_SUCCESS;
    return;
  }
  mRxToken.Status = EFI_ABORTED;
  mRxToken.Packet.RxData = nullptr;
  if (const EFI_STATUS Status = mChild->Receive(mChild.Get(), &mRxToken); EFI_ERROR(Status)) {
    mReceiving = false;
    mCall.Print(PingText.ReceiveFailed, Status);
    mStatus = EFI_ABORTED;
  }
}

// Replies of another size, sender or type are dropped silently. A request leaves the list with its
// first reply, so a duplicate, a late reply or a second answer to a multicast finds no record and
// is not counted.
template <class Family>
void PingSession<Family>::Match(const Family::ReceiveData& Data) {
  if (Data.DataLength != mRequest.BufferSize)
    return;
  const std::optional<UINT8> HopLimit = Family::Arrival(Data, mRequest.Target);
  const std::optional<EchoHeader> Header = ReadEchoHeader(Data);
  if (!HopLimit || !Header || Header->Type != Family::kReply || Header->Code != 0)
    return;
  Echo* const Request = mTxList.Find([&](const Echo& Pending) {
    return Pending.SequenceNum == Header->SequenceNum && Pending.TimeStamp == Header->TimeStamp;
  });
  if (Request == nullptr)
    return;
  ++mRxCount;
  const UINT32 Sent = Request->TimeStamp;
  FreeEchoRecord(*Request);
  // Sent at tick 40 and answered at tick 43 with a 16 ms tick gives 48, printed as 48~64 since the
  // true time may reach into the next tick. A counter below the stamp gives 0.
  const UINT64 Rtt = mRttTimerTick >= Sent ? UINT64{mRttTimerTick - Sent} * mTimerPeriod : 0;
  mRttSum += Rtt;
  mRttMin = std::min(mRttMin, Rtt);
  mRttMax = std::max(mRttMax, Rtt);
  mCall.Print(PingText.Reply, mRequest.BufferSize, mRequest.TargetText, Header->SequenceNum, *HopLimit, Rtt,
              Rtt + mTimerPeriod);
}

template <class Family>
void PingSession<Family>::Summarise() const {
  if (mTxCount == 0)
    return;
  const UINT32 Received = mRxCount - mFailedCount;
  // Integer division rounds the received share down: 2 of 3 gives 66, so the loss reads 34%.
  // Requests still waiting after a break count as loss. The time is the sum of the round trips,
  // not the length of the run.
  mCall.Print(PingText.Summary, mTxCount, Received, 100 - 100 * Received / mTxCount, mRttSum);
  if (Received == 0)
    return;
  const UINT64 Mean = mRttSum / Received;
  mCall.Print(PingText.RoundTrips, mRttMin, mRttMin + mTimerPeriod, mRttMax, mRttMax + mTimerPeriod, Mean,
              Mean + mTimerPeriod);
}

template <class Family>
SHELL_STATUS Ping(const Invocation& Call) {
  // Declared before Session, which refers to it, so that it outlives the session.
  const PingRequest Request = TRY(ReadRequest<Family>(Call));
  const ChosenInterface Interface = TRY(ChooseInterface<Family>(Call, Request));
  const auto Session = TRY(Make<PingSession<Family>>(Call, Request, Interface));
  return Session->Run();
}

}  // namespace

SHELL_STATUS CmdPing(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  static constexpr OptionSpec kOptions[] = {
      {u"-l", OPTION_VALUE}, {u"-n", OPTION_VALUE}, {u"-s", OPTION_VALUE}, {u"-_s", OPTION_VALUE}, {u"-_ip6"}};
  const Invocation Call(Network1, u"ping", kOptions);
  if (!Call)
    return Call.Status();
  return Call.Has(u"-_ip6") ? Ping<Ip6Family>(Call) : Ping<Ip4Family>(Call);
}
