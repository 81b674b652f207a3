// What arrives on a connection: the checks of RFC 9293 and RFC 5961, acknowledgements, data in order and ahead.
#include "lib/net/Address.h"
#include "platform/services/transport/Tcp.h"
#include "platform/services/transport/TcpTimes.h"

namespace {

// More pieces than this that came early are not kept; the peer sends them again.
constexpr UINTN kMostPiecesAhead = 64;

}  // namespace

// A datagram that was waiting is handed over within Receive itself, so its signal comes while this runs. Some firmware
// drops the signal of an event whose notification is running, so a token that is done at once is taken here, and a
// signal for a token not yet done is one that this loop has answered already.
void TcpChild::OnArrived() {
  while (mIsReceiving && mIpReceive.Status != EFI_NOT_READY) {
    mIsReceiving = false;
    if (mIpReceive.Status == EFI_ABORTED || !mIp)
      return;
    TakeArrival();
    // Accept may have reset the child.
    if (mIp && !mIsReceiving)
      PostReceive();
  }
}

EFI_STATUS TcpChild::PostReceive() {
  mIpReceive = {.Event = mArrived.Get(), .Status = EFI_NOT_READY};
  const EFI_STATUS Status = mIp->Receive(mIp.Get(), &mIpReceive);
  mIsReceiving = !EFI_ERROR(Status);
  return Status;
}

// A segment in one fragment, as a frame brings it, is read where it lies, and the datagram is given back once it has
// been taken; only one in pieces is gathered first.
void TcpChild::TakeArrival() {
  if (EFI_ERROR(mIpReceive.Status) || mIpReceive.Packet.RxData == nullptr)
    return;
  const EFI_IP4_RECEIVE_DATA& Data = *mIpReceive.Packet.RxData;
  const EFI_EVENT Recycle = Data.RecycleSignal;
  const UINT32 Source = Data.Header != nullptr ? ToHostOrder(Data.Header->SourceAddress) : 0;
  const UINT32 Destination = Data.Header != nullptr ? ToHostOrder(Data.Header->DestinationAddress) : 0;
  const Result<ConstByteSpan> Bytes = Gather(Data);
  if (Bytes && Source == mRemote && Destination == mLocal) {
    if (const auto Segment = ParseTcpSegment(*Bytes, Source, Destination);
        Segment && Segment->SourcePort == mRemotePort && Segment->DestinationPort == mLocalPort)
      Accept(*Segment);
  }
  gBS->SignalEvent(Recycle);
}

Result<ConstByteSpan> TcpChild::Gather(const EFI_IP4_RECEIVE_DATA& Data) {
  const std::span Fragments(Data.FragmentTable, Data.FragmentCount);
  if (Fragments.size() == 1 && Fragments[0].FragmentLength == Data.DataLength)
    return ConstByteSpan(static_cast<const UINT8*>(Fragments[0].FragmentBuffer), Data.DataLength);
  mScratch.Clear();
  TRY(mScratch.Reserve(Data.DataLength));
  for (const EFI_IP4_FRAGMENT_DATA& Fragment : Fragments)
    TRY(mScratch.AppendAll({static_cast<const UINT8*>(Fragment.FragmentBuffer), Fragment.FragmentLength}));
  return ConstByteSpan(mScratch);
}

