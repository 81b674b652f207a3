// An iSCSI target played by a test: it stands where TCPv4 stands, as the TCPv4 service binding of a test adapter,
// and sees every PDU that the initiator sends. A script answers with bytes of its choosing; GoodTarget is one that
// answers as a well-behaved target does, and whose answers a test can spoil on their way out.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "diskreach/chap/ChapExchange.h"
#include "lib/net/ServiceBinding.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Wire.h"
#include "uefi/protocol/Tcp4.h"

using Octets = std::vector<UINT8>;
using KeyList = std::vector<std::pair<std::string, std::string>>;

// The opcodes and flags that the tests spell out, as RFC 3720 numbers them.
namespace Iscsi {
inline constexpr UINT8 kNopOut = 0x00, kScsiCommand = 0x01, kLoginRequest = 0x03, kDataOut = 0x05;
inline constexpr UINT8 kNopIn = 0x20, kScsiResponse = 0x21, kLoginResponse = 0x23, kTextResponse = 0x24, kDataIn = 0x25,
                       kLogoutResponse = 0x26, kR2T = 0x31, kAsyncMessage = 0x32, kReject = 0x3F;
inline constexpr UINT8 kFinal = 0x80, kTransit = 0x80, kContinue = 0x40, kDataStatus = 0x01;
}  // namespace Iscsi

// One PDU as the initiator sent it.
struct SentPdu {
  Octets Header;
  Octets Ahs;
  Octets Data;            // Without the padding.
  size_t Connection = 0;  // Counts the connections from 1.

  UINT8 Opcode() const { return Header[0] & 0x3F; }
  UINT8 Flags() const { return Header[1]; }
  UINT32 Word(size_t Offset) const;
  UINT32 DataSegmentLength() const { return Word(4) & 0xFFFFFF; }
  UINT32 Tag() const { return Word(16); }
  KeyList Keys() const;
  // The value of a key, or "(none)".
  std::string Key(const std::string& Name) const;
};

// A PDU to send: the basic header, its fields set by offset, and a data segment that is padded when it is made.
class PduBuilder {
 public:
  explicit PduBuilder(UINT8 Opcode, UINT8 Flags = 0);
  PduBuilder& Byte(size_t Offset, UINT8 Value);
  PduBuilder& Half(size_t Offset, UINT16 Value);
  PduBuilder& Word(size_t Offset, UINT32 Value);
  PduBuilder& Bytes(size_t Offset, const Octets& Value);
  PduBuilder& Data(Octets Value);
  PduBuilder& Keys(const KeyList& Value);
  // The header's DataSegmentLength follows the data unless this sets it.
  PduBuilder& AnnounceLength(UINT32 Length);
  Octets Make() const;

 private:
  Octets mHeader = Octets(48);
  Octets mData;
  std::optional<UINT32> mAnnounced;
};

Octets KeyText(const KeyList& Keys);
UINT32 ReadWord(const Octets& Bytes, size_t Offset);
void PutWord(Octets& Bytes, size_t Offset, UINT32 Value);

class ScriptedTcpService;

// One child of the service: a TCP connection whose other end is the target.
class ScriptedTcp : public ServiceChild<EFI_TCP4_PROTOCOL> {
 public:
  explicit ScriptedTcp(ScriptedTcpService& Service);
  ~ScriptedTcp();

  EFI_STATUS GetModeData(EFI_TCP4_CONNECTION_STATE* State, EFI_TCP4_CONFIG_DATA* Config, EFI_IP4_MODE_DATA*,
                         EFI_MANAGED_NETWORK_CONFIG_DATA*, EFI_SIMPLE_NETWORK_MODE*);
  EFI_STATUS Configure(const EFI_TCP4_CONFIG_DATA* Config);
  EFI_STATUS Routes(BOOLEAN DeleteRoute, const EFI_IPv4_ADDRESS* Subnet, const EFI_IPv4_ADDRESS* Mask,
                    const EFI_IPv4_ADDRESS* Gateway);
  EFI_STATUS Connect(EFI_TCP4_CONNECTION_TOKEN* Token);
  EFI_STATUS Transmit(EFI_TCP4_IO_TOKEN* Token);
  EFI_STATUS Receive(EFI_TCP4_IO_TOKEN* Token);
  EFI_STATUS Close(EFI_TCP4_CLOSE_TOKEN* Token);
  EFI_STATUS Cancel(EFI_TCP4_COMPLETION_TOKEN* Token);
  EFI_STATUS Poll();

