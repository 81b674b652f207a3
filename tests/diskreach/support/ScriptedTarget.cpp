// The scripted TCPv4 under the initiator, and a target that behaves, both laid out by the tests themselves.
#include "tests/diskreach/support/ScriptedTarget.h"

#include <cstdio>
#include <cstdlib>

#include "lib/base/Protocol.h"

namespace {

// The status is stored before the signal because the event's handler may read it as soon as it
// runs.
void Complete(EFI_TCP4_COMPLETION_TOKEN& Token, EFI_STATUS Status) {
  Token.Status = Status;
  gBS->SignalEvent(Token.Event);
}

size_t Padded(size_t Length) { return (Length + 3) & ~size_t{3}; }

template <class Data>
bool FragmentsAddUp(const Data* Packet) {
  if (Packet == nullptr || Packet->DataLength == 0 || Packet->FragmentCount == 0)
    return false;
  // Summed in 64 bits so that 32-bit lengths cannot wrap round to a matching total.
  UINT64 Sum = 0;
  for (const auto& Fragment : std::span(Packet->FragmentTable, Packet->FragmentCount)) {
    if (Fragment.FragmentBuffer == nullptr)
      return false;
    Sum += Fragment.FragmentLength;
  }
  return Sum == Packet->DataLength;
}

}  // namespace

UINT32 ReadWord(const Octets& Bytes, size_t Offset) {
  return UINT32{Bytes.at(Offset)} << 24 | Bytes.at(Offset + 1) << 16 | Bytes.at(Offset + 2) << 8 | Bytes.at(Offset + 3);
}

void PutWord(Octets& Bytes, size_t Offset, UINT32 Value) {
  for (size_t Index = 0; Index < 4; ++Index)
    Bytes.at(Offset + Index) = static_cast<UINT8>(Value >> (24 - 8 * Index));
}

Octets KeyText(const KeyList& Keys) {
  Octets Text;
  for (const auto& [Key, Value] : Keys) {
    const std::string Entry = Key + "=" + Value;
    Text.insert(Text.end(), Entry.begin(), Entry.end());
    Text.push_back(0);
  }
  return Text;
}

UINT32 SentPdu::Word(size_t Offset) const { return ReadWord(Header, Offset); }

// An entry ends at its zero byte, so text after the last zero is left out. The first '=' splits
// it, and without one the value is empty. Repeated keys are kept, and Key() returns the first of
// them.
KeyList SentPdu::Keys() const {
  KeyList Keys;
  std::string Entry;
  for (const UINT8 Byte : Data) {
    if (Byte != 0) {
      Entry.push_back(static_cast<char>(Byte));
      continue;
    }
    const size_t Equals = Entry.find('=');
    Keys.emplace_back(Entry.substr(0, Equals), Equals == std::string::npos ? "" : Entry.substr(Equals + 1));
    Entry.clear();
  }
  return Keys;
}

std::string SentPdu::Key(const std::string& Name) const {
  for (const auto& [Key, Value] : Keys())
    if (Key == Name)
      return Value;
  // A marker instead of an empty string tells a key that was not sent from one sent with an empty
  // value.
  return "(none)";
}

PduBuilder::PduBuilder(UINT8 Opcode, UINT8 Flags) {
  mHeader[0] = Opcode;
  mHeader[1] = Flags;
}
PduBuilder& PduBuilder::Byte(size_t Offset, UINT8 Value) {
  mHeader.at(Offset) = Value;
  return *this;
}
PduBuilder& PduBuilder::Half(size_t Offset, UINT16 Value) {
  mHeader.at(Offset) = static_cast<UINT8>(Value >> 8);
  mHeader.at(Offset + 1) = static_cast<UINT8>(Value);
  return *this;
}
PduBuilder& PduBuilder::Word(size_t Offset, UINT32 Value) {
  PutWord(mHeader, Offset, Value);
  return *this;
}
PduBuilder& PduBuilder::Bytes(size_t Offset, const Octets& Value) {
  std::ranges::copy(Value, mHeader.begin() + static_cast<ptrdiff_t>(Offset));
  return *this;
}
PduBuilder& PduBuilder::Data(Octets Value) {
  mData = std::move(Value);
  return *this;
}
PduBuilder& PduBuilder::Keys(const KeyList& Value) { return Data(KeyText(Value)); }
PduBuilder& PduBuilder::AnnounceLength(UINT32 Length) {
  mAnnounced = Length;
  return *this;
}

