// SCSI commands over a logged-in session: reads, writes with immediate, unsolicited and solicited data,
// bidirectional commands and long CDBs, statuses, residuals and sense data, and what a bad target may send.
#include <numeric>

#include "tests/diskreach/session/SessionTest.h"
#include "tests/support/Hex.h"
#include "tests/support/ip4/Ip4Peer.h"

namespace {

constexpr UINT8 kRead10 = 0x28, kWrite10 = 0x2A;
// LUN 1 as the eight bytes of the wire, in memory order.
constexpr UINT64 kLun = 0x0100;
// Bytes of 0xEE behind the in buffer and the sense buffer, which show a write past the length that
// the packet announces.
constexpr size_t kGuard = 64;

// Block and Count are in blocks of the target's disk, 512 bytes for Commands and 1000 for Writes,
// and go out with the high byte first.
Octets Cdb10(UINT8 Operation, UINT32 Block, UINT16 Count) {
  return {Operation,
          0,
          static_cast<UINT8>(Block >> 24),
          static_cast<UINT8>(Block >> 16),
          static_cast<UINT8>(Block >> 8),
          static_cast<UINT8>(Block),
          0,
          static_cast<UINT8>(Count >> 8),
          static_cast<UINT8>(Count),
          0};
}

// A request and the memory that it points into, with a guard behind the in buffer.
struct Request {
  // InLength is what the packet announces; the vector behind it is longer by the guard. Fields
  // that are not set here, such as Timeout, stay 0 until a test sets them.
  Request(Octets Command, UINT8 Direction, size_t InLength, Octets Out = {})
      : Cdb(std::move(Command)), In(InLength + kGuard, 0xEE), Out(std::move(Out)) {
    Packet.Cdb = Cdb.data();
    Packet.CdbLength = static_cast<UINT8>(Cdb.size());
    Packet.DataDirection = Direction;
    Packet.InDataBuffer = In.data();
    Packet.InTransferLength = static_cast<UINT32>(InLength);
    // The parameter of the same name has been moved from by now, so this-> is needed to reach the
    // member.
    Packet.OutDataBuffer = this->Out.data();
    Packet.OutTransferLength = static_cast<UINT32>(this->Out.size());
    Packet.SenseData = Sense.data();
    // Announces 32 bytes and keeps the guard behind them out of the count.
    Packet.SenseDataLength = static_cast<UINT8>(Sense.size() - kGuard);
    // A marker that no test's target sends as a status. If it is still there after a run, no SCSI
    // status was stored.
    Packet.TargetStatus = 0x77;
  }
  // Packet points into the vectors beside it, so a copy would still point into the original.
  // FourKiB can return a Request all the same, because it is built in place.
  Request(const Request&) = delete;

  // Uses the length as the command left it, so it holds just for results that fit in the buffer.
  // After an overflow the length may be 4608 while In has 4160 bytes; such tests look at the
  // length alone.
  Octets Received() const { return Octets(In.begin(), In.begin() + Packet.InTransferLength); }
  // Takes the length that was asked for, since the one in the packet changes with the run. With 0
  // it checks that the whole in buffer is untouched.
  bool GuardsHold(size_t InLength) const {
    return std::all_of(In.begin() + static_cast<ptrdiff_t>(InLength), In.end(),
                       [](UINT8 Byte) { return Byte == 0xEE; });
  }

  Octets Cdb;
  Octets In;
  Octets Out;
  Octets Sense = Octets(32 + kGuard, 0xEE);
  EFI_EXT_SCSI_PASS_THRU_SCSI_REQUEST_PACKET Packet{};
};

// Gives each test a session that is already logged in to the scripted target, with a patterned
// disk behind it.
class Commands : public SessionTest {
 protected:
  explicit Commands(GoodTargetSettings Settings = {}) : SessionTest(std::move(Settings)) {}

  void SetUp() override {
    // The pattern lets a read from the wrong offset show up as wrong data, which a disk of zeros
    // would hide.
    mGood.Disk = Pattern(mGood.Disk.size());
    ASSERT_SUCCESS(EstablishSession(mSession)) << mGood.LoginFailure;
    // Drops the login's PDUs, so that index 0 in a test is the first thing that the test itself
    // sends.
    mTarget.Sent.clear();
  }

  EFI_STATUS Run(Request& Given) { return RunScsiCommand(mSession, kLun, Given.Packet); }

  // Reads 4096 bytes from block 2.
  EFI_STATUS ReadFour(Request& Given) { return Run(Given); }
  // Eight blocks of 512 bytes from block 2, which are the bytes 1024 to 5119 of the disk.
  static Request FourKiB() { return {Cdb10(kRead10, 2, 8), EFI_EXT_SCSI_DATA_DIRECTION_READ, 4096}; }

  Octets DiskAt(size_t Offset, size_t Length) const {
    return Octets(mGood.Disk.begin() + static_cast<ptrdiff_t>(Offset),
                  mGood.Disk.begin() + static_cast<ptrdiff_t>(Offset + Length));
  }

