// The TCPv4 protocol's members: configuration, the tokens, and the IPv4 child under each connection.
#include "platform/services/transport/Tcp.h"

#include "lib/base/Protocol.h"
#include "lib/net/Address.h"
#include "lib/net/Random.h"
#include "platform/services/transport/TcpTimes.h"
#include "uefi/protocol/Rng.h"

namespace {

constexpr UINT16 kFirstEphemeralPort = 49152;
constexpr UINT32 kDefaultBufferSize = 64 * 1024;
constexpr UINT32 kLargestBufferSize = 8 * 1024 * 1024;
constexpr UINTN kMostTokens = 64;

constexpr EFI_TCP4_OPTION kDefaultOption{.ReceiveBufferSize = kDefaultBufferSize,
                                         .SendBufferSize = kDefaultBufferSize,
                                         .DataRetries = kDefaultDataRetries,
                                         .EnableWindowScaling = TRUE};

void Complete(EFI_TCP4_COMPLETION_TOKEN& Token, EFI_STATUS Status) {
  Token.Status = Status;
  gBS->SignalEvent(Token.Event);
}

UINT32 FragmentsLength(std::span<const EFI_TCP4_FRAGMENT_DATA> Fragments) {
  UINT64 Sum = 0;
  for (const EFI_TCP4_FRAGMENT_DATA& Fragment : Fragments)
    Sum += Fragment.FragmentBuffer != nullptr ? Fragment.FragmentLength : MAX_UINT64 / 2;
  return Sum > MAX_UINT32 ? MAX_UINT32 : static_cast<UINT32>(Sum);
}

// A token with an event and its data, whose fragments add up to their length.
template <auto Data>
bool IsUsableIoToken(const EFI_TCP4_IO_TOKEN* Token) {
  if (Token == nullptr || Token->CompletionToken.Event == nullptr || Token->Packet.*Data == nullptr)
    return false;
  const auto& Packet = *(Token->Packet.*Data);
  return Packet.DataLength != 0 && Packet.FragmentCount != 0 &&
         FragmentsLength(std::span(Packet.FragmentTable, Packet.FragmentCount)) == Packet.DataLength;
}
using IoPacket = decltype(EFI_TCP4_IO_TOKEN::Packet);

}  // namespace

UINT32 UnguessableNumber() {
  UINT32 Number = 0;
  if (const auto Generator = LocateProtocol<EFI_RNG_PROTOCOL>();
      Generator && !EFI_ERROR((*Generator)->GetRNG(*Generator, nullptr, sizeof(Number), BytesOf(Number).data())))
    return Number;
  return NextRandom(SeedFromClock());
}

EFI_STATUS TcpService::Open(EFI_HANDLE Controller, EFI_HANDLE Driver) {
  mController = Controller;
  mDriver = Driver;
  mIp = TRY(ChildProtocol<EFI_IP4_PROTOCOL>::Create(Controller, Driver));
  return EFI_SUCCESS;
}

TcpChild::TcpChild(TcpService& Service)
    : ServiceChild({.GetModeData = Method<&TcpChild::GetModeData>,
                    .Configure = Method<&TcpChild::Configure>,
                    .Routes = Method<&TcpChild::Routes>,
                    .Connect = Method<&TcpChild::Connect>,
                    .Accept = kUnsupported,
                    .Transmit = Method<&TcpChild::Transmit>,
                    .Receive = Method<&TcpChild::Receive>,
                    .Close = Method<&TcpChild::Close>,
                    .Cancel = Method<&TcpChild::Cancel>,
                    .Poll = Method<&TcpChild::Poll>}),
      mService(Service) {}

TcpChild::~TcpChild() { Reset(); }