// An announced length changes only the three length bytes, while data and padding follow the real
// size, so a test can send a header that disagrees with its data. Without one, five data bytes
// give a length of 5 and three zero bytes of padding.
Octets PduBuilder::Make() const {
  Octets Pdu = mHeader;
  const UINT32 Length = mAnnounced.value_or(static_cast<UINT32>(mData.size()));
  Pdu[5] = static_cast<UINT8>(Length >> 16);
  Pdu[6] = static_cast<UINT8>(Length >> 8);
  Pdu[7] = static_cast<UINT8>(Length);
  Pdu.insert(Pdu.end(), mData.begin(), mData.end());
  Pdu.resize(Pdu.size() + Padded(mData.size()) - mData.size());
  return Pdu;
}

// --- The TCP connection

ScriptedTcp::ScriptedTcp(ScriptedTcpService& Service)
    : ServiceChild({.GetModeData = Method<&ScriptedTcp::GetModeData>,
                    .Configure = Method<&ScriptedTcp::Configure>,
                    .Routes = Method<&ScriptedTcp::Routes>,
                    .Connect = Method<&ScriptedTcp::Connect>,
                    .Accept = kUnsupported,
                    .Transmit = Method<&ScriptedTcp::Transmit>,
                    .Receive = Method<&ScriptedTcp::Receive>,
                    .Close = Method<&ScriptedTcp::Close>,
                    .Cancel = Method<&ScriptedTcp::Cancel>,
                    .Poll = Method<&ScriptedTcp::Poll>}),
      mService(Service) {}

ScriptedTcp::~ScriptedTcp() {
  // Send() and Reset() go through mActive, so it must not outlive the child it points to.
  if (mService.Target.mActive == this)
    mService.Target.mActive = nullptr;
  // A held token belongs to a caller who would never be signalled once the child is gone, so the
  // run stops here.
  if (mConnect != nullptr || !mReceives.empty() || !mTransmits.empty()) {
    std::fprintf(stderr, "a TCP child was destroyed with tokens still held\n");
    std::abort();
  }
}

EFI_STATUS ScriptedTcp::GetModeData(EFI_TCP4_CONNECTION_STATE* State, EFI_TCP4_CONFIG_DATA*, EFI_IP4_MODE_DATA*,
                                    EFI_MANAGED_NETWORK_CONFIG_DATA*, EFI_SIMPLE_NETWORK_MODE*) {
  if (State != nullptr)
    *State = mState;
  return EFI_SUCCESS;
}

EFI_STATUS ScriptedTcp::Configure(const EFI_TCP4_CONFIG_DATA* Config) {
  // While the level is raised, handlers at TPL_CALLBACK wait, so they do not run in the middle of
  // the change.
  const RaisedTpl Lock(TPL_CALLBACK);
  // A null Config is the reset: tokens still held complete with EFI_ABORTED, and the child can
  // then be configured again, which is denied without it.
  if (Config == nullptr) {
    Drop(EFI_ABORTED);
    mConfigured = false;
    return EFI_SUCCESS;
  }
  if (mConfigured)
    return EFI_ACCESS_DENIED;
  mService.Target.Configurations.push_back(*Config);
  // One entry is added per configuration, a default one if no options came, so Options and
  // Configurations match index for index. The options are copied because ControlOption points to
  // the caller's memory.
  mService.Target.Options.push_back(Config->ControlOption != nullptr ? *Config->ControlOption : EFI_TCP4_OPTION{});
  mConfigured = true;
  return EFI_SUCCESS;
}