  // Puts Pdu in front of the first one of Opcode that the good target sends.
  void SendBefore(UINT8 Opcode, Octets Pdu) {
    SpoilNth(Opcode, 0, [Pdu](Octets& Next) { Next.insert(Next.begin(), Pdu.begin(), Pdu.end()); });
  }
};

TEST_F(Commands, ReadIntoTheCallersBuffer) {
  const struct {
    UINT32 DataInLength;
    bool StatusInDataIn;
  } Cases[] = {{65536, false}, {1024, false}, {1024, true}, {4096, true}};
  for (const auto& Case : Cases) {
    // The same 4096 bytes come in one Data-In when the limit is 65536, and in four when it is
    // 1024. The status comes in a SCSI Response of its own or in the last Data-In, and the caller
    // must see no difference.
    mGood.Settings.DataInLength = Case.DataInLength;
    mGood.Settings.StatusInDataIn = Case.StatusInDataIn;
    Request Read = FourKiB();
    ASSERT_SUCCESS(Run(Read)) << Case.DataInLength;
    EXPECT_EQ(Read.Received(), DiskAt(2 * 512, 4096)) << Case.DataInLength;
    EXPECT_TRUE(Read.GuardsHold(4096));
    EXPECT_EQ(Read.Packet.HostAdapterStatus, 0);
    EXPECT_EQ(Read.Packet.TargetStatus, 0);
    EXPECT_EQ(Read.Packet.SenseDataLength, 0);
  }
  // The four reads ran in one session, so their commands lie here in order and their numbers can
  // be compared.
  const std::vector<SentPdu> Sent = SentOf(Iscsi::kScsiCommand);
  ASSERT_EQ(Sent.size(), 4U);
  EXPECT_EQ(Sent[0].Header[0], Iscsi::kScsiCommand);
  // 0x80 for F, 0x40 for R and 0x01 for the simple task attribute.
  EXPECT_EQ(Sent[0].Flags(), 0xC1) << "F, R and a simple task";
  // kLun goes out as it lies in memory: 0x0100 is stored as 00 01 and six zeros, which is LUN 1 on
  // the wire. Swapping its bytes would address another unit.
  EXPECT_EQ(Octets(Sent[0].Header.begin() + 8, Sent[0].Header.begin() + 16), FromHex("0001000000000000"));
  EXPECT_EQ(Sent[0].Word(20), 4096U) << "the expected length";
  EXPECT_EQ(Octets(Sent[0].Header.begin() + 32, Sent[0].Header.begin() + 42), Cdb10(kRead10, 2, 8));
  EXPECT_TRUE(Sent[0].Data.empty());
  // The whole header: the task tag and CmdSN that follow the login's, and the ExpStatSN after its two answers.
  EXPECT_EQ(Sent[0].Header, FromHex("01C1 0000 00 000000 0001000000000000 00000001 00001000 00000001 00001002"
                                    "2800 00000002 00 0008 00 000000000000"));
  for (size_t Index = 1; Index < Sent.size(); ++Index) {
    EXPECT_EQ(Sent[Index].Word(24), Sent[0].Word(24) + Index) << "CmdSN";
    EXPECT_NE(Sent[Index].Tag(), Sent[Index - 1].Tag()) << "a task tag of its own";
    // Each command ends with exactly one status, wherever it travels, so ExpStatSN rises by one
    // whether or not a SCSI Response was sent.
    EXPECT_EQ(Sent[Index].Word(28), Sent[Index - 1].Word(28) + 1) << "ExpStatSN";
  }
}

TEST_F(Commands, ReadsWithoutDataOrTooSmallForTheirData) {
  // A target that announces more than the buffer holds writes nothing beyond it.
  const struct {
    const char* Case;
    // Changes the first Data-In of a read of 4096 bytes. Word 40 is the buffer offset: 4000 leaves
    // room for 96 bytes, and 0xFFFFFFF0 plus 16 is 0 in 32 bits, so a bounds check on a sum that
    // wraps would let the data through.
    std::function<void(Octets&)> Change;
  } Cases[] = {
      {"beyond the end", [](Octets& Pdu) { PutWord(Pdu, 40, 4000); }},
      {"an offset that wraps", [](Octets& Pdu) { PutWord(Pdu, 40, 0xFFFFFFF0); }},
      {"more than was asked for",
       [](Octets& Pdu) {
         Pdu.resize(48 + 8192);
         // The middle byte of the 24-bit data length, which makes it 0x002000, or 8192. The header
         // has to agree with the resized data; otherwise the stream would be out of step and the
         // case would test something else.
         Pdu[6] = 0x20;
       }},
  };
  for (const auto& Case : Cases) {
    SpoilNth(Iscsi::kDataIn, 0, Case.Change);
    Request Read = FourKiB();
    EXPECT_EQ(Run(Read), EFI_PROTOCOL_ERROR) << Case.Case;
    EXPECT_TRUE(Read.GuardsHold(4096)) << Case.Case;
    // The next case needs a fresh session, in this order: drop the old connection, put the
    // session's fields back to their defaults, then log in.
    TearDownSession(mSession);
    SetSessionDefaults(mSession);
    ASSERT_SUCCESS(EstablishSession(mSession));
  }
}

// A disk of 200000 bytes in blocks of 1000. Transfers are then not multiples of the 8192 bytes
// that a PDU carries, which leaves a short last PDU to check.
struct Writes : Commands {
  Writes() : Commands({.BlockSize = 1000, .Blocks = 200}) {}
};

TEST_F(Writes, SendImmediateThenUnsolicitedThenSolicitedData) {
  const Octets Data = Pattern(100000);
  Request Write(Cdb10(kWrite10, 50, 100), EFI_EXT_SCSI_DATA_DIRECTION_WRITE, 0, Data);
  ASSERT_SUCCESS(Run(Write));
  // Block 50 of 1000 bytes begins at byte 50000.
  EXPECT_EQ(DiskAt(50000, 100000), Data);

  const SentPdu& Command = mTarget.Sent.at(0);
  EXPECT_EQ(Command.Opcode(), Iscsi::kScsiCommand);
  // 0x20 for W and 0x01 for a simple task; 0x80, the F bit, is missing.
  EXPECT_EQ(Command.Flags(), 0x21) << "W without F: unsolicited data follow";
  EXPECT_EQ(Command.Word(20), 100000U);
  EXPECT_EQ(Command.Data.size(), 8192U);
  const std::vector<SentPdu> Out = SentOf(Iscsi::kDataOut);
  // The command carries 8192 bytes, and seven PDUs of 8192 bring the total to 65536, where
  // unsolicited data must end. The remaining 34464 bytes wait for an R2T and take four PDUs of
  // 8192 and one of 1696.
  ASSERT_EQ(Out.size(), 7U + 5U);
  UINT32 Offset = 8192;
  for (size_t Index = 0; Index < Out.size(); ++Index) {
    const bool Unsolicited = Index < 7;
    const SentPdu& Pdu = Out[Index];
    // DataSN counts within a sequence, so it starts again at 0 with the data that answer the R2T.
    const size_t InSequence = Unsolicited ? Index : Index - 7;
    // F closes each sequence, not just the command: index 6 ends the unsolicited data and index 11
    // the solicited data.
    const bool Last = Index == 6 || Index == Out.size() - 1;
    EXPECT_EQ(Pdu.Flags(), Last ? 0x80 : 0) << Index;
    // Unsolicited data answer no R2T and carry the reserved tag 0xFFFFFFFF. The others return
    // 0x100, the tag that the scripted target put in its R2T.
    EXPECT_EQ(Pdu.Word(20), Unsolicited ? 0xFFFFFFFF : 0x100U) << Index;
    EXPECT_EQ(Pdu.Word(8), Unsolicited ? 0U : 0x00010000U) << "the LUN only with a target's tag";
    EXPECT_EQ(Pdu.Tag(), Command.Tag());
    EXPECT_EQ(Pdu.Word(36), InSequence) << "DataSN";
    EXPECT_EQ(Pdu.Word(40), Offset) << Index;
    EXPECT_EQ(Pdu.Data.size(), Index == Out.size() - 1 ? 100000U - 65536 - 4 * 8192 : 8192U) << Index;
    Offset += static_cast<UINT32>(Pdu.Data.size());
  }
  // Together with the offset check in the loop this shows that the PDUs cover the data without a
  // gap or an overlap.
  EXPECT_EQ(Offset, 100000U);
  // The first unsolicited and the first solicited PDU, whole.
  EXPECT_EQ(Out[0].Header, FromHex("0500 0000 00 002000 0000000000000000 00000001 FFFFFFFF 00000000 00001002"
                                   "00000000 00000000 00002000 00000000"));
  // Offset 0x00010000 is 65536, just after the unsolicited data, while the DataSN in front of it
  // is 0 again. Out[0] starts at 0x2000, after the 8192 immediate bytes.
  EXPECT_EQ(Out[7].Header, FromHex("0500 0000 00 002000 0001000000000000 00000001 00000100 00000000 00001002"
                                   "00000000 00000000 00010000 00000000"));
}

TEST_F(Writes, FollowTheNegotiatedKeys) {
  const struct {
    const char* InitialR2T;
    const char* ImmediateData;
    UINT32 Length;
    // For 20000 bytes, 8192 immediate ones leave 11808, which take two PDUs of 8192 and 3616;
    // without immediate data it takes three.
    size_t Immediate, DataOut;
    // 0xA1 has F set, as no unsolicited Data-Out follows the command. 0x21 lacks it, and that is
    // so just where InitialR2T is No and data are left over after the command.
    UINT8 Flags;
  } Cases[] = {
      {"Yes", "No", 20000, 0, 3, 0xA1},  // Everything asked for: 8192, 8192, 3616.
      {"Yes", "Yes", 20000, 8192, 2, 0xA1},
      {"No", "No", 20000, 0, 3, 0x21},     // All of it unsolicited.
      {"No", "Yes", 1000, 1000, 0, 0xA1},  // All of it immediate.
  };
  for (const auto& Case : Cases) {
    // Entries 3 and 4 of the target's operational keys have to be InitialR2T and ImmediateData:
    // they are changed by position, so this depends on the order of that list.
    mGood.Settings.Operational[3].second = Case.InitialR2T;
    mGood.Settings.Operational[4].second = Case.ImmediateData;
    // Keys are negotiated at login, so the change has no effect on a write until the session has
    // logged in again.
    TearDownSession(mSession);
    SetSessionDefaults(mSession);
    ASSERT_SUCCESS(EstablishSession(mSession));
    // Removes the login's PDUs and those of the case before, so that at(0) and the Data-Out count
    // belong to this write alone.
    mTarget.Sent.clear();
    const Octets Data = Pattern(Case.Length);
    Request Write(Cdb10(kWrite10, 0, static_cast<UINT16>(Case.Length / 1000)), EFI_EXT_SCSI_DATA_DIRECTION_WRITE, 0,
                  Data);
    const std::string Name = std::string(Case.InitialR2T) + "/" + Case.ImmediateData;
    ASSERT_SUCCESS(Run(Write)) << Name;
    EXPECT_EQ(DiskAt(0, Case.Length), Data) << Name;
    EXPECT_EQ(SentOf(Iscsi::kScsiCommand).at(0).Data.size(), Case.Immediate) << Name;
    EXPECT_EQ(SentOf(Iscsi::kScsiCommand).at(0).Flags(), Case.Flags) << Name;
    EXPECT_EQ(SentOf(Iscsi::kDataOut).size(), Case.DataOut) << Name;
  }
}

TEST_F(Writes, MoveTheWindowOnlyByTheStatuses) {
  // An R2T's window is not taken: the SCSI Response after it says where the window stands.
  SpoilNth(Iscsi::kR2T, 0, [](Octets& Pdu) { PutWord(Pdu, 32, ReadWord(Pdu, 32) + 1000); });
  // Word 32 is MaxCmdSN, so the first R2T claims a window that is 1000 commands wider than the
  // target's.
  Request Write(Cdb10(kWrite10, 0, 100), EFI_EXT_SCSI_DATA_DIRECTION_WRITE, 0, Pattern(100000));
  ASSERT_SUCCESS(Run(Write));
  ASSERT_EQ(SentOf(Iscsi::kDataOut).size(), 12U) << "the R2Ts were answered";
  // Had the R2T's number been taken, MaxCmdSN would stand above the target's own here.
  EXPECT_EQ(mSession.MaxCmdSN, mGood.MaxCmdSN());
  EXPECT_EQ(mSession.ExpCmdSN, mGood.ExpCmdSN());
}

TEST_F(Writes, RefuseABadReadyToTransfer) {
  // Captures by value, because the returned change runs later, when the R2T is sent, and the
  // arguments are gone by then.
  const auto SetWord = [](size_t Offset, UINT32 Value) { return [=](Octets& Pdu) { PutWord(Pdu, Offset, Value); }; };
  const struct {
    const char* Case;
    // The words of an R2T: 16 is the task tag, 24 StatSN, 36 R2TSN, 40 the buffer offset and 44
    // the length wanted.
    std::function<void(Octets&)> Change;
  } Cases[] = {
      {"beyond the data", SetWord(44, 100000)},
      {"an offset that wraps",
       [](Octets& Pdu) {
         // In 32 bits 0xFFFFF000 plus 0x2000 is 0x1000, which lies well within the 100000 bytes. A
         // check that adds offset and length in 32 bits would accept it.
         PutWord(Pdu, 40, 0xFFFFF000);
         PutWord(Pdu, 44, 0x2000);
       }},
      {"longer than a burst", SetWord(44, 262145)},
      {"nothing", SetWord(44, 0)},
      {"another task", SetWord(16, 0x12345)},
      {"a StatSN out of step", [](Octets& Pdu) { PutWord(Pdu, 24, ReadWord(Pdu, 24) + 1); }},
      {"an R2TSN ahead", SetWord(36, 1)},
  };
  for (const auto& Case : Cases) {
    SpoilNth(Iscsi::kR2T, 0, Case.Change);
    Request Write(Cdb10(kWrite10, 0, 100), EFI_EXT_SCSI_DATA_DIRECTION_WRITE, 0, Pattern(100000));
    // Sent is not cleared between cases and grows with each login, so the PDUs of this write are
    // counted as a difference.
    const size_t Before = mTarget.Sent.size();
    EXPECT_EQ(Run(Write), EFI_PROTOCOL_ERROR) << Case.Case;
    // The command and its seven unsolicited Data-Out PDUs go out before the R2T arrives. A ninth
    // PDU would mean that the bad R2T had been answered.
    EXPECT_EQ(mTarget.Sent.size() - Before, 8U) << Case.Case << ": no data for it";
    TearDownSession(mSession);
    SetSessionDefaults(mSession);
    ASSERT_SUCCESS(EstablishSession(mSession));
  }
}

TEST_F(Commands, BidirectionalWithALongCdb) {
  Octets Cdb(32);
  std::iota(Cdb.begin(), Cdb.end(), UINT8{0xC0});
  // Sends 600 of the 1024 bytes that can be read. The Data-In has no status and so draws no
  // StatSN; the response that follows draws one.
  mGood.OnOtherCommand = [&](const SentPdu& Command) {
    const UINT32 Tag = Command.Tag();
    mGood.Send(PduBuilder(Iscsi::kDataIn, Iscsi::kFinal)
                   .Word(16, Tag)
                   .Word(28, mGood.ExpCmdSN())
                   .Word(32, mGood.MaxCmdSN())
                   .Data(Octets(600, 0xAB))
                   .Make());
    // 0x08 marks an underflow of the read half, whose residual is in word 40, here 424. Word 44
    // and the flags 0x02 and 0x04 would speak of the write half.
    mGood.Send(PduBuilder(Iscsi::kScsiResponse, Iscsi::kFinal | 0x08)
                   .Word(16, Tag)
                   .Word(24, mGood.NextStatSN())
                   .Word(28, mGood.ExpCmdSN())
                   .Word(32, mGood.MaxCmdSN())
                   .Word(40, 1024 - 600)
                   .Make());
  };
  Request Both(Cdb, EFI_EXT_SCSI_DATA_DIRECTION_BIDIRECTIONAL, 1024, Pattern(256));
  ASSERT_SUCCESS(Run(Both));
  // 1024 less the residual of 424. The length for the write half stays as it was, since no
  // residual was given for it.
  EXPECT_EQ(Both.Packet.InTransferLength, 600U) << "the read residual";
  EXPECT_EQ(Both.Packet.OutTransferLength, 256U);
  EXPECT_EQ(Both.Received(), Octets(600, 0xAB));

  const SentPdu Command = SentOf(Iscsi::kScsiCommand).at(0);
  EXPECT_EQ(Command.Flags(), 0xE1) << "F, R, W";
  EXPECT_EQ(Command.Header[4], 7) << "8 bytes for the read length and 20 for the CDB";
  // In a bidirectional command this word holds the write length, so the read length has to travel
  // in a header segment of its own.
  EXPECT_EQ(Command.Word(20), 256U);
  EXPECT_EQ(Octets(Command.Header.begin() + 32, Command.Header.end()), Octets(Cdb.begin(), Cdb.begin() + 16));
  // Two additional header segments. The first is type 2 with length 5: a reserved byte and the
  // read length 0x400. The second is type 1 with length 0x11, or 17: a reserved byte and the last
  // 16 bytes of the CDB. They take 8 and 20 bytes, the seven words seen above.
  Octets Expected = FromHex("0005 0200 00000400 0011 0100");
  Expected.insert(Expected.end(), Cdb.begin() + 16, Cdb.end());
  EXPECT_EQ(Command.Ahs, Expected);
  EXPECT_EQ(Command.Data, Pattern(256));

  // Without the read length, a CDB of 32 bytes takes five words.
  Request Long(Cdb, EFI_EXT_SCSI_DATA_DIRECTION_READ, 1024);
  mGood.OnOtherCommand = [&](const SentPdu& Command) { mGood.Respond(Command, 0); };
  ASSERT_SUCCESS(Run(Long));
  EXPECT_EQ(SentOf(Iscsi::kScsiCommand).at(1).Header[4], 5);
  // Four bytes of segment header and the 16 bytes of CDB that do not fit in the basic header.
  EXPECT_EQ(SentOf(Iscsi::kScsiCommand).at(1).Ahs.size(), 20U);
  EXPECT_EQ(SentOf(Iscsi::kScsiCommand).at(1).Ahs[1], 17) << "AHSLength";
}

TEST_F(Commands, TakeTheResidualsAndStatuses) {
  const struct {
    const char* Case;
    UINT8 Opcode;  // Of the PDU that is changed: the response, or the last Data-In with the status in it.
    // In the PDU, byte 1 holds the residual flags, byte 2 the iSCSI response code, byte 3 the SCSI
    // status, word 40 the read residual of a bidirectional command and word 44 the ordinary
    // residual.
    std::function<void(Octets&)> Change;
    EFI_STATUS Status;
    // An underflow takes the residual off: 4096 less 1024 is 3072. An overflow adds it, 4096 plus
    // 512 being 4608, which tells the caller what size was needed. A response that is refused
    // leaves 4096.
    UINT32 InLength;
    // In the target failure the PDU says status 2, yet 0x77 is expected: a response code other
    // than 0 means that there is no SCSI status to take, so the marker from Request must survive
    // and the failure shows in HostAdapter.
    UINT8 HostAdapter = 0, Target = 0;
  } Cases[] = {
      {"underflow", Iscsi::kScsiResponse, [](Octets& Pdu) { Pdu[1] |= 0x02, PutWord(Pdu, 44, 1024); }, EFI_SUCCESS,
       3072},
      {"overflow", Iscsi::kScsiResponse, [](Octets& Pdu) { Pdu[1] |= 0x04, PutWord(Pdu, 44, 512); },
       EFI_BAD_BUFFER_SIZE, 4608},
      {"underflow beyond the transfer", Iscsi::kScsiResponse,
       [](Octets& Pdu) { Pdu[1] |= 0x02, PutWord(Pdu, 44, 5000); }, EFI_PROTOCOL_ERROR, 4096},
      {"overflow and underflow", Iscsi::kScsiResponse, [](Octets& Pdu) { Pdu[1] |= 0x06; }, EFI_PROTOCOL_ERROR, 4096},
      {"read underflow", Iscsi::kScsiResponse, [](Octets& Pdu) { Pdu[1] |= 0x08, PutWord(Pdu, 40, 96); }, EFI_SUCCESS,
       4000},
      {"read overflow and underflow", Iscsi::kScsiResponse, [](Octets& Pdu) { Pdu[1] |= 0x18; }, EFI_PROTOCOL_ERROR,
       4096},
      {"a target failure", Iscsi::kScsiResponse, [](Octets& Pdu) { Pdu[2] = 1, Pdu[3] = 2; }, EFI_SUCCESS, 4096, 1,
       0x77},
      {"busy", Iscsi::kScsiResponse, [](Octets& Pdu) { Pdu[3] = 8; }, EFI_SUCCESS, 4096, 0, 8},
  };
  for (const auto& Case : Cases) {
    SpoilNth(Case.Opcode, 0, Case.Change);
    Request Read = FourKiB();
    EXPECT_EQ(Run(Read), Case.Status) << Case.Case;
    EXPECT_EQ(Read.Packet.InTransferLength, Case.InLength) << Case.Case;
    EXPECT_EQ(Read.Packet.HostAdapterStatus, Case.HostAdapter) << Case.Case;
    EXPECT_EQ(Read.Packet.TargetStatus, Case.Target) << Case.Case;
    // Just the protocol errors call for a new login. After an overflow, a busy status or a target
    // failure the next case runs in the same session, which shows that these leave it usable.
    if (Case.Status == EFI_PROTOCOL_ERROR) {
      TearDownSession(mSession);
      SetSessionDefaults(mSession);
      ASSERT_SUCCESS(EstablishSession(mSession));
    }
  }
}

TEST_F(Commands, TakeTheStatusFromTheLastDataIn) {
  mGood.Settings.StatusInDataIn = true;
  // Cuts the 4096 bytes into four Data-In PDUs, so that the last one, number 3 counted from 0,
  // carries the status.
  mGood.Settings.DataInLength = 1024;
  const struct {
    const char* Case;
    // Byte 1 still has its status bit when F (0x80) is cleared, a pair that must not occur. The
    // right DataSN of this PDU is 3, so 5 is out of step.
    std::function<void(Octets&)> Change;
    EFI_STATUS Status;
    UINT32 InLength;
  } Cases[] = {
      {"underflow", [](Octets& Pdu) { Pdu[1] |= 0x02, PutWord(Pdu, 44, 1024); }, EFI_SUCCESS, 3072},
      {"overflow", [](Octets& Pdu) { Pdu[1] |= 0x04, PutWord(Pdu, 44, 100); }, EFI_BAD_BUFFER_SIZE, 4196},
      {"underflow beyond the transfer", [](Octets& Pdu) { Pdu[1] |= 0x02, PutWord(Pdu, 44, 4097); }, EFI_PROTOCOL_ERROR,
       4096},
      {"a status without F", [](Octets& Pdu) { Pdu[1] &= ~0x80; }, EFI_PROTOCOL_ERROR, 4096},
      {"a DataSN out of step", [](Octets& Pdu) { PutWord(Pdu, 36, 5); }, EFI_PROTOCOL_ERROR, 4096},
  };
  for (const auto& Case : Cases) {
    SpoilNth(Iscsi::kDataIn, 3, Case.Change);
    Request Read = FourKiB();
    EXPECT_EQ(Run(Read), Case.Status) << Case.Case;
    EXPECT_EQ(Read.Packet.InTransferLength, Case.InLength) << Case.Case;
    TearDownSession(mSession);
    SetSessionDefaults(mSession);
    ASSERT_SUCCESS(EstablishSession(mSession));
  }
}

TEST_F(Commands, CopySenseDataOnlyFromWhatCame) {
  // 18 bytes, shorter than the 32 that the packet has room for and longer than the 8 of the second
  // case, so that each limit applies once.
  const Octets Sense = FromHex("70000500 0000000A 00000000 24000000 0000");
  const struct {
    const char* Case;
    UINT8 Room;
    std::optional<UINT16> Announced;  // Instead of the true length.
    size_t Copied;
  } Cases[] = {
      {"all of it", 32, std::nullopt, 18},
      {"as much as there is room for", 8, std::nullopt, 8},
      {"a length beyond the data", 32, 200, 18},
  };
  for (const auto& Case : Cases) {
    // Status 2 is CHECK CONDITION, the one that comes with sense data.
    mGood.OnOtherCommand = [&](const SentPdu& Command) { mGood.Respond(Command, 2, 0, 0, Sense); };
    if (Case.Announced)
      SpoilNth(Iscsi::kScsiResponse, 0, [&](Octets& Pdu) {
        // The response's data start at byte 48 with a two-byte sense length, high byte first, and
        // the sense data follow. Announcing 200 while 18 came must not lead to a copy of bytes
        // that were never received.
        Pdu[48] = static_cast<UINT8>(*Case.Announced >> 8);
        Pdu[49] = static_cast<UINT8>(*Case.Announced);
      });
    Request Ask({0x03, 0, 0, 0, 32, 0}, EFI_EXT_SCSI_DATA_DIRECTION_READ, 0);
    // Sense stays 96 bytes long; the packet alone says that there is less room.
    Ask.Packet.SenseDataLength = Case.Room;
    ASSERT_SUCCESS(Run(Ask)) << Case.Case;
    EXPECT_EQ(Ask.Packet.TargetStatus, 2);
    EXPECT_EQ(Ask.Packet.SenseDataLength, Case.Copied) << Case.Case;
    EXPECT_EQ(Octets(Ask.Sense.begin(), Ask.Sense.begin() + static_cast<ptrdiff_t>(Case.Copied)),
              Octets(Sense.begin(), Sense.begin() + static_cast<ptrdiff_t>(Case.Copied)))
        << Case.Case;
    // The first byte after the copy. With room for 8 it lies beyond the announced room, and with
    // 18 copied it lies within it; neither may be touched.
    EXPECT_EQ(Ask.Sense[Case.Copied], 0xEE) << Case.Case;
  }
  mGood.OnOtherCommand = [&](const SentPdu& Command) { mGood.Respond(Command, 0); };
  Request Quiet({0, 0, 0, 0, 0, 0}, EFI_EXT_SCSI_DATA_DIRECTION_READ, 0);
  ASSERT_SUCCESS(Run(Quiet));
  // The length went in as 32, so 0 shows that it is reset when no sense data come.
  EXPECT_EQ(Quiet.Packet.SenseDataLength, 0);
}

TEST_F(Commands, SortOutThePdusBetween) {
  // NextStatSN moves the target's counter on. The handler below has just drawn the number of the
  // coming response, so one less than the next draw is that same number. If 5 was drawn for the
  // response, this draws 6 and uses 5; a StatSNChange of 1 then gives 6, which is out of step.
  const auto Nop = [&](UINT32 Tag, INT32 StatSNChange) {
    return PduBuilder(Iscsi::kNopIn, Iscsi::kFinal)
        .Word(16, Tag)
        .Word(20, 0xFFFFFFFF)
        .Word(24, mGood.NextStatSN() - 1 + StatSNChange)
        .Make();
  };
  const struct {
    const char* Case;
    // A function and not a finished PDU, since the StatSN can be known only when the command has
    // arrived.
    std::function<Octets()> Pdu;
    EFI_STATUS Status;
  } Cases[] = {
      {"a vendor's PDU", [] { return PduBuilder(0x3C).Data(Octets(10, 1)).Make(); }, EFI_SUCCESS},
      {"a ping", [&] { return Nop(0xFFFFFFFF, 0); }, EFI_SUCCESS},
      {"a ping with a StatSN out of step", [&] { return Nop(0xFFFFFFFF, 1); }, EFI_PROTOCOL_ERROR},
      {"a reject", [] { return PduBuilder(Iscsi::kReject, Iscsi::kFinal).Data(Octets(48)).Make(); },
       EFI_PROTOCOL_ERROR},
      {"an asynchronous message", [] { return PduBuilder(Iscsi::kAsyncMessage, Iscsi::kFinal).Make(); },
       EFI_PROTOCOL_ERROR},
      {"a logout response", [] { return PduBuilder(Iscsi::kLogoutResponse, Iscsi::kFinal).Make(); },
       EFI_PROTOCOL_ERROR},
      {"a data segment longer than we take", [] { return PduBuilder(Iscsi::kNopIn).AnnounceLength(0xFFFFFF).Make(); },
       EFI_PROTOCOL_ERROR},
      {"a data segment on an R2T", [] { return PduBuilder(Iscsi::kR2T).Data(Octets(4)).Make(); }, EFI_PROTOCOL_ERROR},
      {"the response of another task",
       [&] {
         // Carries the StatSN that is due, so that the foreign task tag is the one thing wrong
         // with it.
         return PduBuilder(Iscsi::kScsiResponse, Iscsi::kFinal)
             .Word(16, 0xABCD)
             .Word(24, mGood.NextStatSN() - 1)
             .Make();
       },
       EFI_PROTOCOL_ERROR},
  };
  for (const auto& Case : Cases) {
    mGood.OnOtherCommand = [&](const SentPdu& Command) {
      // The status numbers that the injected PDU uses are those of the response that follows it.
      const UINT32 StatSN = mGood.NextStatSN();
      mGood.Spoil = [](Octets&) {};
      Octets First = Case.Pdu();
      // Puts the number drawn first back into the real response. Otherwise the draws made for the
      // injected PDU would leave a gap, and the harmless PDUs would fail too. StatSN is captured
      // by value because this function outlives the handler's call.
      mGood.Spoil = [&, StatSN](Octets& Pdu) {
        // Masks the opcode out of the first byte, whose upper bits are not part of it.
        if ((Pdu[0] & 0x3F) == Iscsi::kScsiResponse)
          PutWord(Pdu, 24, StatSN);
      };
      mTarget.Send(First);
      mGood.Respond(Command, 0);
    };
    Request Ask({0, 0, 0, 0, 0, 0}, EFI_EXT_SCSI_DATA_DIRECTION_READ, 0);
    EXPECT_EQ(Run(Ask), Case.Status) << Case.Case;
    mGood.Spoil = [](Octets&) {};
    // A new session even after a success: the numbers drawn for an injected ping leave the
    // target's counter ahead of what it has sent.
    TearDownSession(mSession);
    SetSessionDefaults(mSession);
    ASSERT_SUCCESS(EstablishSession(mSession));
  }
}

TEST_F(Commands, UseOnlyTheBuffersOfTheirDirection) {
  // A read never sends from the out buffer, whatever its length says.
  Request Read = FourKiB();
  const Octets Private = Pattern(512);
  Read.Packet.OutDataBuffer = Private.data();
  // Different from the read's 4096, so that the expected length in the command shows which of the
  // two lengths was used.
  Read.Packet.OutTransferLength = 512;
  ASSERT_SUCCESS(Run(Read));
  const SentPdu ReadCommand = SentOf(Iscsi::kScsiCommand).at(0);
  EXPECT_TRUE(ReadCommand.Data.empty());
  EXPECT_EQ(ReadCommand.Word(20), 4096U);
  EXPECT_TRUE(SentOf(Iscsi::kDataOut).empty());

  // A write takes no data into its in buffer.
  SpoilNth(Iscsi::kScsiResponse, 0, [&](Octets& Pdu) {
    // A Data-In with the write's own task tag, taken from the response that it is put in front of.
    // The tag is right, so the refusal must come from the direction of the command.
    const Octets DataIn =
        PduBuilder(Iscsi::kDataIn).Word(16, ReadWord(Pdu, 16)).Word(20, 0xFFFFFFFF).Data(Octets(16, 0x11)).Make();
    Pdu.insert(Pdu.begin(), DataIn.begin(), DataIn.end());
  });
  Request Write(Cdb10(kWrite10, 0, 1), EFI_EXT_SCSI_DATA_DIRECTION_WRITE, 64, Pattern(512));
  EXPECT_EQ(Run(Write), EFI_PROTOCOL_ERROR);
  // With 0 the check covers the 64 announced bytes as well as the guard: none of the sixteen bytes
  // of 0x11 may have been stored.
  EXPECT_TRUE(Write.GuardsHold(0));
  // 0x60 keeps R (0x40) and W (0x20). The in buffer's length of 64 must not turn the write into a
  // bidirectional command. Index 0 is the read above.
  EXPECT_EQ(SentOf(Iscsi::kScsiCommand).at(1).Flags() & 0x60, 0x20) << "W alone";

  TearDownSession(mSession);
  SetSessionDefaults(mSession);
  ASSERT_SUCCESS(EstablishSession(mSession));
  mTarget.Sent.clear();
  const struct {
    const char* Case;
    std::function<void(EFI_EXT_SCSI_PASS_THRU_SCSI_REQUEST_PACKET&)> Spoil;
  } Cases[] = {
      {"an unknown direction", [](auto& Packet) { Packet.DataDirection = 3; }},
      {"no CDB", [](auto& Packet) { Packet.Cdb = nullptr; }},
      {"an empty CDB", [](auto& Packet) { Packet.CdbLength = 0; }},
      {"a read without its buffer", [](auto& Packet) { Packet.InDataBuffer = nullptr; }},
      {"a write without its buffer",
       [](auto& Packet) {
         Packet.DataDirection = EFI_EXT_SCSI_DATA_DIRECTION_WRITE;
         Packet.OutDataBuffer = nullptr;
         Packet.OutTransferLength = 512;
       }},
  };
  for (const auto& Case : Cases) {
    // Starts from a read that would succeed, so that the refusal is due to the one thing that the
    // case spoils.
    Request Bad = FourKiB();
    Case.Spoil(Bad.Packet);
    EXPECT_EQ(Run(Bad), EFI_INVALID_PARAMETER) << Case.Case;
  }
  EXPECT_TRUE(mTarget.Sent.empty()) << "nothing is sent for a request that cannot be carried";
  // In contrast to a protocol error, a refused request does not cost the session, so there is no
  // new login in front of this read.
  Request Good = FourKiB();
  EXPECT_SUCCESS(Run(Good)) << "and the session goes on";
}

TEST_F(Commands, NeverUseTheReservedTaskTag) {
  // The tag that the next command takes as it stands. The one after it would be 0xFFFFFFFF, which
  // is reserved, so the count has to step over it to 0.
  mSession.InitiatorTaskTag = 0xFFFFFFFE;
  for (int Count = 0; Count < 2; ++Count) {
    Request Read = FourKiB();
    ASSERT_SUCCESS(Run(Read));
  }
  const std::vector<SentPdu> Sent = SentOf(Iscsi::kScsiCommand);
  ASSERT_EQ(Sent.size(), 2U);
  EXPECT_EQ(Sent[0].Tag(), 0xFFFFFFFEU);
  EXPECT_EQ(Sent[1].Tag(), 0U) << "0xFFFFFFFF stands for no task";
}

TEST_F(Commands, WaitForAnOpenWindowAndRefuseAStatusTwice) {
  // The window runs up to and including MaxCmdSN, so one less than CmdSN closes it, and setting
  // both equal further down opens it for a single command.
  mSession.MaxCmdSN = mSession.CmdSN - 1;
  Request Read = FourKiB();
  EXPECT_EQ(Run(Read), EFI_NOT_READY);
  // A repeated status gives EFI_NOT_READY as well, so the empty list is what shows that this
  // command was held back.
  EXPECT_TRUE(mTarget.Sent.empty()) << "nothing is sent into a closed window";
  mSession.MaxCmdSN = mSession.CmdSN;

  SpoilNth(Iscsi::kScsiResponse, 0, [](Octets& Pdu) { PutWord(Pdu, 24, ReadWord(Pdu, 24) - 1); });
  // The StatSN is one below the number that is due, as in a repeat. That is told apart from other
  // numbers out of step, which give EFI_PROTOCOL_ERROR.
  EXPECT_EQ(Run(Read), EFI_NOT_READY) << "a status number seen before";
}

TEST_F(Commands, EndWithTheConnection) {
  Request Read = FourKiB();
  Read.Packet.Timeout = Seconds(1);
  // Takes the command in and never answers it. Read is not an other command, but it is not run
  // until the end of the test.
  mGood.OnOtherCommand = [](const SentPdu&) {};
  Request Ask({0, 0, 0, 0, 0, 0}, EFI_EXT_SCSI_DATA_DIRECTION_READ, 0);
  Ask.Packet.Timeout = Seconds(1);
  const Duration Start = Now();
  EXPECT_EQ(Run(Ask), EFI_TIMEOUT);
  // With a Timeout of one second the command must end after two and before three.
  EXPECT_GE(Now() - Start, 2s) << "twice the request's time";
  EXPECT_LT(Now() - Start, 3s);

  // A target that takes nothing in holds the command no longer than one that does not answer.
  mTarget.Stalled = true;
  const Duration Stalled = Now();
  // Runs in the session that has just timed out. The result is EFI_TIMEOUT again and not
  // EFI_DEVICE_ERROR, so a timeout by itself does not log the session out.
  EXPECT_EQ(Run(Ask), EFI_TIMEOUT);
  EXPECT_GE(Now() - Stalled, 2s);
  EXPECT_LT(Now() - Stalled, 3s);
  mTarget.Stalled = false;

  mGood.OnOtherCommand = [&](const SentPdu&) { mTarget.Finish(); };
  // Without a time limit, just the closing of the connection can end the command, so the result
  // cannot be a timeout.
  Ask.Packet.Timeout = 0;
  EXPECT_EQ(Run(Ask), EFI_CONNECTION_FIN);

  TearDownSession(mSession);
  EXPECT_EQ(Run(Read), EFI_DEVICE_ERROR) << "not logged in";
}

}  // namespace