void TcpChild::Accept(const TcpSegment& Segment) {
  switch (mState) {
    case Tcp4StateClosed:
    case Tcp4StateListen: return;  // Nothing is expected; a segment of an old connection is let go.
    case Tcp4StateSynSent: return AcceptInSynSent(Segment);
    default: break;
  }
  if (!IsAcceptable(Segment)) {
    if (!Segment.Has(TcpHeader::kRst))
      SendAck();
    return;
  }
  // A reset counts only at the very next byte; elsewhere in the window it may be forged, and is challenged.
  if (Segment.Has(TcpHeader::kRst)) {
    if (Segment.Sequence != mRcvNxt)
      return SendAck();
    return Drop(mState == Tcp4StateSynReceived ? EFI_CONNECTION_REFUSED : EFI_CONNECTION_RESET, EFI_SUCCESS);
  }
  if (Segment.Has(TcpHeader::kSyn))
    return SendAck();
  if (!Segment.Has(TcpHeader::kAck) || !TakeAcknowledgement(Segment))
    return;
  if (mState == Tcp4StateClosed)
    return;

  const UINT32 Before = mRcvNxt;
  if (mState == Tcp4StateEstablished || mState == Tcp4StateFinWait1 || mState == Tcp4StateFinWait2)
    TakeData(Segment);
  if (mRcvNxt != Before || (Segment.SpaceLength() != 0 && mState != Tcp4StateTimeWait))
    AcknowledgeArrival(Segment, mRcvNxt - Before);
  else if (mState == Tcp4StateTimeWait && Segment.Has(TcpHeader::kFin))
    SendAck();  // Its FIN again: our last acknowledgement was lost.
  DeliverReceived();
  AdmitTransmits();
  Output();
}

void TcpChild::AcceptInSynSent(const TcpSegment& Segment) {
  const bool HasAck = Segment.Has(TcpHeader::kAck);
  if (HasAck && (SeqAtOrBefore(Segment.Acknowledgement, mIss) || SeqBefore(mSndMax, Segment.Acknowledgement))) {
    if (!Segment.Has(TcpHeader::kRst))
      SendControl(Segment.Acknowledgement, 0, TcpHeader::kRst);
    return;
  }
  if (Segment.Has(TcpHeader::kRst)) {
    if (HasAck)
      Drop(EFI_CONNECTION_REFUSED, EFI_SUCCESS);
    return;
  }
  if (!Segment.Has(TcpHeader::kSyn))
    return;

  mIrs = Segment.Sequence;
  mRcvNxt = mIrs + 1;
  LearnOptions(Segment);
  if (!HasAck) {
    // Both ends opened at once (RFC 9293 3.5): our SYN goes again, now with an acknowledgement.
    mState = Tcp4StateSynReceived;
    mSndNxt = mIss;
    SendSyn();
    return;
  }
  mSndUna = Segment.Acknowledgement;
  Establish(Segment);
  SendAck();
  Output();
}

void TcpChild::LearnOptions(const TcpSegment& Segment) {
  if (Segment.Options.MaxSegmentSize && *Segment.Options.MaxSegmentSize != 0)
    mMss = std::min<UINT32>(mMss, *Segment.Options.MaxSegmentSize);
  // Scaling holds only when both ends offer it.
  if (mOffersScale && Segment.Options.WindowScale) {
    mSndShift = std::min(*Segment.Options.WindowScale, kMostScale);
  } else {
    mSndShift = 0;
    mRcvShift = 0;
  }
  mCwnd = std::min(4 * mMss, std::max(2 * mMss, 4380U));  // RFC 5681 3.1.
}

void TcpChild::Establish(const TcpSegment& Segment) {
  mState = Tcp4StateEstablished;
  mSndWnd = Segment.Window;  // A SYN's window is never scaled.
  mMostSndWnd = mSndWnd;
  mSndWl1 = Segment.Sequence;
  mSndWl2 = Segment.Acknowledgement;
  mRetransmitAt = SeqBefore(mSndUna, mSndMax) ? mRetransmitAt : 0;
  mRetries = 0;
  mGiveUpAt = 0;
  if (mIsTiming && SeqBefore(mTimedSequence, mSndUna))
    TakeRoundTrip(static_cast<UINT32>(mTicks - mTimedAt) * kTickMilliseconds);
  else if (mSrtt == 0 && mRto > kInitialRtoMilliseconds)
    mRto = kRtoAfterLostSynMilliseconds;  // Our SYN had to go again, and nothing was timed (RFC 6298 5.7).
  if (mConnectToken != nullptr) {
    EFI_TCP4_COMPLETION_TOKEN& Token = std::exchange(mConnectToken, nullptr)->CompletionToken;
    Token.Status = EFI_SUCCESS;
    gBS->SignalEvent(Token.Event);
  }
}