EFI_STATUS ScriptedTcp::Routes(BOOLEAN DeleteRoute, const EFI_IPv4_ADDRESS* Subnet, const EFI_IPv4_ADDRESS* Mask,
                               const EFI_IPv4_ADDRESS* Gateway) {
  if (!mConfigured)
    return EFI_NOT_STARTED;
  if (DeleteRoute || Subnet == nullptr || Mask == nullptr || Gateway == nullptr)
    return EFI_INVALID_PARAMETER;
  mService.Target.Gateways.push_back(*Gateway);
  return EFI_SUCCESS;
}

EFI_STATUS ScriptedTcp::Connect(EFI_TCP4_CONNECTION_TOKEN* Token) {
  if (Token == nullptr || Token->CompletionToken.Event == nullptr)
    return EFI_INVALID_PARAMETER;
  const RaisedTpl Lock(TPL_CALLBACK);
  if (!mConfigured)
    return EFI_NOT_STARTED;
  if (mState != Tcp4StateClosed || mConnect != nullptr)
    return EFI_ACCESS_DENIED;
  ScriptedTarget& Target = mService.Target;
  // The outcome travels in the token while Connect() itself returns success. kHang keeps the token
  // pending until Cancel(), Close() or a reset ends it; an error leaves the state closed.
  const EFI_STATUS Status = Target.OnConnect(Target.Configurations.back().AccessPoint);
  if (Status == ScriptedTarget::kHang) {
    mConnect = Token;
    mState = Tcp4StateSynSent;
    return EFI_SUCCESS;
  }
  if (!EFI_ERROR(Status)) {
    // The state, mActive and the emptied buffers are in place before the token completes, as its
    // handler may go on to transmit.
    mState = Tcp4StateEstablished;
    Target.mActive = this;
    Target.Open();
  }
  Complete(Token->CompletionToken, Status);
  return EFI_SUCCESS;
}

EFI_STATUS ScriptedTcp::Transmit(EFI_TCP4_IO_TOKEN* Token) {
  if (Token == nullptr || Token->CompletionToken.Event == nullptr || !FragmentsAddUp(Token->Packet.TxData))
    return EFI_INVALID_PARAMETER;
  const RaisedTpl Lock(TPL_CALLBACK);
  if (!mConfigured)
    return EFI_NOT_STARTED;
  if (mState != Tcp4StateEstablished || mService.Target.mActive != this)
    return EFI_ACCESS_DENIED;
  // A stalled target holds the token and takes none of its bytes; Cancel() or Drop() can complete
  // it later.
  if (mService.Target.Stalled) {
    mTransmits.push_back(Token);
    return EFI_SUCCESS;
  }
  Octets Bytes;
  const EFI_TCP4_TRANSMIT_DATA& Data = *Token->Packet.TxData;
  for (const auto& Fragment : std::span(Data.FragmentTable, Data.FragmentCount)) {
    const auto* const Start = static_cast<const UINT8*>(Fragment.FragmentBuffer);
    Bytes.insert(Bytes.end(), Start, Start + Fragment.FragmentLength);
  }
  // The bytes are copied by now, so the caller may have its buffers back. Completing ahead of
  // Take() puts this signal before that of a response which the target sends from within Take().
  Complete(Token->CompletionToken, EFI_SUCCESS);
  mService.Target.Take(Bytes);
  return EFI_SUCCESS;
}

EFI_STATUS ScriptedTcp::Receive(EFI_TCP4_IO_TOKEN* Token) {
  if (Token == nullptr || Token->CompletionToken.Event == nullptr || !FragmentsAddUp(Token->Packet.RxData))
    return EFI_INVALID_PARAMETER;
  const RaisedTpl Lock(TPL_CALLBACK);
  if (!mConfigured)
    return EFI_NOT_STARTED;
  if (mState != Tcp4StateEstablished || mService.Target.mActive != this)
    return mService.Target.mFinished ? EFI_CONNECTION_FIN : EFI_CONNECTION_RESET;
  if (std::ranges::find(mReceives, Token) != mReceives.end())
    return EFI_ACCESS_DENIED;
  mReceives.push_back(Token);
  Deliver();
  return EFI_SUCCESS;
}

