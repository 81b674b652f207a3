// What a connection sends, and the clock that resends it (RFC 9293, RFC 5681 and RFC 6298).
#include "lib/net/Address.h"
#include "platform/services/transport/Tcp.h"
#include "platform/services/transport/TcpTimes.h"

namespace {

// Segments that IPv4 has not finished sending. A segment beyond these is as good as lost.
constexpr UINTN kMostInFlight = 256;

// A stream sends one segment at a time, or an acknowledgement for a burst that came.
constexpr UINTN kMostSpare = 4;

// Full-sized segments of one burst acknowledged together: a quarter of a 64 KiB burst of standard frames.
constexpr UINTN kMostSegmentsOwed = 12;

}  // namespace

void TcpChild::Outgoing::OnSent() {
  if (!std::exchange(IsSending, false))
    return;
  TcpChild& Child = *Owner;
  Owned<Outgoing> Sent = Child.mInFlight.Remove(*this);
  if (Child.mSpare.size() < kMostSpare)
    Child.mSpare.Append(std::move(Sent));
}

Result<Owned<TcpChild::Outgoing>> TcpChild::TakeOutgoing() {
  if (!mSpare.empty())
    return mSpare.Remove(*mSpare.First());
  Owned<Outgoing> New = TRY(Make<Outgoing>());
  New->Owner = this;
  New->Done = TRY(Event::Create(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, NotifyMember<&Outgoing::OnSent>, New.Get()));
  return New;
}

UINT32 TcpChild::ReceiveWindow() const {
  const UINT32 Size = mSettings.Option.ReceiveBufferSize;
  const UINT32 Window = Size - std::min<UINT32>(Size, mReceived.size());
  return std::min<UINT32>(Window, MAX_UINT16 << mRcvShift);
}

UINT16 TcpChild::AdvertisedWindow(bool ForSyn) {
  const UINT32 Window = std::min<UINT32>(ReceiveWindow(), ForSyn ? MAX_UINT16 : MAX_UINT16 << mRcvShift);
  const UINT16 Field = static_cast<UINT16>(ForSyn ? Window : Window >> mRcvShift);
  mAdvertisedEdge = mRcvNxt + (ForSyn ? Field : UINT32{Field} << mRcvShift);
  return Field;
}

// Sends what the windows allow, then the FIN if it is due.
void TcpChild::Output() {
  if (mState != Tcp4StateEstablished && mState != Tcp4StateCloseWait && mState != Tcp4StateFinWait1 &&
      mState != Tcp4StateClosing && mState != Tcp4StateLastAck)
    return;
  for (;;) {
    const UINT32 Offset = mSndNxt - mQueueSequence;
    if (Offset > mSendQueue.size())
      return;  // The FIN is out.
    const UINT32 Unsent = static_cast<UINT32>(mSendQueue.size()) - Offset;
    const UINT32 InFlight = mSndNxt - mSndUna;
    const UINT32 Window = std::min(mSndWnd, mCwnd);
    const UINT32 Length = std::min({Unsent, mMss, Window > InFlight ? Window - InFlight : 0});
    const bool WithFin = mFinQueued && Length == Unsent;
    if (Length == 0 && !WithFin)
      return;
    // Nagle (RFC 896): while anything is unacknowledged, a short segment waits for company.
    if (mSettings.Option.EnableNagle && !WithFin && Length < mMss && InFlight != 0)
      return;
    if (!SendData(mSndNxt, Length, false))
      return;
  }
}