EFI_STATUS TcpChild::GetModeData(EFI_TCP4_CONNECTION_STATE* State, EFI_TCP4_CONFIG_DATA* Config,
                                 EFI_IP4_MODE_DATA* Ip4Mode, EFI_MANAGED_NETWORK_CONFIG_DATA* MnpConfig,
                                 EFI_SIMPLE_NETWORK_MODE* SnpMode) {
  const RaisedTpl Lock(TPL_CALLBACK);
  if (State != nullptr)
    *State = mState;
  if (Config != nullptr) {
    if (!mIp)
      return EFI_NOT_STARTED;
    EFI_TCP4_OPTION* const Option = Config->ControlOption;
    *Config = mSettings.Data;
    Config->AccessPoint.StationAddress = ToIpv4Address(mLocal);
    Config->AccessPoint.SubnetMask = ToIpv4Address(mMask);
    Config->AccessPoint.StationPort = mLocalPort;
    Config->ControlOption = Option;
    if (Option != nullptr)
      *Option = mSettings.Option;
  }
  if (!mIp)
    return Ip4Mode == nullptr && MnpConfig == nullptr && SnpMode == nullptr ? EFI_SUCCESS : EFI_NOT_STARTED;
  return mIp->GetModeData(mIp.Get(), Ip4Mode, MnpConfig, SnpMode);
}

EFI_STATUS TcpChild::Configure(const EFI_TCP4_CONFIG_DATA* Config) {
  const RaisedTpl Lock(TPL_CALLBACK);
  if (Config == nullptr)
    return Reset();
  if (mIp)
    return EFI_ACCESS_DENIED;  // Until it is reset.
  const EFI_TCP4_ACCESS_POINT& Point = Config->AccessPoint;
  if (!Point.ActiveFlag)
    return EFI_UNSUPPORTED;  // Only active opens are offered.
  // IPv4 judges the station address.
  const UINT32 Remote = ToHostOrder(Point.RemoteAddress);
  if (Remote == 0 || Point.RemotePort == 0 || ClassifyIpv4Address(Remote) >= Ipv4Class::D)
    return EFI_INVALID_PARAMETER;
  const EFI_STATUS Status = Open(*Config);
  if (EFI_ERROR(Status))
    Reset();
  return Status;
}

EFI_STATUS TcpChild::Open(const EFI_TCP4_CONFIG_DATA& Config) {
  const EFI_TCP4_ACCESS_POINT& Point = Config.AccessPoint;
  mSettings = {.Data = Config, .Option = Config.ControlOption != nullptr ? *Config.ControlOption : kDefaultOption};
  mSettings.Data.ControlOption = nullptr;
  EFI_TCP4_OPTION& Option = mSettings.Option;
  for (UINT32* const Size : {&Option.ReceiveBufferSize, &Option.SendBufferSize})
    *Size = *Size == 0 ? kDefaultBufferSize : std::min(*Size, kLargestBufferSize);

  mIp = TRY(ChildProtocol<EFI_IP4_PROTOCOL>::Create(mService.Controller(), mService.Driver()));
  const EFI_IP4_CONFIG_DATA IpConfig{.DefaultProtocol = kIpProtocolTcp,
                                     .UseDefaultAddress = Point.UseDefaultAddress,
                                     .StationAddress = Point.StationAddress,
                                     .SubnetMask = Point.SubnetMask,
                                     .TypeOfService = Config.TypeOfService,
                                     .TimeToLive = Config.TimeToLive};
  TRY(mIp->Configure(mIp.Get(), &IpConfig));
  EFI_IP4_MODE_DATA Mode{};
  TRY(mIp->GetModeData(mIp.Get(), &Mode, nullptr, nullptr));
  mLocal = ToHostOrder(Mode.ConfigData.StationAddress);
  mMask = ToHostOrder(Mode.ConfigData.SubnetMask);
  mRemote = ToHostOrder(Point.RemoteAddress);
  mRemotePort = Point.RemotePort;
  mLinkMss = std::max<UINT32>(Mode.MaxPacketSize, 2 * sizeof(TcpHeader)) - sizeof(TcpHeader);
  mMss = mLinkMss;
  TRY(ChoosePort(Point.StationPort));

  mArrived = TRY(Event::Create(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, NotifyMember<&TcpChild::OnArrived>, this));
  mClock = TRY(Event::Create(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, NotifyMember<&TcpChild::OnTick>, this));
  TRY(mClock.SetTimer(TimerPeriodic, kTick));
  TRY(PostReceive());
  return InstallPath();
}

EFI_STATUS TcpChild::ChoosePort(UINT16 Wanted) {
  if (Wanted != 0) {
    if (mService.IsPortInUse(mLocal, Wanted))
      return EFI_ACCESS_DENIED;
    mLocalPort = Wanted;
    return EFI_SUCCESS;
  }
  constexpr UINT32 kRange = MAX_UINT16 - kFirstEphemeralPort + 1;
  const UINT32 Start = UnguessableNumber();
  for (UINT32 Step = 0; Step < kRange; ++Step) {
    const auto Port = static_cast<UINT16>(kFirstEphemeralPort + (Start + Step) % kRange);
    if (!mService.IsPortInUse(mLocal, Port)) {
      mLocalPort = Port;
      return EFI_SUCCESS;
    }
  }
  return EFI_OUT_OF_RESOURCES;
}

