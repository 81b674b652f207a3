// Plays the target through a login and a run of commands. The first byte sets the target up (CHAP or not, where the
// status comes); after that, each PDU that a good target would send is passed, changed or replaced as the input
// says, and the input also chooses the commands, their lengths and their buffers. Nothing may be written outside
// the caller's buffers, and nothing may be left behind.
#include "diskreach/session/Session.h"
#include "lib/base/Reader.h"
#include "lib/net/Address.h"
#include "tests/diskreach/support/ScriptedTarget.h"
#include "tests/support/FuzzCheck.h"

namespace {

constexpr size_t kGuard = 32;
constexpr UINT8 kGuardByte = 0xEE;
constexpr UINTN kMostCommands = 12;
constexpr UINTN kMostBuffer = 64 * 1024;

enum Change : UINT8 { kPass, kFlip, kSetWord, kReplace, kChanges };

// What the input makes of the next PDU that the target sends.
void Steer(Reader& Input, Octets& Pdu) {
  // Once the input has run out, PDUs pass unchanged.
  const auto Directive = Input.Read<UINT8>();
  if (!Directive)
    return;
  // The remainder picks the change and the quotient the number of flips. A directive of 9 is 9 % 4
  // = 1, kFlip, and 9 / 4 % 4 = 2, so the loop runs for 0, 1 and 2 and makes three flips.
  switch (*Directive % kChanges) {
    case kFlip:
      for (UINT8 Count = 0; Count <= *Directive / kChanges % 4; ++Count) {
        const UINT8 Offset = Input.Read<UINT8>().value_or(0);
        // The offset wraps at the end of the PDU, which must therefore not be empty. With no input
        // left, the first byte is inverted.
        Pdu[Offset % Pdu.size()] ^= Input.Read<UINT8>().value_or(0xFF);
      }
      break;
    // The word lies at an offset from 0 to 44, thus within the 48-byte basic header that starts an
    // iSCSI PDU. A selector of 13 gives 13 % 12 * 4 = 4, the word that holds the segment lengths.
    case kSetWord: PutWord(Pdu, Input.Read<UINT8>().value_or(0) % 12 * 4, Input.Read<UINT32>().value_or(0)); break;
    case kReplace: {
      const UINT16 Length = Input.Read<UINT16>().value_or(0);
      // The length is cut to what remains, so Take can deliver it. A length of zero makes the PDU
      // empty.
      const ConstByteSpan Bytes = *Input.Take(std::min<UINTN>(Length, Input.Rest().size()));
      Pdu.assign(Bytes.begin(), Bytes.end());
      break;
    }
    default: break;
  }
}

template <size_t Size>
void Copy(CHAR8 (&Field)[Size], std::string_view Text) {
  // The whole field is cleared first and at most Size - 1 characters are copied, so the text
  // always ends in a zero and nothing older stays behind it.
  std::ranges::fill(Field, 0);
  std::ranges::copy(Text.substr(0, Size - 1), Field);
}

void SetUp(IscsiSessionState& Session, EFI_HANDLE Controller, ChapType Auth) {
  SetSessionDefaults(Session);
  Session.Host = {.Image = gImageHandle, .Controller = Controller};
  IscsiPortSettings& Port = Session.Config.Settings;
  Port.InitiatorAddress = ToIpv4Address(0x0A000002);
  Port.SubnetMask = ToIpv4Address(0xFFFFFF00);
  Port.TargetAddress = ToIpv4Address(0x0A000001);
  Port.TargetPort = kIscsiDefaultTargetPort;
  Copy(Port.TargetName, "iqn.2026-12.test:disk");
  Copy(Session.InitiatorName, "iqn.2026-12.test:initiator");
  // The names and secrets of both directions are filled in whatever Auth is; the type alone tells
  // the cases apart.
  Session.AuthConfig.CHAPType = static_cast<UINT8>(Auth);
  Copy(Session.AuthConfig.CHAPName, "initiator");
  Copy(Session.AuthConfig.CHAPSecret, "initiatorsecret");
  Copy(Session.AuthConfig.ReverseCHAPName, "target");
  Copy(Session.AuthConfig.ReverseCHAPSecret, "targetsecret1");
}

// As the pass-thru does: a redirection is followed once.
void LogIn(IscsiSessionState& Session) {
  // The result of the last attempt is dropped, so commands may also run on a session whose login
  // failed.
  if (EstablishSession(Session) == EFI_MEDIA_CHANGED)
    EstablishSession(Session);
}

struct Buffers {
  // In and Sense get guard bytes behind the room that the caller offers. The usable part holds the
  // same value at first, so only the bytes behind it can be checked.
  explicit Buffers(size_t InLength, size_t OutLength, size_t CdbLength)
      : In(InLength + kGuard, kGuardByte), Out(OutLength, 0x5A), Cdb(CdbLength), Sense(64 + kGuard, kGuardByte) {}

  bool GuardsHold(size_t InLength) const {
    const auto Intact = [](auto First, auto Last) {
      return std::all_of(First, Last, [](UINT8 B) { return B == kGuardByte; });
    };
    return Intact(In.begin() + static_cast<ptrdiff_t>(InLength), In.end()) && Intact(Sense.end() - kGuard, Sense.end());
  }