// One segment from Sequence on, with the FIN when it reaches the end of what is queued. Probe sends one byte
// into a closed window. False when nothing could be sent.
bool TcpChild::SendData(UINT32 Sequence, UINT32 Length, bool Probe) {
  const UINT32 Offset = Sequence - mQueueSequence;
  if (Offset > mSendQueue.size())
    return false;
  Length = std::min<UINT32>(Length, mSendQueue.size() - Offset);
  const bool WithFin = mFinQueued && Offset + Length == mSendQueue.size() && !Probe;
  const UINT8 Flags = TcpHeader::kAck | (Length != 0 ? TcpHeader::kPsh : 0) | (WithFin ? TcpHeader::kFin : 0);
  const TcpOutgoing Header{.SourcePort = mLocalPort,
                           .DestinationPort = mRemotePort,
                           .Sequence = Sequence,
                           .Acknowledgement = mRcvNxt,
                           .Flags = Flags,
                           .Window = AdvertisedWindow(false)};
  if (EFI_ERROR(Send(Header, mSendQueue.Bytes().subspan(Offset, Length))))
    return false;

  const UINT32 End = Sequence + Length + (WithFin ? 1 : 0);
  if (WithFin && mState == Tcp4StateEstablished)
    mState = Tcp4StateFinWait1;
  else if (WithFin && mState == Tcp4StateCloseWait)
    mState = Tcp4StateLastAck;
  if (SeqBefore(mSndNxt, End) && Sequence == mSndNxt)
    mSndNxt = End;
  if (SeqBefore(mSndMax, End)) {
    // A new segment is timed, one at a time; by Karn's rule a resent one never is.
    if (!mIsTiming && Sequence == mSndMax) {
      mIsTiming = true;
      mTimedSequence = Sequence;
      mTimedAt = mTicks;
    }
    mSndMax = End;
  }
  ArmRetransmission();
  return End != Sequence;
}

// RFC 1122 4.2.3.2: a full-sized segment in order waits for company. Those that come in one burst, as a card that
// coalesces what it receives would hand them over, are acknowledged together once the line goes quiet (Poll), but
// never more than kMostSegmentsOwed of them, and never later than something sent or the next tick, well within the
// half second allowed. Anything else, a short segment, a FIN, a gap, is acknowledged at once.
void TcpChild::AcknowledgeArrival(const TcpSegment& Segment, UINT32 Taken) {
  const bool MayWait = mSegmentsOwed + 1 < kMostSegmentsOwed && Taken >= mMss && Taken == Segment.Data.size() &&
                       !Segment.Has(TcpHeader::kFin) && mAhead.empty() && mState == Tcp4StateEstablished;
  if (MayWait)
    ++mSegmentsOwed;
  else
    SendAck();
}

void TcpChild::SendOwedAck() {
  if (mSegmentsOwed != 0 && mState != Tcp4StateClosed)
    SendAck();
}

void TcpChild::SendSyn() {
  const bool WithAck = mState == Tcp4StateSynReceived;
  const TcpOutgoing Header{.SourcePort = mLocalPort,
                           .DestinationPort = mRemotePort,
                           .Sequence = mIss,
                           .Acknowledgement = WithAck ? mRcvNxt : 0,
                           .Flags = static_cast<UINT8>(TcpHeader::kSyn | (WithAck ? TcpHeader::kAck : 0)),
                           .Window = AdvertisedWindow(true),
                           .Options = {.MaxSegmentSize = static_cast<UINT16>(std::min<UINT32>(mMss, MAX_UINT16)),
                                       .WindowScale = mOffersScale ? std::optional<UINT8>(mRcvShift) : std::nullopt}};
  Send(Header, {});
  mSndNxt = mIss + 1;
  if (SeqBefore(mSndMax, mSndNxt)) {
    mSndMax = mSndNxt;
    mIsTiming = true;
    mTimedSequence = mIss;
    mTimedAt = mTicks;
  }
  ArmRetransmission();
}

void TcpChild::SendControl(UINT32 Sequence, UINT32 Acknowledgement, UINT8 Flags) {
  if (!mIp)
    return;
  const bool IsReset = (Flags & TcpHeader::kRst) != 0;
  Send({.SourcePort = mLocalPort,
        .DestinationPort = mRemotePort,
        .Sequence = Sequence,
        .Acknowledgement = (Flags & TcpHeader::kAck) != 0 ? Acknowledgement : 0,
        .Flags = Flags,
        .Window = IsReset ? UINT16{0} : AdvertisedWindow(false)},
       {});
}