// RFC 9293 3.10.7.4, first check: some of the segment must lie in the receive window.
bool TcpChild::IsAcceptable(const TcpSegment& Segment) const {
  const UINT32 Window = ReceiveWindow();
  const UINT32 Length = Segment.SpaceLength();
  if (Length == 0)
    return Window == 0 ? Segment.Sequence == mRcvNxt : SeqWithin(Segment.Sequence, mRcvNxt, Window);
  if (Window == 0)
    return false;
  return SeqWithin(Segment.Sequence, mRcvNxt, Window) || SeqWithin(Segment.Sequence + Length - 1, mRcvNxt, Window);
}

bool TcpChild::TakeAcknowledgement(const TcpSegment& Segment) {
  const UINT32 Ack = Segment.Acknowledgement;
  if (mState == Tcp4StateSynReceived) {
    if (!SeqBefore(mSndUna, Ack) || SeqBefore(mSndMax, Ack)) {
      SendControl(Ack, 0, TcpHeader::kRst);
      return false;
    }
    mSndUna = Ack;
    Establish(Segment);
  }
  // It acknowledges what was never sent, or what lies further back than any window it gave: a blind guess
  // (RFC 5961 5.2), whose data are not taken.
  if (SeqBefore(mSndMax, Ack) || SeqBefore(Ack, mSndUna - mMostSndWnd)) {
    SendAck();
    return false;
  }

  const UINT32 Window = Segment.Window << mSndShift;
  if (SeqBefore(mSndUna, Ack)) {
    const UINT32 Acked = Ack - mSndUna;
    mSndUna = Ack;
    if (SeqBefore(mSndNxt, mSndUna))
      mSndNxt = mSndUna;
    const UINT32 DataAcked = std::min<UINT32>(Ack - mQueueSequence, mSendQueue.size());
    if (SeqBefore(mQueueSequence, Ack)) {
      mSendQueue.Drop(DataAcked);
      mQueueSequence += DataAcked;
    }
    if (mIsTiming && SeqBefore(mTimedSequence, Ack))
      TakeRoundTrip(static_cast<UINT32>(mTicks - mTimedAt) * kTickMilliseconds);
    mCwnd += mCwnd < mSsthresh ? std::min(Acked, mMss) : std::max(1U, mMss * mMss / mCwnd);
    mCwnd = std::min(mCwnd, 1U << 30);
    mDupAcks = 0;
    mRetries = 0;
    mRetransmitAt = 0;
    ArmRetransmission();
  } else if (Ack == mSndUna && Window == 0) {
    mRetries = 0;  // It answers while its window stays closed: it is there, and is probed on.
  } else if (Ack == mSndUna && Segment.Data.empty() && Window == mSndWnd && SeqBefore(mSndUna, mSndMax) &&
             ++mDupAcks == 3) {
    // Fast retransmit (RFC 5681 3.2): the segment that seems lost goes again at once.
    mSsthresh = std::max((mSndMax - mSndUna) / 2, 2 * mMss);
    mCwnd = mSsthresh;
    mIsTiming = false;
    SendData(mSndUna, mMss, false);
  }
  if (SeqBefore(mSndWl1, Segment.Sequence) || (mSndWl1 == Segment.Sequence && SeqAtOrBefore(mSndWl2, Ack))) {
    mSndWnd = Window;
    mMostSndWnd = std::max(mMostSndWnd, Window);
    mSndWl1 = Segment.Sequence;
    mSndWl2 = Ack;
  }

  if (IsFinAcked()) {
    if (mState == Tcp4StateFinWait1) {
      mState = Tcp4StateFinWait2;
      const UINT32 Seconds = mSettings.Option.FinTimeout != 0 ? mSettings.Option.FinTimeout : kDefaultFinWait2Seconds;
      mGiveUpAt = mTicks + Seconds * kTicksPerSecond;
    } else if (mState == Tcp4StateClosing) {
      EnterTimeWait();
    } else if (mState == Tcp4StateLastAck) {
      Drop(EFI_CONNECTION_FIN, EFI_SUCCESS);
      return false;
    }
  }
  return true;
}

