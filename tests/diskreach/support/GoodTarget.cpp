// A target that behaves, as RFC 3720 has it: the login with its keys and CHAP, and reads and writes of a disk in
// memory.
#include <algorithm>

#include "diskreach/chap/Md5.h"
#include "tests/diskreach/support/ScriptedTarget.h"

namespace {

constexpr UINT8 kInquiry = 0x12, kReadCapacity10 = 0x25, kRead10 = 0x28, kWrite10 = 0x2A;
constexpr UINT8 kCheckCondition = 2;
// A direct-access unit: the standard inquiry data, 36 bytes.
constexpr char kInquiryData[] = "\0\0\5\2\37\0\0\0BRIMWICKDisk            1.0 ";
static_assert(sizeof(kInquiryData) - 1 == 36);

std::string HexValue(ConstByteSpan Bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string Text = "0x";
  for (const UINT8 Byte : Bytes) {
    Text.push_back(kDigits[Byte >> 4]);
    Text.push_back(kDigits[Byte & 15]);
  }
  return Text;
}

// The 0x prefix is optional, and an odd last digit makes a byte by itself, so 0xABC gives AB 0C.
// Text such as "(none)" makes std::stoi throw, so callers first test that the key is there.
Octets FromHexValue(std::string Text) {
  if (Text.starts_with("0x") || Text.starts_with("0X"))
    Text = Text.substr(2);
  Octets Bytes;
  for (size_t Index = 0; Index < Text.size(); Index += 2)
    Bytes.push_back(static_cast<UINT8>(std::stoi(Text.substr(Index, 2), nullptr, 16)));
  return Bytes;
}

// The CHAP answer, worked out on the bytes as RFC 1994 lays them end to end.
Octets ChapAnswer(UINT8 Identifier, const std::string& Secret, const Octets& Challenge) {
  // The braces make this one byte holding the identifier. The secret and the challenge must follow
  // in this order, or the digest differs from the initiator's.
  Octets Message{Identifier};
  Message.insert(Message.end(), Secret.begin(), Secret.end());
  Message.insert(Message.end(), Challenge.begin(), Challenge.end());
  const Md5Digest Digest = *Md5::Of(Message);
  return Octets(Digest.begin(), Digest.end());
}

// An entry with an empty value counts as absent, in step with TakeLogin(), which does not send
// such a key; Otherwise then stands in for it.
UINT32 Number(const KeyList& Keys, const std::string& Name, UINT32 Otherwise) {
  for (const auto& [Key, Value] : Keys)
    if (Key == Name && !Value.empty())
      return static_cast<UINT32>(std::stoul(Value));
  return Otherwise;
}

}  // namespace

// Given is moved from, so Disk and mStatSN read Settings, which must therefore be declared ahead
// of them. The callbacks capture this, so the object has to stay in place while the wire can call
// them.
GoodTarget::GoodTarget(ScriptedTarget& Wire, GoodTargetSettings Given)
    : Settings(std::move(Given)),
      Disk(size_t{Settings.BlockSize} * Settings.Blocks),
      mWire(Wire),
      mStatSN(Settings.FirstStatSN) {
  mWire.OnPdu = [this](const SentPdu& Pdu) { Take(Pdu); };
  // The login state and a half-done write end with the connection, while the disk contents and
  // mStatSN carry over to the next one.
  mWire.OnConnect = [this](const EFI_TCP4_ACCESS_POINT&) {
    mStage = 0;
    mChapAgreed = false;
    mWrite.reset();
    return EFI_SUCCESS;
  };
}

void GoodTarget::Send(Octets Pdu) {
  Spoil(Pdu);
  mWire.Send(Pdu);
}

void GoodTarget::Take(const SentPdu& Pdu) {
  switch (Pdu.Opcode()) {
    case Iscsi::kLoginRequest: return TakeLogin(Pdu);
    case Iscsi::kScsiCommand: return TakeCommand(Pdu);
    case Iscsi::kDataOut: return TakeDataOut(Pdu);
    default: break;
  }
}

