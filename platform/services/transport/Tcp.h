// TCP over IPv4 for active opens (RFC 9293): each child is one connection on an IPv4 child of its own.
//
// Tcp.cpp holds the protocol's members and the tokens, TcpInput.cpp what arrives, TcpOutput.cpp what is sent and
// the timers that resend it.
#pragma once

#include "lib/base/DevicePath.h"
#include "lib/net/ServiceBinding.h"
#include "platform/services/transport/ByteQueue.h"
#include "platform/services/transport/TcpSegment.h"
#include "uefi/protocol/Tcp4.h"

class TcpService;

class TcpChild : public ServiceChild<EFI_TCP4_PROTOCOL> {
 public:
  explicit TcpChild(TcpService& Service);
  ~TcpChild();

  EFI_STATUS TearDown() { return Reset(); }

  bool UsesPort(UINT32 Address, UINT16 Port) const { return mIp && mLocal == Address && mLocalPort == Port; }

 private:
  struct Outgoing;

  // What Configure was given. The option is ours, whatever the caller passed.
  struct Settings {
    EFI_TCP4_CONFIG_DATA Data;
    EFI_TCP4_OPTION Option;
  };

  // A piece that arrived ahead of the next byte expected.
  struct Piece {
    UINT32 Sequence;
    Buffer Data;
    bool HasFin;
  };

  // --- The protocol (Tcp.cpp)
  EFI_STATUS GetModeData(EFI_TCP4_CONNECTION_STATE* State, EFI_TCP4_CONFIG_DATA* Config, EFI_IP4_MODE_DATA* Ip4Mode,
                         EFI_MANAGED_NETWORK_CONFIG_DATA* MnpConfig, EFI_SIMPLE_NETWORK_MODE* SnpMode);
  EFI_STATUS Configure(const EFI_TCP4_CONFIG_DATA* Config);
  EFI_STATUS Routes(BOOLEAN DeleteRoute, const EFI_IPv4_ADDRESS* Subnet, const EFI_IPv4_ADDRESS* Mask,
                    const EFI_IPv4_ADDRESS* Gateway);
  EFI_STATUS Connect(EFI_TCP4_CONNECTION_TOKEN* Token);
  EFI_STATUS Transmit(EFI_TCP4_IO_TOKEN* Token);
  EFI_STATUS Receive(EFI_TCP4_IO_TOKEN* Token);
  EFI_STATUS Close(EFI_TCP4_CLOSE_TOKEN* Token);
  EFI_STATUS Cancel(EFI_TCP4_COMPLETION_TOKEN* Token);
  EFI_STATUS Poll();

  EFI_STATUS Open(const EFI_TCP4_CONFIG_DATA& Config);
  EFI_STATUS InstallPath();
  EFI_STATUS ChoosePort(UINT16 Wanted);
  EFI_STATUS Reset();
  bool IsKnown(const EFI_TCP4_COMPLETION_TOKEN* Token) const;
  void AdmitTransmits();
  void DeliverReceived();
  // Ends the connection: every token still held gets Status, and so does the close token unless it is given.
  void Drop(EFI_STATUS Status, EFI_STATUS CloseStatus);

  // --- What arrives (TcpInput.cpp)
  void OnArrived();
  // Hands the IP child a fresh receive token; false in mIsReceiving when it was refused.
  EFI_STATUS PostReceive();
  void TakeArrival();
  // The segment's bytes: its one fragment, or the fragments gathered in mScratch.
  Result<ConstByteSpan> Gather(const EFI_IP4_RECEIVE_DATA& Data);
  void Accept(const TcpSegment& Segment);
  void AcceptInSynSent(const TcpSegment& Segment);
  bool IsAcceptable(const TcpSegment& Segment) const;
  // False when the segment must be dropped.
  bool TakeAcknowledgement(const TcpSegment& Segment);
  void TakeData(const TcpSegment& Segment);
  void StoreAhead(UINT32 Sequence, ConstByteSpan Data, bool HasFin);
  void PullAhead();
  void TakeFin();
  void Establish(const TcpSegment& Segment);
  void LearnOptions(const TcpSegment& Segment);

  // --- What is sent (TcpOutput.cpp)
  void Output();
  bool SendData(UINT32 Sequence, UINT32 Length, bool Probe);
  void SendSyn();
  void SendAck() { SendControl(mSndNxt, mRcvNxt, TcpHeader::kAck); }
  // Acknowledges what a segment brought, at once or together with the next one.
  void AcknowledgeArrival(const TcpSegment& Segment, UINT32 Taken);
  void SendOwedAck();
  void SendControl(UINT32 Sequence, UINT32 Acknowledgement, UINT8 Flags);
  EFI_STATUS Send(const TcpOutgoing& Header, ConstByteSpan Data);
  Result<Owned<Outgoing>> TakeOutgoing();
  UINT16 AdvertisedWindow(bool ForSyn);
  UINT32 ReceiveWindow() const;
  UINT32 FinSequence() const { return mQueueSequence + static_cast<UINT32>(mSendQueue.size()); }
  bool IsFinAcked() const { return mFinQueued && SeqBefore(FinSequence(), mSndUna); }
  void OnTick();
  void Retransmit();
  void ArmRetransmission();
  void TakeRoundTrip(UINT32 Milliseconds);
  void EnterTimeWait();