// The controller's path with the connection's node, so that a driver above can name the connection it was given.
EFI_STATUS TcpChild::InstallPath() {
  IPv4_DEVICE_PATH Node{.LocalIpAddress = ToIpv4Address(mLocal),
                        .RemoteIpAddress = ToIpv4Address(mRemote),
                        .LocalPort = mLocalPort,
                        .RemotePort = mRemotePort,
                        .Protocol = kIpProtocolTcp,
                        .StaticIpAddress = !mSettings.Data.AccessPoint.UseDefaultAddress,
                        .SubnetMask = ToIpv4Address(mMask)};
  mPath = TRY(PlatDevicePathAppendNode(PlatDevicePathFromHandle(mService.Controller()), DevicePathNode(Node)));
  mPathInstalled = TRY(InstalledProtocol::Install<EFI_DEVICE_PATH_PROTOCOL>(Handle, mPath.Raw()));
  return EFI_SUCCESS;
}

// Back to an unconfigured child: a synchronised connection is told of it by a reset.
EFI_STATUS TcpChild::Reset() {
  if (mState != Tcp4StateClosed && mState != Tcp4StateSynSent)
    SendControl(mSndNxt, mRcvNxt, TcpHeader::kRst | TcpHeader::kAck);
  Drop(EFI_ABORTED, EFI_ABORTED);
  mClock = {};
  if (mIp)
    mIp->Cancel(mIp.Get(), nullptr);
  mInFlight.Clear();
  mSpare.Clear();
  mArrived = {};
  mIsReceiving = false;
  if (mPathInstalled)
    TRY(mPathInstalled.Uninstall());
  mPath = {};
  if (mIp)
    mIp->Configure(mIp.Get(), nullptr);
  mIp = {};
  mSendQueue = {};
  mReceived = {};
  mAhead = {};
  mScratch = {};
  mFinQueued = mFinReceived = mIsClosing = false;
  mSegmentsOwed = 0;
  mLocalPort = 0;
  return EFI_SUCCESS;
}

EFI_STATUS TcpChild::Routes(BOOLEAN DeleteRoute, const EFI_IPv4_ADDRESS* Subnet, const EFI_IPv4_ADDRESS* Mask,
                            const EFI_IPv4_ADDRESS* Gateway) {
  const RaisedTpl Lock(TPL_CALLBACK);
  if (!mIp)
    return EFI_NOT_STARTED;
  return mIp->Routes(mIp.Get(), DeleteRoute, Subnet, Mask, Gateway);
}

EFI_STATUS TcpChild::Connect(EFI_TCP4_CONNECTION_TOKEN* Token) {
  if (Token == nullptr || Token->CompletionToken.Event == nullptr)
    return EFI_INVALID_PARAMETER;
  const RaisedTpl Lock(TPL_CALLBACK);
  if (!mIp)
    return EFI_NOT_STARTED;
  if (mState != Tcp4StateClosed || mConnectToken != nullptr)
    return EFI_ACCESS_DENIED;
  mConnectToken = Token;
  // A child may connect again once its connection has ended: nothing of that one carries over.
  mSendQueue = {};
  mReceived = {};
  mAhead = {};
  mFinQueued = mFinReceived = mIsClosing = false;
  mSegmentsOwed = 0;
  mMss = mLinkMss;
  mIss = UnguessableNumber();
  mSndUna = mSndNxt = mSndMax = mIss;
  mQueueSequence = mIss + 1;
  mCwnd = mMss;
  mSsthresh = MAX_UINT32;
  mRto = kInitialRtoMilliseconds;
  mSrtt = mRttVar = mRetries = mDupAcks = 0;
  mIsTiming = false;
  mRcvShift = 0;
  mOffersScale = mSettings.Option.EnableWindowScaling;
  while (mOffersScale && (mSettings.Option.ReceiveBufferSize >> mRcvShift) > MAX_UINT16 && mRcvShift < kMostScale)
    ++mRcvShift;
  const UINT64 Limit =
      mSettings.Option.ConnectionTimeout != 0 ? mSettings.Option.ConnectionTimeout : kDefaultConnectSeconds;
  mGiveUpAt = mTicks + Limit * kTicksPerSecond;
  mState = Tcp4StateSynSent;
  SendSyn();
  return EFI_SUCCESS;
}