  // Hands what the target has sent to the receives that wait for it.
  void Deliver();
  // Ends every token that is held with Status.
  void Drop(EFI_STATUS Status);

 private:
  ScriptedTcpService& mService;
  bool mConfigured = false;
  EFI_TCP4_CONNECTION_STATE mState = Tcp4StateClosed;
  EFI_TCP4_CONNECTION_TOKEN* mConnect = nullptr;
  std::deque<EFI_TCP4_IO_TOKEN*> mReceives;
  std::deque<EFI_TCP4_IO_TOKEN*> mTransmits;  // Held while the target takes nothing in.
};

class ScriptedTarget;

class ScriptedTcpService : public ServiceBinding<ScriptedTcpService, ScriptedTcp> {
 public:
  explicit ScriptedTcpService(ScriptedTarget& Target) : Target(Target) {}
  ScriptedTarget& Target;
};

class ScriptedTarget : Pinned {
 public:
  // Attaches an adapter to Machine and installs the service on it.
  explicit ScriptedTarget(TestMachine& Machine);
  ~ScriptedTarget();

  EFI_HANDLE Controller() const { return mWire.Handle(); }
  Wire& Adapter() { return mWire; }

  // --- What the script sees and does

  // Called for each whole PDU that the initiator sends.
  std::function<void(const SentPdu&)> OnPdu = [](const SentPdu&) {};
  // Called as a connection is opened; a status other than EFI_SUCCESS refuses it. Hang leaves it pending.
  std::function<EFI_STATUS(const EFI_TCP4_ACCESS_POINT&)> OnConnect = [](const EFI_TCP4_ACCESS_POINT&) {
    return EFI_SUCCESS;
  };
  static constexpr EFI_STATUS kHang = static_cast<EFI_STATUS>(EFI_ERROR_BIT | 0x7FFF);

  // Bytes toward the initiator.
  void Send(const Octets& Bytes);
  // The target closes its side: once the bytes sent are read, receives end with EFI_CONNECTION_FIN.
  void Finish() { mFinished = true; }
  // The target resets the connection.
  void Reset();
  // While set, the target takes nothing in: transmits stay pending until they are cancelled or the connection goes.
  bool Stalled = false;
  // The length that a completed receive claims, given what it really holds: a TCP driver that miscounts.
  std::function<UINT32(UINT32 Delivered)> Claim = [](UINT32 Delivered) { return Delivered; };

  // --- What a test looks at

  std::vector<SentPdu> Sent;
  size_t Connections = 0;
  size_t Aborts = 0;  // Connections closed by the initiator.
  std::vector<EFI_TCP4_CONFIG_DATA> Configurations;
  std::vector<EFI_TCP4_OPTION> Options;
  std::vector<EFI_IPv4_ADDRESS> Gateways;
  // Children of the service that are still there.
  size_t Children() const { return mService.Children.size(); }

 private:
  friend class ScriptedTcp;

  void Take(ConstByteSpan Bytes);
  void Open();

  TestMachine& mMachine;
  Wire& mWire;
  ScriptedTcpService mService;
  ScriptedTcp* mActive = nullptr;
  Octets mInbound;
  std::deque<UINT8> mOutbound;
  bool mFinished = false;
};