EFI_STATUS ScriptedTcp::Close(EFI_TCP4_CLOSE_TOKEN* Token) {
  if (Token == nullptr || Token->CompletionToken.Event == nullptr)
    return EFI_INVALID_PARAMETER;
  const RaisedTpl Lock(TPL_CALLBACK);
  if (!mConfigured)
    return EFI_NOT_STARTED;
  // Counted before Drop(), which clears mActive.
  if (mService.Target.mActive == this && Token->AbortOnClose)
    ++mService.Target.Aborts;
  Drop(EFI_ABORTED);
  Complete(Token->CompletionToken, EFI_SUCCESS);
  return EFI_SUCCESS;
}

EFI_STATUS ScriptedTcp::Cancel(EFI_TCP4_COMPLETION_TOKEN* Token) {
  const RaisedTpl Lock(TPL_CALLBACK);
  if (!mConfigured)
    return EFI_NOT_STARTED;
  if (mConnect != nullptr && (Token == nullptr || Token == &mConnect->CompletionToken)) {
    Complete(std::exchange(mConnect, nullptr)->CompletionToken, EFI_ABORTED);
    mState = Tcp4StateClosed;
    return EFI_SUCCESS;
  }
  for (std::deque<EFI_TCP4_IO_TOKEN*>* const Held : {&mReceives, &mTransmits}) {
    const auto Found = std::ranges::find_if(*Held, [&](auto* Pending) { return &Pending->CompletionToken == Token; });
    if (Found == Held->end())
      continue;
    EFI_TCP4_IO_TOKEN* const Cancelled = *Found;
    // Taken off the queue before it is signalled, so that its handler can submit the same token
    // again.
    Held->erase(Found);
    Complete(Cancelled->CompletionToken, EFI_ABORTED);
    return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

// Raising and restoring the level lets the machine's time pass, as a real poll does.
EFI_STATUS ScriptedTcp::Poll() {
  const RaisedTpl Lock(TPL_CALLBACK);
  if (!mConfigured)
    return EFI_NOT_STARTED;
  Deliver();
  return EFI_SUCCESS;
}

void ScriptedTcp::Deliver() {
  ScriptedTarget& Target = mService.Target;
  if (Target.mActive != this)
    return;
  // Tokens are served in order, and one completes with whatever is there instead of waiting to be
  // full: 60 waiting bytes put 48 into a first fragment of 48 and 12 into a second of 100, and the
  // fragment lengths are overwritten to say so.
  while (!mReceives.empty() && !Target.mOutbound.empty()) {
    EFI_TCP4_IO_TOKEN* const Token = mReceives.front();
    mReceives.pop_front();
    EFI_TCP4_RECEIVE_DATA& Data = *Token->Packet.RxData;
    UINT32 Length = 0;
    for (auto& Fragment : std::span(Data.FragmentTable, Data.FragmentCount)) {
      const UINT32 Part = static_cast<UINT32>(std::min<size_t>(Fragment.FragmentLength, Target.mOutbound.size()));
      std::copy_n(Target.mOutbound.begin(), Part, static_cast<UINT8*>(Fragment.FragmentBuffer));
      Target.mOutbound.erase(Target.mOutbound.begin(), Target.mOutbound.begin() + Part);
      Fragment.FragmentLength = Part;
      Length += Part;
    }
    Data.DataLength = Target.Claim(Length);
    Complete(Token->CompletionToken, EFI_SUCCESS);
  }
  // The end of the stream is held back until the queued bytes are read, so that a last PDU still
  // arrives.
  if (Target.mOutbound.empty() && Target.mFinished)
    Drop(EFI_CONNECTION_FIN);
}

void ScriptedTcp::Drop(EFI_STATUS Status) {
  if (mConnect != nullptr)
    Complete(std::exchange(mConnect, nullptr)->CompletionToken, Status);
  while (!mReceives.empty()) {
    EFI_TCP4_IO_TOKEN* const Token = mReceives.front();
    mReceives.pop_front();
    Complete(Token->CompletionToken, Status);
  }
  // After a FIN the state stays established, mActive stays set and held transmits stay queued. A
  // later Receive() is therefore accepted, and Deliver() completes its token with
  // EFI_CONNECTION_FIN.
  if (Status != EFI_CONNECTION_FIN) {
    while (!mTransmits.empty()) {
      EFI_TCP4_IO_TOKEN* const Token = mTransmits.front();
      mTransmits.pop_front();
      Complete(Token->CompletionToken, Status);
    }
    mState = Tcp4StateClosed;
    if (mService.Target.mActive == this)
      mService.Target.mActive = nullptr;
  }
}

// --- The target

ScriptedTarget::ScriptedTarget(TestMachine& Machine)
    : mMachine(Machine), mWire(Machine.Attach<Wire>()), mService(*this) {
  // The destructor has to pass the same handle and the same cast pointer, as uninstalling matches
  // the interface by its address.
  mMachine.Install(EFI_TCP4_SERVICE_BINDING_PROTOCOL::Guid, static_cast<EFI_SERVICE_BINDING_PROTOCOL*>(&mService),
                   mWire.Handle());
}

ScriptedTarget::~ScriptedTarget() {
  // The children go first because their destructors still reach this target through mService.
  mService.DestroyAllChildren();
  gBS->UninstallProtocolInterface(mWire.Handle(), &EFI_TCP4_SERVICE_BINDING_PROTOCOL::Guid,
                                  static_cast<EFI_SERVICE_BINDING_PROTOCOL*>(&mService));
}

// Bytes left from an earlier connection are dropped so that the new stream starts at a PDU
// boundary. Bytes given to Send() before the connection opened go with them.
void ScriptedTarget::Open() {
  ++Connections;
  mInbound.clear();
  mOutbound.clear();
  mFinished = false;
}

void ScriptedTarget::Send(const Octets& Bytes) {
  mOutbound.insert(mOutbound.end(), Bytes.begin(), Bytes.end());
  if (mActive != nullptr)
    mActive->Deliver();
}

void ScriptedTarget::Reset() {
  // Drop() delivers nothing, so what the initiator had not yet read is lost with the connection.
  if (mActive != nullptr)
    mActive->Drop(EFI_CONNECTION_RESET);
  mOutbound.clear();
}

// Cuts the stream into PDUs: 48 bytes, the additional header segments, the data and their padding.
void ScriptedTarget::Take(ConstByteSpan Bytes) {
  mInbound.insert(mInbound.end(), Bytes.begin(), Bytes.end());
  while (mInbound.size() >= 48) {
    const size_t Ahs = size_t{mInbound[4]} * 4;
    // The word at 4 has the count of additional header words in its top byte and the data length
    // in the lower 24 bits: 0x01000005 means 4 and 5 bytes, so Whole is 48 + 4 + 8 = 60.
    const size_t Length = ReadWord(mInbound, 4) & 0xFFFFFF;
    const size_t Whole = 48 + Ahs + Padded(Length);
    if (mInbound.size() < Whole)
      return;
    SentPdu Pdu{.Header = Octets(mInbound.begin(), mInbound.begin() + 48),
                .Ahs = Octets(mInbound.begin() + 48, mInbound.begin() + static_cast<ptrdiff_t>(48 + Ahs)),
                .Data = Octets(mInbound.begin() + static_cast<ptrdiff_t>(48 + Ahs),
                               mInbound.begin() + static_cast<ptrdiff_t>(48 + Ahs + Length)),
                .Connection = Connections};
    // Removed and recorded before OnPdu() because the callback may answer at once and lead back
    // into Take(), which must then find the next PDU at the front.
    mInbound.erase(mInbound.begin(), mInbound.begin() + static_cast<ptrdiff_t>(Whole));
    Sent.push_back(Pdu);
    OnPdu(Pdu);
  }
}