EFI_STATUS TcpChild::Transmit(EFI_TCP4_IO_TOKEN* Token) {
  if (!IsUsableIoToken<&IoPacket::TxData>(Token))
    return EFI_INVALID_PARAMETER;
  const RaisedTpl Lock(TPL_CALLBACK);
  if (!mIp)
    return EFI_NOT_STARTED;
  if (mState == Tcp4StateClosed || mIsClosing || IsKnown(&Token->CompletionToken))
    return EFI_ACCESS_DENIED;
  if (mTransmits.size() >= kMostTokens)
    return EFI_NOT_READY;
  TRY(mTransmits.Append(Token));
  AdmitTransmits();
  Output();
  return EFI_SUCCESS;
}

// Data are taken in as far as the send buffer has room; its token is done once they are ours.
void TcpChild::AdmitTransmits() {
  while (!mTransmits.empty()) {
    EFI_TCP4_IO_TOKEN& Token = *mTransmits[0];
    const EFI_TCP4_TRANSMIT_DATA& Data = *Token.Packet.TxData;
    // A request larger than the whole buffer goes in alone.
    if (!mSendQueue.empty() && mSendQueue.size() + Data.DataLength > mSettings.Option.SendBufferSize)
      return;
    EFI_STATUS Status = mSendQueue.Reserve(Data.DataLength);
    for (const EFI_TCP4_FRAGMENT_DATA& Fragment : std::span(Data.FragmentTable, Data.FragmentCount)) {
      if (!EFI_ERROR(Status))
        Status = mSendQueue.Append({static_cast<const UINT8*>(Fragment.FragmentBuffer), Fragment.FragmentLength});
    }
    mTransmits.Erase(0);
    Complete(Token.CompletionToken, Status);
  }
  mFinQueued = mIsClosing;
}

EFI_STATUS TcpChild::Receive(EFI_TCP4_IO_TOKEN* Token) {
  if (!IsUsableIoToken<&IoPacket::RxData>(Token))
    return EFI_INVALID_PARAMETER;
  const RaisedTpl Lock(TPL_CALLBACK);
  if (!mIp)
    return EFI_NOT_STARTED;
  if (mReceived.empty() && mFinReceived)
    return EFI_CONNECTION_FIN;
  if (mState == Tcp4StateClosed || IsKnown(&Token->CompletionToken))
    return EFI_ACCESS_DENIED;
  if (mReceives.size() >= kMostTokens)
    return EFI_NOT_READY;
  TRY(mReceives.Append(Token));
  DeliverReceived();
  return EFI_SUCCESS;
}

// Hands the bytes in order to the receive tokens; once the peer has finished, those left learn of it.
void TcpChild::DeliverReceived() {
  UINTN Taken = 0;
  while (!mReceives.empty() && Taken < mReceived.size()) {
    EFI_TCP4_RECEIVE_DATA& Data = *mReceives[0]->Packet.RxData;
    UINT32 Length = 0;
    for (EFI_TCP4_FRAGMENT_DATA& Fragment : std::span(Data.FragmentTable, Data.FragmentCount)) {
      const UINT32 Part = std::min<UINTN>(Fragment.FragmentLength, mReceived.size() - Taken);
      PlatMemCopy(Fragment.FragmentBuffer, mReceived.Bytes().data() + Taken, Part);
      Fragment.FragmentLength = Part;
      Taken += Part;
      Length += Part;
    }
    Data.DataLength = Length;
    Data.UrgentFlag = FALSE;
    Complete(mReceives[0]->CompletionToken, EFI_SUCCESS);
    mReceives.Erase(0);
  }
  mReceived.Drop(Taken);
  if (mReceived.empty() && mFinReceived) {
    for (EFI_TCP4_IO_TOKEN* const Token : mReceives)
      Complete(Token->CompletionToken, EFI_CONNECTION_FIN);
    mReceives.Clear();
  }
  // The peer hears of the room as soon as it is worth a segment.
  if (Taken != 0 && mState != Tcp4StateClosed && mState != Tcp4StateSynSent &&
      mRcvNxt + ReceiveWindow() - mAdvertisedEdge >= 2 * mMss)
    SendAck();
}

