// TCP against segments written by the test: the handshake, sequence numbers that wrap, data out of order,
// resets, and resending on the machine's clock.
#include "tests/support/tcp/TcpPeer.h"

namespace {

constexpr UINT16 kTargetPort = 3260;
// Their first data byte is 0xFFFFFF01, so the byte at offset 255 has sequence number 0. Sums such
// as kTheirStart + 601 wrap as well, to 0x159, just as the numbers on the wire do.
constexpr UINT32 kTheirStart = 0xFFFFFF00;  // So that their data cross the wrap of the sequence space.

// Plays the other end of a connection by hand: Arrive puts a segment of theirs on the wire and
// Sent takes off what the machine sent. Establish records the port and the sequence numbers that
// the tests then count from. Those stay at the start of the data and do not follow the traffic, so
// a test adds its own offsets.
class TcpOnWire : public MachineTest {
 protected:
  TcpOnWire() {
    mWire = &Attach<Wire>();
    AnswerArp(*mWire);
    StartTransport(*this);
    EXPECT_SUCCESS(SetConfigItem(mWire->Handle(), Ip4Config2DataTypeManualAddress, {kStation, kStationMask}));
  }

  TcpUser& Open(EFI_TCP4_OPTION Option = TcpUser::kOption) {
    TcpUser& User = mUsers.emplace_back(*this, mWire->Handle());
    EXPECT_SUCCESS(User.Configure({.Station = kStation, .Remote = kNeighbour, .RemotePort = kTargetPort}, Option));
    return User;
  }

  // Takes the segments off the wire, so each call shows only what was sent since the last one. An
  // empty result means that the machine has kept silent.
  std::vector<TestSegment> Sent() {
    std::vector<TestSegment> Segments;
    for (const TestDatagram& Datagram : TakeDatagrams(*mWire))
      Segments.push_back(TestSegment::FromDatagram(Datagram));
    return Segments;
  }
  // A wrong count fails the test but still returns a segment, empty if there was none, so that the
  // checks after it have something to look at.
  TestSegment SentOne() {
    const std::vector<TestSegment> All = Sent();
    EXPECT_EQ(All.size(), 1);
    return All.empty() ? TestSegment() : All[0];
  }

  // Taken by value because the port is filled in here. mOurPort must be known by then, from
  // Establish or from a SYN that the test has read itself.
  void Arrive(TestSegment Segment) {
    Segment.DestinationPort = mOurPort;
    const TestDatagram Datagram{.Protocol = 6, .Payload = Segment.ToBytes(kNeighbour, kStation)};
    mWire->Inject(Datagram.ToFrame());
  }

  // Answers the SYN with one that scales its window by four and takes segments of 1000 bytes.
  void Establish(TcpUser& User) {
    ASSERT_SUCCESS(User.StartConnect());
    const TestSegment Syn = SentOne();
    mOurPort = Syn.SourcePort;
    // The SYN takes up one sequence number, so the first data byte comes right after it.
    mOurNext = Syn.Sequence + 1;
    // The options are a segment size of 0x03E8 = 1000, a filler byte, and a window shift of 2: a
    // Window of 500 in a later segment means 500 << 2 = 2000 bytes.
    Arrive({.Sequence = kTheirStart,
            .Acknowledgement = mOurNext,
            .Flags = TestSegment::kSyn | TestSegment::kAck,
            .Options = {2, 4, 0x03, 0xE8, 1, 3, 3, 2}});
    ASSERT_EQ(User.State(), Tcp4StateEstablished);
    mTheirNext = kTheirStart + 1;
    // Also takes the last acknowledgement of the handshake off the wire, so that a test starts
    // with nothing left in Sent.
    EXPECT_EQ(SentOne().Acknowledgement, mTheirNext);
  }

  // Data of theirs from Offset on, counted from their first byte.
  TestSegment Data(UINT32 Offset, const Octets& Bytes) {
    return {.Sequence = kTheirStart + 1 + Offset, .Acknowledgement = mOurNext, .Payload = Bytes};
  }