EFI_STATUS TcpChild::Send(const TcpOutgoing& Header, ConstByteSpan Data) {
  if (mInFlight.size() >= kMostInFlight)
    return EFI_NOT_READY;
  Owned<Outgoing> New = TRY(TakeOutgoing());
  TRY(BuildTcpSegment(Header, Data, mLocal, mRemote, New->Bytes));
  const auto Length = static_cast<UINT32>(New->Bytes.size());
  New->Data = {.DestinationAddress = ToIpv4Address(mRemote),
               .TotalDataLength = Length,
               .FragmentCount = 1,
               .FragmentTable = {{Length, New->Bytes.data()}}};
  New->Token = {.Event = New->Done.Get(), .Packet = {.TxData = &New->Data}};
  Outgoing& Sent = mInFlight.Append(std::move(New));
  Sent.IsSending = true;
  const EFI_STATUS Status = mIp->Transmit(mIp.Get(), &Sent.Token);
  if (EFI_ERROR(Status))
    mInFlight.Remove(Sent);
  else if ((Header.Flags & TcpHeader::kAck) != 0 && Header.Acknowledgement == mRcvNxt)
    mSegmentsOwed = 0;
  return Status;
}

void TcpChild::ArmRetransmission() {
  if (mRetransmitAt == 0 && SeqBefore(mSndUna, mSndMax))
    mRetransmitAt = mTicks + std::max<UINT64>(1, (mRto + kTickMilliseconds - 1) / kTickMilliseconds);
}

// RFC 6298 2.2 and 2.3, in milliseconds.
void TcpChild::TakeRoundTrip(UINT32 Sample) {
  mIsTiming = false;
  if (mSrtt == 0) {
    mSrtt = std::max(Sample, 1U);
    mRttVar = Sample / 2;
  } else {
    const UINT32 Difference = mSrtt > Sample ? mSrtt - Sample : Sample - mSrtt;
    mRttVar = (3 * mRttVar + Difference) / 4;
    mSrtt = std::max((7 * mSrtt + Sample) / 8, 1U);
  }
  mRto = std::clamp(mSrtt + std::max(kTickMilliseconds, 4 * mRttVar), kLeastRtoMilliseconds, kMostRtoMilliseconds);
}

void TcpChild::OnTick() {
  ++mTicks;
  SendOwedAck();
  if (mGiveUpAt != 0 && mTicks >= mGiveUpAt) {
    // The end of a connect, of FIN-WAIT-2 or of TIME-WAIT.
    const bool IsConnecting = mState == Tcp4StateSynSent || mState == Tcp4StateSynReceived;
    return Drop(IsConnecting ? EFI_TIMEOUT : EFI_CONNECTION_FIN, EFI_SUCCESS);
  }
  if (mRetransmitAt != 0 && mTicks >= mRetransmitAt)
    return Retransmit();
  // A closed window is probed (RFC 9293 3.8.6.1), at the pace of retransmissions.
  const bool HasUnsent = SeqBefore(mSndNxt, FinSequence());
  if (mSndWnd == 0 && HasUnsent && mSndUna == mSndMax && mState == Tcp4StateEstablished &&
      mTicks % std::max<UINT64>(1, mRto / kTickMilliseconds) == 0)
    SendData(mSndNxt, 1, true);
}

// Everything unacknowledged goes again from the oldest byte, with a window of one segment and twice the wait.
void TcpChild::Retransmit() {
  mRetransmitAt = 0;
  const bool IsConnecting = mState == Tcp4StateSynSent || mState == Tcp4StateSynReceived;
  if (!IsConnecting && ++mRetries > mSettings.Option.DataRetries) {
    SendControl(mSndNxt, mRcvNxt, TcpHeader::kRst | TcpHeader::kAck);
    return Drop(EFI_TIMEOUT, EFI_TIMEOUT);
  }
  mRto = std::min(2 * mRto, kMostRtoMilliseconds);
  mIsTiming = false;
  mDupAcks = 0;
  // Into a closed window goes a probe of one byte, which tells nothing of congestion (RFC 9293 3.8.6.1).
  const bool IsProbe = !IsConnecting && mSndWnd == 0;
  if (!IsProbe) {
    mSsthresh = std::max((mSndMax - mSndUna) / 2, 2 * mMss);
    mCwnd = mMss;
  }
  if (IsConnecting) {
    SendSyn();
    return;
  }
  mSndNxt = mSndUna;
  if (!SendData(mSndNxt, IsProbe ? 1 : mMss, false))
    ArmRetransmission();
}