EFI_STATUS TcpChild::Close(EFI_TCP4_CLOSE_TOKEN* Token) {
  if (Token == nullptr || Token->CompletionToken.Event == nullptr)
    return EFI_INVALID_PARAMETER;
  const RaisedTpl Lock(TPL_CALLBACK);
  if (!mIp)
    return EFI_NOT_STARTED;
  // An abort may overtake a close that is under way; nothing else may.
  if (mCloseToken != nullptr && !Token->AbortOnClose)
    return EFI_ACCESS_DENIED;
  if (mCloseToken != nullptr)
    Complete(std::exchange(mCloseToken, nullptr)->CompletionToken, EFI_ABORTED);
  mCloseToken = Token;
  if (Token->AbortOnClose || mState == Tcp4StateSynSent || mState == Tcp4StateClosed) {
    if (mState != Tcp4StateClosed && mState != Tcp4StateSynSent)
      SendControl(mSndNxt, mRcvNxt, TcpHeader::kRst | TcpHeader::kAck);
    Drop(EFI_ABORTED, EFI_SUCCESS);
    return EFI_SUCCESS;
  }
  // A connection that both ends have closed already is closed at once.
  if (mState == Tcp4StateTimeWait) {
    Complete(std::exchange(mCloseToken, nullptr)->CompletionToken, EFI_SUCCESS);
    return EFI_SUCCESS;
  }
  // What was given to send is still sent, then the FIN behind it.
  mIsClosing = true;
  AdmitTransmits();
  Output();
  return EFI_SUCCESS;
}

void TcpChild::Drop(EFI_STATUS Status, EFI_STATUS CloseStatus) {
  mState = Tcp4StateClosed;
  mRetransmitAt = mGiveUpAt = 0;
  if (mConnectToken != nullptr)
    Complete(std::exchange(mConnectToken, nullptr)->CompletionToken, Status);
  for (Vector<EFI_TCP4_IO_TOKEN*>* const Tokens : {&mTransmits, &mReceives}) {
    for (EFI_TCP4_IO_TOKEN* const Token : *Tokens)
      Complete(Token->CompletionToken, Status);
    Tokens->Clear();
  }
  if (mCloseToken != nullptr)
    Complete(std::exchange(mCloseToken, nullptr)->CompletionToken, CloseStatus);
}

bool TcpChild::IsKnown(const EFI_TCP4_COMPLETION_TOKEN* Token) const {
  const auto Matches = [Token](const auto* Held) {
    return Held != nullptr && (&Held->CompletionToken == Token || Held->CompletionToken.Event == Token->Event);
  };
  return Matches(mConnectToken) || Matches(mCloseToken) || std::ranges::any_of(mTransmits, Matches) ||
         std::ranges::any_of(mReceives, Matches);
}

EFI_STATUS TcpChild::Cancel(EFI_TCP4_COMPLETION_TOKEN* Token) {
  const RaisedTpl Lock(TPL_CALLBACK);
  if (!mIp)
    return EFI_NOT_STARTED;
  bool Found = false;
  for (Vector<EFI_TCP4_IO_TOKEN*>* const Tokens : {&mTransmits, &mReceives}) {
    Tokens->EraseIf([&](EFI_TCP4_IO_TOKEN* Held) {
      if (Token != nullptr && &Held->CompletionToken != Token)
        return false;
      Complete(Held->CompletionToken, EFI_ABORTED);
      return Found = true;
    });
  }
  // A connection whose opening is given up is abandoned with it.
  if (mConnectToken != nullptr && (Token == nullptr || &mConnectToken->CompletionToken == Token)) {
    Found = true;
    Drop(EFI_ABORTED, EFI_ABORTED);
  }
  return Found || Token == nullptr ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_STATUS TcpChild::Poll() {
  if (!mIp)
    return EFI_NOT_STARTED;
  const EFI_STATUS Status = mIp->Poll(mIp.Get());
  // Nothing more has come, so a segment that waited for company is acknowledged alone.
  if (Status == EFI_NOT_READY) {
    const RaisedTpl Lock(TPL_CALLBACK);
    SendOwedAck();
  }
  return Status;
}