// The window counts from the request's own CmdSN: CmdSN 7 with a Window of 4 gives a MaxCmdSN of
// 10. The response goes out ahead of Finish() so that the initiator can still read the status.
void GoodTarget::Refuse(const SentPdu& Request, UINT8 Class, UINT8 Detail, std::string Why) {
  LoginFailure = std::move(Why);
  Send(PduBuilder(Iscsi::kLoginResponse)
           .Bytes(8, Octets(Request.Header.begin() + 8, Request.Header.begin() + 14))
           .Word(16, Request.Tag())
           .Word(24, NextStatSN())
           .Word(28, Request.Word(24))
           .Word(32, Request.Word(24) + Settings.Window - 1)
           .Byte(36, Class)
           .Byte(37, Detail)
           .Make());
  mWire.Finish();
}

// The stage is read from the request itself, and in the security stage the keys it carries pick
// the step: the names, then CHAP_A, then CHAP_R. MayMove starts true and is cleared by the steps
// that must not leave the stage.
void GoodTarget::TakeLogin(const SentPdu& Request) {
  const UINT8 Current = (Request.Flags() >> 2) & 3;
  const UINT8 Next = Request.Flags() & 3;
  const bool Transit = (Request.Flags() & Iscsi::kTransit) != 0;
  KeyList Answer;
  bool MayMove = true;
  if (Current == 0) {
    if (Request.Key("InitiatorName") != "(none)") {
      if (Request.Key("TargetName") != Settings.Name)
        return Refuse(Request, 2, 3, "no such target");
      const bool WantsChap = Request.Key("AuthMethod").find("CHAP") != std::string::npos;
      if (Settings.Auth != ChapType::None && !WantsChap)
        return Refuse(Request, 2, 1, "the initiator will not authenticate");
      Answer = {{"TargetPortalGroupTag", "1"}, {"AuthMethod", Settings.Auth == ChapType::None ? "None" : "CHAP"}};
      mChapAgreed = Settings.Auth != ChapType::None;
      MayMove = !mChapAgreed;
    } else if (Request.Key("CHAP_A") != "(none)") {
      Answer = {{"CHAP_A", "5"}, {"CHAP_I", std::to_string(ChallengeId)}, {"CHAP_C", HexValue(Challenge)}};
      MayMove = false;
    } else if (Request.Key("CHAP_R") != "(none)") {
      // MayMove stays true on this path, so a right answer is what lets an authenticated login
      // leave the security stage.
      if (Request.Key("CHAP_N") != Settings.ChapName ||
          FromHexValue(Request.Key("CHAP_R")) != ChapAnswer(ChallengeId, Settings.ChapSecret, Challenge))
        return Refuse(Request, 2, 1, "a wrong answer to the challenge");
      if (Settings.Auth == ChapType::Mutual) {
        if (Request.Key("CHAP_I") == "(none)" || Request.Key("CHAP_C") == "(none)")
          return Refuse(Request, 2, 1, "no challenge for the target");
        // RFC 7143, CHAP considerations: the responder checks that its own challenge does not come back to it.
        if (FromHexValue(Request.Key("CHAP_C")) == Challenge)
          return Refuse(Request, 2, 1, "the target's own challenge sent back");
        const UINT8 Identifier = static_cast<UINT8>(std::stoul(Request.Key("CHAP_I")));
        Answer = {
            {"CHAP_N", Settings.ReverseName},
            {"CHAP_R", HexValue(ChapAnswer(Identifier, Settings.ReverseSecret, FromHexValue(Request.Key("CHAP_C"))))}};
      }
    } else if (mChapAgreed) {
      MayMove = false;
    }
  } else if (Current == 1) {
    for (const auto& Pair : Settings.Operational)
      if (!Pair.second.empty())
        Answer.push_back(Pair);
  }
  // The answer repeats the current stage and grants the next one only if it is asked for and
  // allowed: request flags of 0x87 at stage 1 come back as 0x87, and mStage becomes 3, which also
  // puts the TSIH in the response.
  UINT8 Flags = static_cast<UINT8>(Current << 2);
  if (Transit && MayMove)
    Flags |= Iscsi::kTransit | Next;
  mStage = Flags & Iscsi::kTransit ? Next : Current;
  // A login request does not use up its CmdSN, so the number is taken without the + 1 that
  // TakeCommand() adds.
  mExpCmdSN = Request.Word(24);
  // SpoilKeys gets the keys while they are still a list; Spoil, called in Send(), gets the encoded
  // PDU.
  SpoilKeys(Answer);
  Send(PduBuilder(Iscsi::kLoginResponse, Flags)
           .Bytes(8, Octets(Request.Header.begin() + 8, Request.Header.begin() + 14))
           .Half(14, mStage == 3 ? Settings.Tsih : 0)
           .Word(16, Request.Tag())
           .Word(24, NextStatSN())
           .Word(28, ExpCmdSN())
           .Word(32, MaxCmdSN())
           .Keys(Answer)
           .Make());
}