// Data before the next byte expected were had already, and data beyond the window are not taken.
void TcpChild::TakeData(const TcpSegment& Segment) {
  UINT32 Sequence = Segment.Sequence;
  ConstByteSpan Data = Segment.Data;
  bool HasFin = Segment.Has(TcpHeader::kFin);
  if (SeqBefore(Sequence, mRcvNxt)) {
    const UINT32 Old = mRcvNxt - Sequence;
    if (Old > Data.size())
      return;  // All of it, FIN too, was had before.
    Data = Data.subspan(Old);
    Sequence = mRcvNxt;
  }
  const UINT32 Window = ReceiveWindow();
  const UINT32 Room = Window - std::min(Window, Sequence - mRcvNxt);
  if (Data.size() > Room) {
    Data = Data.first(Room);
    HasFin = false;
  }
  if (Sequence != mRcvNxt)
    return StoreAhead(Sequence, Data, HasFin);
  if (!Data.empty() && EFI_ERROR(mReceived.Append(Data)))
    return;  // Not acknowledged, so it comes again.
  mRcvNxt += static_cast<UINT32>(Data.size());
  PullAhead();
  if (HasFin)
    TakeFin();
}

void TcpChild::StoreAhead(UINT32 Sequence, ConstByteSpan Data, bool HasFin) {
  if (Data.empty() && !HasFin)
    return;
  for (const Piece& Kept : mAhead) {
    if (Kept.Sequence == Sequence && Kept.Data.size() >= Data.size())
      return;  // A copy.
  }
  if (mAhead.size() >= kMostPiecesAhead)
    return;
  auto Copy = Buffer::CopyOf(Data);
  if (!Copy)
    return;
  static_cast<void>(mAhead.Append({Sequence, *std::move(Copy), HasFin}));
}

// The pieces that the last segment has reached join the bytes in order.
void TcpChild::PullAhead() {
  for (bool Moved = true; Moved && !mFinReceived;) {
    Moved = false;
    for (UINTN Index = 0; Index < mAhead.size(); ++Index) {
      Piece& Kept = mAhead[Index];
      const UINT32 End = Kept.Sequence + static_cast<UINT32>(Kept.Data.size());
      if (SeqBefore(mRcvNxt, Kept.Sequence))
        continue;
      if (SeqBefore(mRcvNxt, End) &&
          EFI_ERROR(mReceived.Append(ConstByteSpan(Kept.Data).subspan(mRcvNxt - Kept.Sequence))))
        return;
      const bool HasFin = Kept.HasFin && SeqAtOrBefore(mRcvNxt, End);
      if (SeqBefore(mRcvNxt, End))
        mRcvNxt = End;
      mAhead.Erase(Index);
      if (HasFin)
        return TakeFin();
      Moved = true;
      break;
    }
  }
}

void TcpChild::TakeFin() {
  mRcvNxt += 1;
  mFinReceived = true;
  mAhead.Clear();
  switch (mState) {
    case Tcp4StateEstablished: mState = Tcp4StateCloseWait; break;
    case Tcp4StateFinWait1:
      if (IsFinAcked())
        EnterTimeWait();
      else
        mState = Tcp4StateClosing;
      break;
    case Tcp4StateFinWait2: EnterTimeWait(); break;
    default: break;
  }
}

void TcpChild::EnterTimeWait() {
  mState = Tcp4StateTimeWait;
  mRetransmitAt = 0;
  const UINT32 Seconds =
      mSettings.Option.TimeWaitTimeout != 0 ? mSettings.Option.TimeWaitTimeout : kDefaultTimeWaitSeconds;
  mGiveUpAt = mTicks + Seconds * kTicksPerSecond;
  if (mCloseToken != nullptr) {
    EFI_TCP4_COMPLETION_TOKEN& Token = std::exchange(mCloseToken, nullptr)->CompletionToken;
    Token.Status = EFI_SUCCESS;
    gBS->SignalEvent(Token.Event);
  }
}