  TcpService& mService;
  Settings mSettings{};
  EFI_TCP4_CONNECTION_STATE mState = Tcp4StateClosed;
  ChildProtocol<EFI_IP4_PROTOCOL> mIp;
  UINT32 mLocal = 0, mRemote = 0, mMask = 0;  // In host order.
  UINT16 mLocalPort = 0, mRemotePort = 0;
  DevicePath mPath;
  InstalledProtocol mPathInstalled;

  Event mArrived;
  EFI_IP4_COMPLETION_TOKEN mIpReceive{};
  bool mIsReceiving = false;
  Event mClock;
  List<Outgoing> mInFlight;
  List<Outgoing> mSpare;  // Sent ones, kept with their event and buffer for the segments to come.
  Buffer mScratch;

  // Tokens are served in the order in which they came.
  EFI_TCP4_CONNECTION_TOKEN* mConnectToken = nullptr;
  EFI_TCP4_CLOSE_TOKEN* mCloseToken = nullptr;
  Vector<EFI_TCP4_IO_TOKEN*> mTransmits;
  Vector<EFI_TCP4_IO_TOKEN*> mReceives;

  // The send side. mSendQueue holds the bytes from mQueueSequence on: those sent but not acknowledged, then those
  // not yet sent. A FIN, once queued, follows its last byte.
  UINT32 mIss = 0, mSndUna = 0, mSndNxt = 0, mSndMax = 0, mSndWnd = 0, mSndWl1 = 0, mSndWl2 = 0;
  UINT32 mMostSndWnd = 0;  // The largest window that the peer has given.
  UINT32 mQueueSequence = 0;
  ByteQueue mSendQueue;
  bool mIsClosing = false;  // Close was called; the FIN is queued once all that waits to be sent is in.
  bool mFinQueued = false;
  UINT8 mSndShift = 0, mRcvShift = 0;
  bool mOffersScale = false;
  UINT32 mMss = 536, mCwnd = 0, mSsthresh = MAX_UINT32, mDupAcks = 0;
  UINT32 mLinkMss = 536;  // What the link carries, before the peer has its say.

  // The receive side: bytes in order that no receive token has taken yet, and pieces that came early.
  UINT32 mIrs = 0, mRcvNxt = 0, mAdvertisedEdge = 0;
  ByteQueue mReceived;
  Vector<Piece> mAhead;
  bool mFinReceived = false;
  UINT8 mSegmentsOwed = 0;  // Full-sized segments in order that wait for company before they are acknowledged.

  // Time, in ticks of the child's clock.
  UINT64 mTicks = 0;
  UINT64 mRetransmitAt = 0;  // 0 when nothing waits to be acknowledged.
  UINT64 mGiveUpAt = 0;      // The end of a connect, FIN-WAIT-2 or TIME-WAIT.
  UINT32 mRetries = 0;
  UINT32 mRto = 0, mSrtt = 0, mRttVar = 0;  // In milliseconds; mSrtt 0 before the first sample.
  bool mIsTiming = false;
  UINT32 mTimedSequence = 0;
  UINT64 mTimedAt = 0;
};

// A segment that IPv4 is sending; it goes when its token is done.
struct TcpChild::Outgoing : Pinned {
  void OnSent();

  LIST_ENTRY Link{};
  TcpChild* Owner = nullptr;
  bool IsSending = false;  // A second signal finds the record put away already.
  Event Done;
  EFI_IP4_TRANSMIT_DATA Data{};
  EFI_IP4_COMPLETION_TOKEN Token{};
  Buffer Bytes;
};

class TcpService : public ServiceBinding<TcpService, TcpChild> {
 public:
  using Lower = EFI_IP4_PROTOCOL;

  EFI_STATUS Open(EFI_HANDLE Controller, EFI_HANDLE Driver);
  EFI_HANDLE LowerHandle() const { return mIp.Handle(); }
  void Close() {}

  EFI_HANDLE Controller() const { return mController; }
  EFI_HANDLE Driver() const { return mDriver; }
  bool IsPortInUse(UINT32 Address, UINT16 Port) const {
    return Children.Find([&](const TcpChild& Child) { return Child.UsesPort(Address, Port); }) != nullptr;
  }

 private:
  EFI_HANDLE mController = nullptr;
  EFI_HANDLE mDriver = nullptr;
  // Not used to send: it ties every child to the IPv4 driver, so that they are stopped with it.
  ChildProtocol<EFI_IP4_PROTOCOL> mIp;
};

// A number that cannot be guessed, from the platform's generator where there is one.
UINT32 UnguessableNumber();