void GoodTarget::Respond(const SentPdu& Command, UINT8 Status, UINT32 ResidualFlags, UINT32 Residual,
                         const Octets& Sense) {
  Octets Data;
  // Sense data follows its own two-byte big-endian length: 13 sense bytes are led by 00 0D and
  // make a segment of 15.
  if (!Sense.empty()) {
    Data = {static_cast<UINT8>(Sense.size() >> 8), static_cast<UINT8>(Sense.size())};
    Data.insert(Data.end(), Sense.begin(), Sense.end());
  }
  Send(PduBuilder(Iscsi::kScsiResponse, static_cast<UINT8>(Iscsi::kFinal | ResidualFlags))
           .Byte(3, Status)
           .Word(16, Command.Tag())
           .Word(24, NextStatSN())
           .Word(28, ExpCmdSN())
           .Word(32, MaxCmdSN())
           .Word(44, Residual)
           .Data(Data)
           .Make());
}

void GoodTarget::TakeCommand(const SentPdu& Command) {
  Commands.push_back(Command);
  mExpCmdSN = Command.Word(24) + 1;
  const UINT8* const Cdb = &Command.Header[32];
  // The address and the count are big-endian in the CDB: 00 08 in bytes 7 and 8 with a block size
  // of 512 gives a Length of 4096. Only the block commands use these values.
  const UINT64 Block = UINT32{Cdb[2]} << 24 | Cdb[3] << 16 | Cdb[4] << 8 | Cdb[5];
  const UINT32 Count = Cdb[7] << 8 | Cdb[8];
  const UINT64 Offset = Block * Settings.BlockSize;
  const UINT32 Length = Count * Settings.BlockSize;
  const bool IsBlockCommand = Cdb[0] == kRead10 || Cdb[0] == kWrite10;
  if (!IsBlockCommand) {
    // When set, OnOtherCommand takes over inquiry and capacity as well, and has to send the
    // response itself.
    if (OnOtherCommand)
      return OnOtherCommand(Command);
    if (Cdb[0] == kInquiry || Cdb[0] == kReadCapacity10)
      return Describe(Command);
    return Respond(Command, 0);
  }
  if (Offset + Length > Disk.size())
    return Respond(Command, kCheckCondition, 0, 0, {0x70, 0, 0x05, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x21});
  if (Cdb[0] == kRead10)
    return ServeRead(Command, Offset, Length);

  mWrite = Command;
  mWriteOffset = Offset;
  mWriteLength = Length;
  std::ranges::copy(Command.Data, Disk.begin() + static_cast<ptrdiff_t>(Offset));
  mReceived = static_cast<UINT32>(Command.Data.size());
  const UINT32 FirstBurst = Number(Settings.Operational, "FirstBurstLength", 65536);
  // mAsked is how far into the write the initiator may already send. With F on the command that is
  // just the immediate data. Without F the unsolicited burst is still to come: of 100000 bytes
  // with a FirstBurst of 65536, mAsked is 65536 and the first R2T asks for the other 34464.
  mAsked = Command.Flags() & Iscsi::kFinal ? mReceived : std::min(Length, FirstBurst);
  mR2TSN = 0;
  if (Command.Flags() & Iscsi::kFinal)
    AskForMore();
}

void GoodTarget::TakeDataOut(const SentPdu& Data) {
  if (!mWrite)
    return;
  const UINT32 Offset = Data.Word(40);
  if (Offset + Data.Data.size() <= mWriteLength)
    std::ranges::copy(Data.Data, Disk.begin() + static_cast<ptrdiff_t>(mWriteOffset + Offset));
  mReceived += static_cast<UINT32>(Data.Data.size());
  if (Data.Flags() & Iscsi::kFinal)
    AskForMore();
}