  Octets In, Out, Cdb, Sense;
};

// One command of the kind and lengths that the input chooses, and what the caller may rely on afterwards.
EFI_STATUS RunOne(IscsiSessionState& Session, Reader& Input) {
  // This byte serves several choices at once. For 0x80, the direction is 128 % 3 = 2, both ways,
  // and the CDB has 17 + 128 % 48 = 49 bytes. With the top bit set, the length is 17 to 64, more
  // than the 16 bytes that the basic header holds.
  const UINT8 Kind = Input.Read<UINT8>().value_or(0);
  const UINT8 Direction = Kind % 3;
  // The block count in the CDB is chosen apart from the buffer length, so the two need not agree.
  const UINT16 Blocks = Input.Read<UINT8>().value_or(1) % 32;
  const UINTN Length = std::min<UINTN>(Input.Read<UINT16>().value_or(512), kMostBuffer);
  const UINT8 CdbLength = Kind & 0x80 ? 17 + Kind % 48 : 10;
  Buffers Memory(Direction != EFI_EXT_SCSI_DATA_DIRECTION_WRITE ? Length : 0,
                 Direction != EFI_EXT_SCSI_DATA_DIRECTION_READ ? Length : 0, CdbLength);
  Memory.Cdb[0] = Direction == EFI_EXT_SCSI_DATA_DIRECTION_READ ? 0x28 : Direction == 1 ? 0x2A : 0x7F;
  Memory.Cdb[5] = Kind & 0x0F;
  Memory.Cdb[8] = static_cast<UINT8>(Blocks);

  EFI_EXT_SCSI_PASS_THRU_SCSI_REQUEST_PACKET Packet{.Timeout = Seconds(1),
                                                    .InDataBuffer = Memory.In.data(),
                                                    .OutDataBuffer = Memory.Out.data(),
                                                    .SenseData = Memory.Sense.data(),
                                                    .Cdb = Memory.Cdb.data(),
                                                    .InTransferLength = static_cast<UINT32>(Memory.In.size() - kGuard),
                                                    .OutTransferLength = static_cast<UINT32>(Memory.Out.size()),
                                                    .CdbLength = CdbLength,
                                                    .DataDirection = Direction,
                                                    .SenseDataLength = 64};
  // The call may update InTransferLength, so the length asked for is kept to locate the guard and
  // to judge the result.
  const UINT32 AskedIn = Packet.InTransferLength;
  const EFI_STATUS Status = RunScsiCommand(Session, 0, Packet);
  Require(Memory.GuardsHold(AskedIn), "a command wrote beyond the caller's buffers");
  Require(Packet.SenseDataLength <= 64, "more sense data reported than there was room for");
  Require(Status == EFI_BAD_BUFFER_SIZE || Packet.InTransferLength <= AskedIn,
          "a longer read reported without EFI_BAD_BUFFER_SIZE");
  return Status;
}

// Target is initialised from Firmware, so Firmware must stay declared first.
struct Rig {
  TestMachine Firmware;
  ScriptedTarget& Target = Firmware.Keep<ScriptedTarget>(Firmware);
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const UINT8* Data, size_t Size) {
  static Rig Machine;
  Machine.Firmware.SetPatience(30min);
  ScriptedTarget& Target = Machine.Target;
  Reader Input({Data, Size});

  // The remainder and the single bits read the same byte. For 29, the type is 29 % 3 = 2, and bits
  // 4, 8 and 16 put the status in Data-In, set DataInLength to 1024 and turn InitialR2T on.
  const UINT8 Setup = Input.Read<UINT8>().value_or(0);
  GoodTargetSettings Settings{.Auth = static_cast<ChapType>(Setup % 3)};
  Settings.StatusInDataIn = (Setup & 4) != 0;
  Settings.DataInLength = Setup & 8 ? 1024 : 65536;
  if (Setup & 16)
    Settings.Operational[3].second = "Yes";  // InitialR2T
  if (Setup & 32)
    Settings.Operational[5].second = "512";  // MaxRecvDataSegmentLength

  // Usage is taken before the target and the session exist, and compared after the block has
  // destroyed both.
  const TestMachine::Usage Before = Machine.Firmware.InUse();
  {
    GoodTarget Good(Target, Settings);
    // Steer and RunOne draw on the same reader, so bytes spent on a PDU shift what the next
    // command is made of.
    Good.Spoil = [&](Octets& Pdu) { Steer(Input, Pdu); };
    IscsiSessionState Session;
    SetUp(Session, Target.Controller(), Settings.Auth);
    LogIn(Session);
    for (UINTN Count = 0; Count < kMostCommands && !Input.AtEnd(); ++Count) {
      const EFI_STATUS Status = RunOne(Session, Input);
      // These three results keep the session for the next command. After others, it is torn down
      // and logged in afresh.
      if (Status == EFI_SUCCESS || Status == EFI_NOT_READY || Status == EFI_BAD_BUFFER_SIZE)
        continue;
      // As the pass-thru recovers.
      TearDownSession(Session);
      SetSessionDefaults(Session);
      LogIn(Session);
    }
    TearDownSession(Session);
  }
  // The rig outlives this input, so handlers that do nothing are set and the records emptied
  // before the next one.
  Target.OnPdu = [](const SentPdu&) {};
  Target.OnConnect = [](const EFI_TCP4_ACCESS_POINT&) { return EFI_SUCCESS; };
  Target.Sent.clear();
  Target.Configurations.clear();
  Target.Options.clear();
  Target.Gateways.clear();
  Require(Target.Children() == 0, "a TCP child was left behind");
  Require(Machine.Firmware.InUse() == Before, "the session left pool, events or handles behind");
  return 0;
}