namespace {

// Every allocation of a login and a write can fail: the session says so, and leaves nothing behind.
TEST_F(Writes, LogInAndWriteThroughEveryFailedAllocation) {
  // SetUp has logged in already. Without this the memory of that session would be part of Before,
  // and the later comparisons would not match.
  TearDownSession(mSession);
  const auto LogInAndWrite = [&]() -> EFI_STATUS {
    SetSessionDefaults(mSession);
    TRY(EstablishSession(mSession));
    // At 100000 bytes the write needs immediate, unsolicited and solicited data, so the
    // allocations of all three paths are among those that fail.
    Request Write(Cdb10(kWrite10, 0, 100), EFI_EXT_SCSI_DATA_DIRECTION_WRITE, 0, Pattern(100000));
    return Run(Write);
  };
  const Usage Before = InUse();
  const UINT64 Start = AllocationCount();
  ASSERT_SUCCESS(LogInAndWrite());
  const UINT64 Needed = AllocationCount() - Start;
  // Makes sure that allocations are being counted at all; with a count near 0 the loop below would
  // end at once and prove nothing.
  ASSERT_GT(Needed, 10U);
  TearDownSession(mSession);
  ASSERT_EQ(InUse(), Before);
  // Goes on as long as the last round got as far as the allocation that it was to fail. If a clean
  // run makes 40, round 40 still reaches its target, round 41 makes just 40, and the loop ends
  // after a round in which nothing failed.
  for (UINT64 Nth = 1, Made = Nth; Made >= Nth - 1; ++Nth) {
    const UINT64 Round = AllocationCount();
    FailAllocation(Nth);
    const EFI_STATUS Status = LogInAndWrite();
    Made = AllocationCount() - Round;
    // Turns the failures off before the checks and the teardown, whose own allocations must not be
    // hit.
    FailAllocation(0);
    // Success has to be allowed, since in the last round no allocation fails. Any other error
    // would hide from the caller that memory ran out.
    EXPECT_TRUE(Status == EFI_SUCCESS || Status == EFI_OUT_OF_RESOURCES) << Nth << ": " << Status;
    TearDownSession(mSession);
    // Compared after the teardown, which has to cope with a session that stopped at any point of
    // its login or its write.
    EXPECT_EQ(InUse(), Before) << Nth;
    EXPECT_EQ(mTarget.Children(), 0U) << Nth;
  }
}

}  // namespace