// Each burst after the first is asked for by an R2T, and once all is there the status follows.
void GoodTarget::AskForMore() {
  if (mAsked >= mWriteLength)
    return FinishWrite();
  const UINT32 MaxBurst = Number(Settings.Operational, "MaxBurstLength", 262144);
  // With a MaxBurst of 262144 and mAsked at 0, a write of 600000 bytes is asked for as 262144,
  // 262144 and 75712, one R2T after each finished burst.
  const UINT32 Burst = std::min(MaxBurst, mWriteLength - mAsked);
  // An R2T carries no status, so it shows mStatSN as it stands and takes no number through
  // NextStatSN().
  Send(PduBuilder(Iscsi::kR2T, Iscsi::kFinal)
           .Word(16, mWrite->Tag())
           .Word(20, mTargetTag++)
           .Word(24, mStatSN)
           .Word(28, ExpCmdSN())
           .Word(32, MaxCmdSN())
           .Word(36, mR2TSN++)
           .Word(40, mAsked)
           .Word(44, Burst)
           .Make());
  mAsked += Burst;
}

void GoodTarget::FinishWrite() {
  // Respond() needs the command after the reset, hence the copy. With mWrite cleared first, a late
  // Data-Out is dropped.
  const SentPdu Command = *mWrite;
  mWrite.reset();
  Respond(Command, 0);
}

// The inquiry data and the capacity, as SCSI's primary and block commands lay them out, in one Data-In with the
// status. What the initiator has room for and does not get is the residual.
void GoodTarget::Describe(const SentPdu& Command) {
  constexpr UINT8 kUnderflow = 0x02;
  Octets Data(std::begin(kInquiryData), std::end(kInquiryData) - 1);
  if (Command.Header[32] == kReadCapacity10) {
    Data.assign(8, 0);
    PutWord(Data, 0, Settings.Blocks - 1);
    PutWord(Data, 4, Settings.BlockSize);
  }
  const UINT32 Room = Command.Word(20);
  // An inquiry with room for 255 bytes gets 36, a residual of 219 and the underflow flag. With
  // room for 20 the data is cut to 20 and no residual is left.
  Data.resize(std::min<size_t>(Data.size(), Room));
  const UINT32 Left = Room - static_cast<UINT32>(Data.size());
  Send(PduBuilder(Iscsi::kDataIn, static_cast<UINT8>(Iscsi::kFinal | Iscsi::kDataStatus | (Left != 0 ? kUnderflow : 0)))
           .Word(16, Command.Tag())
           .Word(20, 0xFFFFFFFF)
           .Word(24, NextStatSN())
           .Word(28, ExpCmdSN())
           .Word(32, MaxCmdSN())
           .Word(44, Left)
           .Data(Data)
           .Make());
}

void GoodTarget::ServeRead(const SentPdu& Command, UINT64 Offset, UINT32 Length) {
  UINT32 Sent = 0;
  UINT32 DataSN = 0;
  // The test comes last so that a read of zero blocks still gets one empty, final Data-In.
  // DataInLength must be above zero for Sent to advance: at 8192 a read of 20000 bytes goes out as
  // 8192, 8192 and 3616.
  do {
    const UINT32 Piece = std::min(Settings.DataInLength, Length - Sent);
    const bool Last = Sent + Piece == Length;
    const bool WithStatus = Last && Settings.StatusInDataIn;
    const auto Start = Disk.begin() + static_cast<ptrdiff_t>(Offset + Sent);
    Send(PduBuilder(Iscsi::kDataIn,
                    static_cast<UINT8>((Last ? Iscsi::kFinal : 0) | (WithStatus ? Iscsi::kDataStatus : 0)))
             .Word(16, Command.Tag())
             .Word(20, 0xFFFFFFFF)
             .Word(24, WithStatus ? NextStatSN() : 0)
             .Word(28, ExpCmdSN())
             .Word(32, MaxCmdSN())
             .Word(36, DataSN++)
             .Word(40, Sent)
             .Data(Octets(Start, Start + Piece))
             .Make());
    Sent += Piece;
  } while (Sent < Length);
  if (!Settings.StatusInDataIn)
    Respond(Command, 0);
}