  Wire* mWire = nullptr;
  // A deque keeps the references from Open valid when another user is added.
  std::deque<TcpUser> mUsers;
  UINT16 mOurPort = 0;
  // The sequence number of our first data byte, and mTheirNext that of theirs.
  UINT32 mOurNext = 0;
  UINT32 mTheirNext = 0;
};

TEST_F(TcpOnWire, ASynIsSentAgainWithBackOffUntilTheConnectGivesUp) {
  EFI_TCP4_OPTION Option = TcpUser::kOption;
  // In seconds. It falls between the fourth repeat at 15 and a fifth that would be due at 31.
  Option.ConnectionTimeout = 20;
  TcpUser& User = Open(Option);
  ASSERT_SUCCESS(User.StartConnect());
  const TestSegment First = SentOne();
  EXPECT_EQ(First.Flags, TestSegment::kSyn);
  // The largest segment that fits a 1500-byte frame, and a shift that lets the window cover 2 MiB.
  EXPECT_EQ(First.Options, (Octets{2, 4, 0x05, 0xB4, 1, 3, 3, 6}));
  // The window of a SYN is never scaled, so it shows the most that 16 bits can hold, whatever
  // shift is offered.
  EXPECT_EQ(First.Window, 65535);

  std::vector<int> Seconds;
  const auto Start = Now();
  // The limit of 25 seconds lies beyond the timeout, so that a connect that never gives up fails
  // the test instead of hanging it.
  while (Now() - Start < 25s && User.State() == Tcp4StateSynSent) {
    RunFor(100ms);
    for (const TestSegment& Again : Sent()) {
      EXPECT_EQ(Again.Sequence, First.Sequence);
      // Time is looked at in steps of 100 ms, and rounding to whole seconds takes out what the
      // steps add.
      Seconds.push_back(std::chrono::round<std::chrono::seconds>(Now() - Start).count());
    }
  }
  // The waits double, 1, 2, 4 and 8 seconds, which puts the repeats at 1, 3, 7 and 15.
  EXPECT_EQ(Seconds, (std::vector<int>{1, 3, 7, 15}));
  EXPECT_EQ(std::chrono::round<std::chrono::seconds>(Now() - Start).count(), 20);
  EXPECT_EQ(User.State(), Tcp4StateClosed);
}

// A SYN that had to go again leaves the data a wait of three seconds (RFC 6298 5.7).
TEST_F(TcpOnWire, DataAfterALostSynWaitThreeSecondsBeforeGoingAgain) {
  TcpUser& User = Open();
  ASSERT_SUCCESS(User.StartConnect());
  const TestSegment Syn = SentOne();
  // Just past the first wait of one second, so exactly one repeat has gone out.
  RunFor(1100ms);
  EXPECT_EQ(SentOne().Sequence, Syn.Sequence);
  mOurPort = Syn.SourcePort;
  Arrive(
      {.Sequence = kTheirStart, .Acknowledgement = Syn.Sequence + 1, .Flags = TestSegment::kSyn | TestSegment::kAck});
  ASSERT_EQ(User.State(), Tcp4StateEstablished);
  // Takes the acknowledgement of their SYN off the wire, so that the data are the next thing seen.
  Sent();
  ASSERT_SUCCESS(User.Send(Pattern(100)));
  EXPECT_EQ(SentOne().Payload, Pattern(100));
  const auto Start = Now();
  while (Now() - Start < 10s && Sent().empty())
    RunFor(100ms);
  EXPECT_EQ(std::chrono::round<std::chrono::seconds>(Now() - Start).count(), 3);
}

TEST_F(TcpOnWire, OnlyASoundAnswerToItsSynCounts) {
  TcpUser& User = Open();
  ASSERT_SUCCESS(User.StartConnect());
  const TestSegment Syn = SentOne();
  mOurPort = Syn.SourcePort;
  const TestSegment Answer{
      .Sequence = kTheirStart, .Acknowledgement = Syn.Sequence + 1, .Flags = TestSegment::kSyn | TestSegment::kAck};
  TestSegment Spoilt = Answer;
  Spoilt.SpoilChecksum = true;
  // The spoilt answer must draw nothing: SentOne below expects a single segment for both arrivals,
  // and that one is the refusal of the stale answer.
  Arrive(Spoilt);
  TestSegment Stale = Answer;
  Stale.Acknowledgement = Syn.Sequence + 5;
  Arrive(Stale);
  const TestSegment Refusal = SentOne();
  EXPECT_EQ(Refusal.Flags, TestSegment::kRst) << "an acknowledgement of what was never sent";
  // A reset in answer to a wrong acknowledgement takes that number as its own sequence, so that
  // the sender can match it.
  EXPECT_EQ(Refusal.Sequence, Syn.Sequence + 5);
  EXPECT_EQ(User.State(), Tcp4StateSynSent);

  // The same answer, unspoilt, still completes the handshake, so neither of the bad ones has
  // disturbed the attempt.
  Arrive(Answer);
  EXPECT_EQ(User.State(), Tcp4StateEstablished);
  const TestSegment Ack = SentOne();
  EXPECT_EQ(Ack.Flags, TestSegment::kAck);
  EXPECT_EQ(Ack.Sequence, Syn.Sequence + 1);
  EXPECT_EQ(Ack.Acknowledgement, kTheirStart + 1);
  EXPECT_EQ(Ack.Window, 65535) << "no scaling, for they offered none";
}

TEST_F(TcpOnWire, DataAcrossTheWrapComeInOrderWhateverTheirOrderOnTheWire) {
  TcpUser& User = Open();
  Establish(User);
  const Octets Whole = Pattern(600);
  // Three pieces of 200 bytes. The wrap lies at offset 255, inside the middle one, so ordering by
  // plain comparison of sequence numbers would go wrong.
  const auto Part = [&](UINT32 Index) {
    return Data(200 * Index, Octets(Whole.begin() + 200 * Index, Whole.begin() + 200 * (Index + 1)));
  };
  Arrive(Part(2));
  EXPECT_EQ(SentOne().Acknowledgement, mTheirNext) << "a piece ahead is acknowledged as a gap";
  Arrive(Part(1));
  Arrive(Part(1));
  // Two acknowledgements, one for the piece and one for its repeat; a duplicate is answered at
  // once as well.
  EXPECT_EQ(Sent().size(), 2);
  Arrive(Part(0));
  const TestSegment Ack = SentOne();
  // The first piece closes the gap, and one acknowledgement covers all 600 bytes: one for the SYN
  // and 600 for the data.
  EXPECT_EQ(Ack.Acknowledgement, kTheirStart + 601);
  // The 600 bytes are still unread and take room from the 2 MiB buffer. With our shift of 6 the
  // field is 2,096,552 >> 6 = 32758, rounded down.
  EXPECT_EQ(Ack.Window, (0x200000 - 600) >> 6);

  EFI_STATUS Status;
  EXPECT_EQ(User.Receive(600, Status), Whole);
  EXPECT_SUCCESS(Status);
}

// Full-sized segments that come in a burst are acknowledged together, a dozen at the most, and all of them in the end.
TEST_F(TcpOnWire, ABurstOfFullSegmentsIsAcknowledgedByTheDozen) {
  TcpUser& User = Open();
  Establish(User);
  constexpr UINT32 kSegments = 30;
  constexpr UINT32 kMss = 1000;  // As their SYN said.
  const Octets Whole = Pattern(kSegments * kMss);
  for (UINT32 Index = 0; Index < kSegments; ++Index)
    Arrive(Data(Index * kMss, Octets(Whole.begin() + Index * kMss, Whole.begin() + (Index + 1) * kMss)));
  std::vector<TestSegment> Acks = Sent();
  // Segments 12 and 24 each bring one. The last six wait for the tick.
  EXPECT_EQ(Acks.size(), 2) << "every twelfth at once";
  RunFor(std::chrono::milliseconds(200));  // The rest, at the next tick.
  std::ranges::move(Sent(), std::back_inserter(Acks));
  UINT32 Acknowledged = mTheirNext;
  for (const TestSegment& Ack : Acks) {
    // An unsigned difference stays right across the wrap, where comparing the two numbers
    // themselves would not.
    EXPECT_LE(Ack.Acknowledgement - Acknowledged, 12 * kMss);
    Acknowledged = Ack.Acknowledgement;
  }
  EXPECT_EQ(Acknowledged, mTheirNext + kSegments * kMss);

  EFI_STATUS Status;
  EXPECT_EQ(User.Receive(kSegments * kMss, Status), Whole);
  EXPECT_SUCCESS(Status);
}

// Reassembled, a datagram comes in several pieces, which are read as one segment.
TEST_F(TcpOnWire, ASegmentInIpFragmentsIsTakenWhole) {
  TcpUser& User = Open();
  Establish(User);
  const Octets Whole = Pattern(600);
  TestSegment Segment = Data(0, Whole);
  // This segment goes out in pieces and not through Arrive, so the port has to be set here, before
  // the checksum is made.
  Segment.DestinationPort = mOurPort;
  const TestDatagram Datagram{.Protocol = 6, .Payload = Segment.ToBytes(kNeighbour, kStation)};
  // Fragment offsets count in units of eight bytes, and 304 is 38 of them. The first piece carries
  // the 20-byte header and 284 bytes of data, the second the other 316.
  mWire->Inject(Datagram.Piece(0, 304).ToFrame());
  // Half a datagram must not reach TCP, so nothing is acknowledged yet.
  EXPECT_TRUE(Sent().empty());
  mWire->Inject(Datagram.Piece(304, Datagram.Payload.size()).ToFrame());
  EXPECT_EQ(SentOne().Acknowledgement, kTheirStart + 601);

  EFI_STATUS Status;
  EXPECT_EQ(User.Receive(600, Status), Whole);
  EXPECT_SUCCESS(Status);
}

TEST_F(TcpOnWire, ItsSegmentsFitTheirSizeAndWindow) {
  TcpUser& User = Open();
  Establish(User);
  ASSERT_SUCCESS(User.Send(Pattern(6000)));
  std::vector<size_t> Lengths;
  for (const TestSegment& Segment : Sent())
    Lengths.push_back(Segment.Payload.size());
  // Four segments of 1000 bytes go out, and the other 2000 bytes wait for an acknowledgement.
  EXPECT_EQ(Lengths, (std::vector<size_t>{1000, 1000, 1000, 1000})) << "the first window is four segments";

  // Half of the 4000 bytes are acknowledged and the other 2000 are still under way, which is all
  // that a window of 500 << 2 allows.
  Arrive({.Sequence = mTheirNext, .Acknowledgement = mOurNext + 2000, .Window = 500});  // 2000 bytes, scaled.
  EXPECT_TRUE(Sent().empty()) << "their window of 2000 bytes is full";
  // Now nothing is under way, so the same window lets the last 2000 bytes go.
  Arrive({.Sequence = mTheirNext, .Acknowledgement = mOurNext + 4000, .Window = 500});
  Lengths.clear();
  for (const TestSegment& Segment : Sent())
    Lengths.push_back(Segment.Payload.size());
  EXPECT_EQ(Lengths, (std::vector<size_t>{1000, 1000}));
}

TEST_F(TcpOnWire, AResetCountsOnlyAtTheNextByte) {
  TcpUser& User = Open();
  Establish(User);
  // Inside the window but 100 bytes ahead. It is answered with an acknowledgement of the byte
  // really expected, from which a true peer can tell where to reset.
  Arrive({.Sequence = mTheirNext + 100, .Flags = TestSegment::kRst});
  const TestSegment Challenge = SentOne();
  EXPECT_EQ(Challenge.Flags, TestSegment::kAck);
  EXPECT_EQ(Challenge.Acknowledgement, mTheirNext);
  Arrive({.Sequence = mTheirNext, .Acknowledgement = mOurNext, .Flags = TestSegment::kSyn});
  EXPECT_EQ(SentOne().Flags, TestSegment::kAck) << "a SYN inside a connection is challenged too";
  EXPECT_EQ(User.State(), Tcp4StateEstablished);

  // Exactly at the next byte, so this one is believed.
  Arrive({.Sequence = mTheirNext, .Flags = TestSegment::kRst});
  EXPECT_EQ(User.State(), Tcp4StateClosed);
  EFI_STATUS Status;
  User.Receive(1, Status);
  // No receive was waiting when the reset came, so there was no token to report it to. A new call
  // finds the connection closed and is refused.
  EXPECT_EQ(Status, EFI_ACCESS_DENIED);
  EXPECT_TRUE(Sent().empty());
}

// Data whose acknowledgement lies further back than any window of ours are a blind guess, and are not taken.
TEST_F(TcpOnWire, DataWithAnAcknowledgementFromLongAgoAreRefused) {
  TcpUser& User = Open();
  Establish(User);
  TestSegment Forged = Data(0, Pattern(10));
  // One GiB back. The widest window that scaling can express is 65535 << 14, a little less than
  // that, so no honest delay reaches so far.
  Forged.Acknowledgement = mOurNext - 0x40000000;
  Arrive(Forged);
  const TestSegment Answer = SentOne();
  EXPECT_EQ(Answer.Acknowledgement, mTheirNext) << "nothing of it is acknowledged";
  EXPECT_TRUE(Answer.Payload.empty());
  // Starts at the same offset as the forged data. Had those been kept, the answer above would
  // already have acknowledged 10 bytes.
  Arrive(Data(0, Pattern(20)));
  EXPECT_EQ(SentOne().Acknowledgement, mTheirNext + 20);
  EFI_STATUS Status;
  EXPECT_EQ(User.Receive(20, Status), Pattern(20));
}

// A child whose connection was reset may connect again: nothing of the old connection goes out on the new one.
TEST_F(TcpOnWire, AConnectionAfterAResetStartsAfresh) {
  TcpUser& User = Open();
  Establish(User);
  // Left unacknowledged on purpose, so that the old connection ends with something still to
  // resend.
  ASSERT_SUCCESS(User.Send(Pattern(100)));
  EXPECT_EQ(SentOne().Payload, Pattern(100));
  Arrive({.Sequence = mTheirNext, .Acknowledgement = mOurNext, .Flags = TestSegment::kFin | TestSegment::kAck});
  EXPECT_EQ(SentOne().Acknowledgement, mTheirNext + 1);
  // Their FIN has used up mTheirNext, so the next number expected, the only one at which a reset
  // counts, is one further.
  Arrive({.Sequence = mTheirNext + 1, .Flags = TestSegment::kRst});
  ASSERT_EQ(User.State(), Tcp4StateClosed);

  // Connects with no new Configure. Establish reads the new port and sequence number from the new
  // SYN, while their side starts from the same number as before.
  Establish(User);
  EXPECT_TRUE(Sent().empty()) << "the old connection's unacknowledged bytes";
  ASSERT_SUCCESS(User.Send(Pattern(10)));
  const TestSegment Fresh = SentOne();
  EXPECT_EQ(Fresh.Sequence, mOurNext);
  EXPECT_EQ(Fresh.Payload, Pattern(10));
  Arrive(Data(0, Pattern(5)));
  EFI_STATUS Status;
  // A FIN remembered from the old connection would end this receive with EFI_CONNECTION_FIN.
  EXPECT_EQ(User.Receive(5, Status), Pattern(5)) << "the old connection's FIN is not this one's";
  EXPECT_SUCCESS(Status);
}

TEST_F(TcpOnWire, UnacknowledgedDataGoAgainWithBackOffUntilTheRetriesRunOut) {
  TcpUser& User = Open();
  Establish(User);
  ASSERT_SUCCESS(User.Send(Pattern(100)));
  const TestSegment First = SentOne();
  std::vector<int> Seconds;
  const auto Start = Now();
  while (Now() - Start < 200s && User.State() == Tcp4StateEstablished) {
    RunFor(100ms);
    for (const TestSegment& Again : Sent()) {
      const bool IsCopy = Again.Sequence == First.Sequence && Again.Payload == First.Payload;
      // What goes out is either the very same bytes at the same number or the reset that gives the
      // peer notice of the end.
      EXPECT_TRUE(IsCopy || Again.Flags == (TestSegment::kRst | TestSegment::kAck));
      Seconds.push_back(std::chrono::round<std::chrono::seconds>(Now() - Start).count());
    }
  }
  // Six times again, then the reset; no wait is longer than a minute.
  EXPECT_EQ(Seconds, (std::vector<int>{1, 3, 7, 15, 31, 63, 123}));
  EFI_STATUS Status;
  User.Receive(1, Status);
  EXPECT_EQ(Status, EFI_ACCESS_DENIED);
}

// With a send buffer of 2000 bytes, the third piece still waits for room when the close comes.
TEST_F(TcpOnWire, ACloseSendsAllThatWasGivenFirst) {
  EFI_TCP4_OPTION Small = TcpUser::kOption;
  Small.SendBufferSize = 2000;
  TcpUser& User = Open(Small);
  Establish(User);
  const Octets Data = Pattern(3000);
  // Deques, because TCP keeps pointers to the tokens and their data until they are done, and
  // adding the next one must not move those before it.
  std::deque<Counted<EFI_TCP4_IO_TOKEN>> Tokens;
  std::deque<EFI_TCP4_TRANSMIT_DATA> Pieces;
  for (UINT32 Offset = 0; Offset < Data.size(); Offset += 1000) {
    EFI_TCP4_TRANSMIT_DATA& Piece = Pieces.emplace_back(EFI_TCP4_TRANSMIT_DATA{.DataLength = 1000, .FragmentCount = 1});
    Piece.FragmentTable[0] = {1000, const_cast<UINT8*>(Data.data() + Offset)};
    Tokens.emplace_back().Packet.TxData = &Piece;
    ASSERT_SUCCESS(User.Tcp->Transmit(User.Tcp, &Tokens.back()));
  }
  // The first two pieces fill the buffer of 2000 bytes, so the third token is still pending when
  // the close is asked for.
  EXPECT_FALSE(Tokens.back().IsDone());
  Counted<EFI_TCP4_CLOSE_TOKEN> Close;
  ASSERT_SUCCESS(User.Tcp->Close(User.Tcp, &Close));
  std::vector<TestSegment> Segments = Sent();
  ASSERT_EQ(Segments.size(), 2);
  EXPECT_EQ(Segments[1].Flags & TestSegment::kFin, 0) << "not before the last piece";

  // Acknowledging 2000 bytes frees the buffer. The third piece moves in and goes out, and as it is
  // the last, the FIN travels with it.
  Arrive({.Sequence = mTheirNext, .Acknowledgement = mOurNext + 2000});
  Segments = Sent();
  ASSERT_EQ(Segments.size(), 1);
  EXPECT_EQ(Segments[0].Sequence, mOurNext + 2000);
  EXPECT_EQ(Segments[0].Payload, Octets(Data.begin() + 2000, Data.end()));
  EXPECT_NE(Segments[0].Flags & TestSegment::kFin, 0);
  // The third piece is not acknowledged yet, so a transmit token is done once its data are in the
  // send buffer, not when they have arrived.
  for (const auto& Token : Tokens)
    EXPECT_TRUE(Token.IsDone() && Token.CompletionToken.Status == EFI_SUCCESS);

  // 3001 covers the 3000 bytes and our FIN. Their own FIN comes in the same segment, so both
  // directions are finished at once and the close completes.
  Arrive({.Sequence = mTheirNext, .Acknowledgement = mOurNext + 3001, .Flags = TestSegment::kAck | TestSegment::kFin});
  EXPECT_TRUE(Close.IsDone());
  EXPECT_SUCCESS(Close.CompletionToken.Status);
  EXPECT_EQ(User.State(), Tcp4StateTimeWait);
  EXPECT_EQ(SentOne().Acknowledgement, mTheirNext + 1);
}

TEST_F(TcpOnWire, AClosedWindowIsProbedUntilItOpens) {
  TcpUser& User = Open();
  Establish(User);
  Arrive({.Sequence = mTheirNext, .Acknowledgement = mOurNext, .Window = 0});
  ASSERT_SUCCESS(User.Send(Pattern(3000)));
  EXPECT_TRUE(Sent().empty());
  // Only the timer can bring the probe, which is due after a second. Without it, a lost window
  // update would leave both ends waiting for ever.
  RunFor(1100ms);
  const TestSegment Probe = SentOne();
  EXPECT_EQ(Probe.Sequence, mOurNext);
  EXPECT_EQ(Probe.Payload, Octets{Pattern(1)});

  // Takes the probe's byte and opens the window to 500 << 2 = 2000 bytes, so that 2000 of the 2999
  // bytes left may go.
  Arrive({.Sequence = mTheirNext, .Acknowledgement = mOurNext + 1, .Window = 500});
  size_t Carried = 0;
  for (const TestSegment& Segment : Sent()) {
    EXPECT_EQ(Segment.Sequence, mOurNext + 1 + Carried);
    Carried += Segment.Payload.size();
  }
  EXPECT_EQ(Carried, 2000) << "as much as the window holds";
}

// A peer that answers every probe is there, however long its window stays closed (RFC 9293 3.8.6.1).
TEST_F(TcpOnWire, AWindowClosedForLongIsProbedWithoutGivingUp) {
  TcpUser& User = Open();
  Establish(User);
  Arrive({.Sequence = mTheirNext, .Acknowledgement = mOurNext, .Window = 0});
  ASSERT_SUCCESS(User.Send(Pattern(3000)));
  size_t Probes = 0;
  const auto Start = Now();
  // 300 seconds is well beyond the 123 after which unanswered data end the connection.
  while (Now() - Start < 300s && User.State() == Tcp4StateEstablished) {
    RunFor(100ms);
    for (const TestSegment& Probe : Sent()) {
      ++Probes;
      EXPECT_EQ(Probe.Sequence, mOurNext);
      EXPECT_EQ(Probe.Payload, Octets{Pattern(1)}) << "one byte into a closed window";
      // The answer shows that the peer is alive but does not take the byte, so the next probe must
      // carry the same byte at the same number.
      Arrive({.Sequence = mTheirNext, .Acknowledgement = mOurNext, .Window = 0});
    }
  }
  EXPECT_EQ(User.State(), Tcp4StateEstablished);
  EXPECT_GE(Probes, 5);
  // 750 << 2 = 3000 bytes, enough for the 2999 that remain after the probe's one.
  Arrive({.Sequence = mTheirNext, .Acknowledgement = mOurNext + 1, .Window = 750});
  size_t Carried = 0;
  for (const TestSegment& Segment : Sent())
    Carried += Segment.Payload.size();
  // The first window of four segments has room for this. Had the refused probes counted as losses
  // and shrunk it, less would go out here.
  EXPECT_EQ(Carried, 2999) << "all the rest, at once";
}

TEST_F(TcpOnWire, RefusesWhatItCannotServe) {
  TcpUser& User = Open();
  EFI_TCP4_PROTOCOL* const Tcp = User.Tcp;
  Counted<EFI_TCP4_CONNECTION_TOKEN> Connect;
  // ActiveFlag is left out and is therefore FALSE, which asks for a passive open.
  EFI_TCP4_CONFIG_DATA Passive{.AccessPoint = {.StationAddress = ToIpv4Address(kStation),
                                               .SubnetMask = ToIpv4Address(kStationMask),
                                               .RemoteAddress = ToIpv4Address(kNeighbour),
                                               .RemotePort = kTargetPort}};
  // The child is still configured by Open, and that is checked first: the same data give
  // EFI_UNSUPPORTED below, once it has been reset.
  EXPECT_EQ(Tcp->Configure(Tcp, &Passive), EFI_ACCESS_DENIED) << "it is configured already";
  EXPECT_SUCCESS(Tcp->Configure(Tcp, nullptr));
  EXPECT_EQ(Tcp->Connect(Tcp, &Connect), EFI_NOT_STARTED);
  EXPECT_EQ(Tcp->Configure(Tcp, &Passive), EFI_UNSUPPORTED) << "only active opens";
  EFI_TCP4_CONFIG_DATA Nowhere = Passive;
  Nowhere.AccessPoint.ActiveFlag = TRUE;
  // One field is wrong at a time, so each refusal has a single cause. The port is put back before
  // the address is changed.
  Nowhere.AccessPoint.RemotePort = 0;
  EXPECT_EQ(Tcp->Configure(Tcp, &Nowhere), EFI_INVALID_PARAMETER);
  Nowhere.AccessPoint.RemotePort = kTargetPort;
  // A multicast address, which cannot be the far end of a TCP connection.
  Nowhere.AccessPoint.RemoteAddress = ToIpv4Address(Ip4(224, 0, 0, 1));
  EXPECT_EQ(Tcp->Configure(Tcp, &Nowhere), EFI_INVALID_PARAMETER);

  ASSERT_SUCCESS(User.Configure({.Station = kStation, .Remote = kNeighbour, .RemotePort = kTargetPort}));
  Establish(User);
  EXPECT_EQ(Tcp->Connect(Tcp, &Connect), EFI_ACCESS_DENIED) << "connected already";
  UINT8 Bytes[8]{};
  // Short promises 9 bytes where its one fragment holds 8, and Empty has a length but no buffer.
  // The third case is a token with no data at all.
  EFI_TCP4_TRANSMIT_DATA Short{.DataLength = 9, .FragmentCount = 1, .FragmentTable = {{8, Bytes}}};
  EFI_TCP4_TRANSMIT_DATA Empty{.DataLength = 8, .FragmentCount = 1, .FragmentTable = {{8, nullptr}}};
  for (EFI_TCP4_TRANSMIT_DATA* const Data : {&Short, &Empty, static_cast<EFI_TCP4_TRANSMIT_DATA*>(nullptr)}) {
    Counted<EFI_TCP4_IO_TOKEN> Token;
    Token.Packet.TxData = Data;
    EXPECT_EQ(Tcp->Transmit(Tcp, &Token), EFI_INVALID_PARAMETER);
  }
  EFI_TCP4_RECEIVE_DATA Rx{.DataLength = 8, .FragmentCount = 1, .FragmentTable = {{8, Bytes}}};
  Counted<EFI_TCP4_IO_TOKEN> Twice;
  Twice.Packet.RxData = &Rx;
  ASSERT_SUCCESS(Tcp->Receive(Tcp, &Twice));
  EXPECT_EQ(Tcp->Receive(Tcp, &Twice), EFI_ACCESS_DENIED) << "the token waits already";
  // Takes the token back and completes it with EFI_ABORTED. TCP then no longer knows it, so a
  // second cancel finds nothing.
  EXPECT_SUCCESS(Tcp->Cancel(Tcp, &Twice.CompletionToken));
  EXPECT_EQ(Twice.CompletionToken.Status, EFI_ABORTED);
  EXPECT_EQ(Tcp->Cancel(Tcp, &Twice.CompletionToken), EFI_NOT_FOUND);
}

}  // namespace