// A target that behaves: it logs in with or without CHAP, answers the operational keys, INQUIRY and READ CAPACITY(10),
// and serves READ(10) and WRITE(10) from a disk in memory with Data-In, immediate, unsolicited and solicited data.
struct GoodTargetSettings {
  std::string Name = "iqn.2026-12.test:disk";
  ChapType Auth = ChapType::None;
  std::string ChapName = "initiator";
  std::string ChapSecret = "initiatorsecret";
  std::string ReverseName = "target";
  std::string ReverseSecret = "targetsecret1";
  // The answers of the operational stage, in order; an empty value leaves the key out.
  KeyList Operational = {
      {"HeaderDigest", "None"},     {"DataDigest", "None"},         {"ErrorRecoveryLevel", "0"},
      {"InitialR2T", "No"},         {"ImmediateData", "Yes"},       {"MaxRecvDataSegmentLength", "8192"},
      {"MaxBurstLength", "262144"}, {"FirstBurstLength", "65536"},  {"MaxConnections", "1"},
      {"DataPDUInOrder", "Yes"},    {"DataSequenceInOrder", "Yes"}, {"DefaultTime2Wait", "2"},
      {"DefaultTime2Retain", "20"}, {"MaxOutstandingR2T", "1"},
  };
  UINT32 BlockSize = 512;
  UINT32 Blocks = 2048;
  // The most that one Data-In carries, and whether the last one carries the status too.
  UINT32 DataInLength = 65536;
  bool StatusInDataIn = false;
  UINT32 FirstStatSN = 0x1000;
  UINT32 Window = 16;  // MaxCmdSN - ExpCmdSN + 1.
  UINT16 Tsih = 0x2A;
};

class GoodTarget {
 public:
  GoodTarget(ScriptedTarget& Wire, GoodTargetSettings Settings = {});

  GoodTargetSettings Settings;
  Octets Disk;
  // Sees each PDU on its way out and may change it; the stream is sent as it is left.
  std::function<void(Octets& Pdu)> Spoil = [](Octets&) {};
  // Sees the keys of each login answer before they are put into it, and may change them.
  std::function<void(KeyList& Keys)> SpoilKeys = [](KeyList&) {};
  // Answers a command that is not a read or write of blocks; by default a GOOD status without data.
  std::function<void(const SentPdu& Command)> OnOtherCommand;
  // The challenge that the target sends, and the identifier.
  Octets Challenge = Octets(16, 0x5A);
  UINT8 ChallengeId = 7;
  std::string LoginFailure;  // Why the target refused the login, if it did.
  std::vector<SentPdu> Commands;

  // Sends a PDU to the initiator, through Spoil.
  void Send(Octets Pdu);
  // The numbers that the next status carries.
  UINT32 NextStatSN() { return mStatSN++; }
  UINT32 ExpCmdSN() const { return mExpCmdSN; }
  UINT32 MaxCmdSN() const { return mExpCmdSN + Settings.Window - 1; }
  void Respond(const SentPdu& Command, UINT8 Status, UINT32 ResidualFlags = 0, UINT32 Residual = 0,
               const Octets& Sense = {});

 private:
  void Take(const SentPdu& Pdu);
  void TakeLogin(const SentPdu& Request);
  void Refuse(const SentPdu& Request, UINT8 Class, UINT8 Detail, std::string Why);
  void TakeCommand(const SentPdu& Command);
  void TakeDataOut(const SentPdu& Data);
  void Describe(const SentPdu& Command);
  void ServeRead(const SentPdu& Command, UINT64 Offset, UINT32 Length);
  void AskForMore();
  void FinishWrite();

  ScriptedTarget& mWire;
  UINT32 mStatSN;
  UINT32 mExpCmdSN = 0;
  UINT8 mStage = 0;
  bool mChapAgreed = false;
  // The write in progress.
  std::optional<SentPdu> mWrite;
  UINT64 mWriteOffset = 0;
  UINT32 mWriteLength = 0;
  UINT32 mReceived = 0;  // Bytes of the write that have arrived, in order.
  UINT32 mAsked = 0;     // Bytes asked for by R2T or sent unsolicited so far.
  UINT32 mR2TSN = 0;
  UINT32 mTargetTag = 0x100;
};
