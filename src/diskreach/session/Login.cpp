// The login phase of one connection (RFC 3720 5.3): requests and their answers through the security and the
// operational stage to the full feature phase, with CHAP, the operational keys and a target's redirection.
#include "diskreach/chap/ChapExchange.h"
#include "diskreach/session/Exchange.h"
#include "diskreach/session/KeyText.h"
#include "lib/base/Strings.h"
#include "lib/net/Address.h"

namespace {

// A header and up to 8192 bytes of keys.
constexpr UINTN kRequestSize = kIscsiHeaderSize + 8192;

// A login that goes on longer than this, for more rounds, or with more text in one step is given up: a target
// could otherwise keep the port waiting for ever.
constexpr UINT64 kLoginTime = Seconds(30);
constexpr UINTN kMostRounds = 32;
constexpr UINTN kMostStepText = 65536;

// RFC 3720 12.12: what a target may declare as the most that it takes in one data segment.
constexpr UINT32 kLeastRecvDataSegmentLength = 512;
constexpr UINT32 kMostRecvDataSegmentLength = 0xFF'FFFF;
constexpr UINT32 kMostTime2Wait = 3600;

AsciiView Boolean(BOOLEAN Value) { return Value ? "Yes" : "No"; }

// The request being built: a login header and its keys.
class LoginRequest {
 public:
  static Result<LoginRequest> Create(const IscsiConnectionState& Connection) {
    LoginRequest New;
    New.mBytes = TRY(Vector<UINT8>::OfSize(kRequestSize));
    const IscsiSessionState& Session = Connection.Session;
    LoginRequestHeader& Header = New.Header();
    Header.Opcode = static_cast<UINT8>(IscsiOpcode::LoginRequest) | kImmediateBit;
    Header.Flags = StageFlags(Connection.CurrentStage, Connection.NextStage);
    PlatMemCopy(Header.Isid, Session.Isid, sizeof(Header.Isid));
    Header.Tsih = Session.Tsih;
    Header.InitiatorTaskTag = Session.InitiatorTaskTag;
    Header.Cid = Connection.Cid;
    Header.CmdSN = Session.CmdSN;
    Header.ExpStatSN = Connection.ExpStatSN;
    return New;
  }

  EFI_STATUS AppendKeyValue(AsciiView Key, AsciiView Value) {
    const UINTN Entry = Key.size() + Value.size() + 2;
    if (Entry > mBytes.size() - mUsed)
      return EFI_OUT_OF_RESOURCES;
    CHAR8* const Place = reinterpret_cast<CHAR8*>(mBytes.data() + mUsed);
    PlatMemCopy(Place, Key.data(), Key.size());
    Place[Key.size()] = '=';
    PlatMemCopy(Place + Key.size() + 1, Value.data(), Value.size());
    Place[Entry - 1] = '\0';
    mUsed += Entry;
    Header().DataSegmentLength = static_cast<UINT32>(mUsed - kIscsiHeaderSize);
    return EFI_SUCCESS;
  }

  void SetTransit() { Header().Flags |= kLoginTransit; }
  bool Transit() { return (Header().Flags & kLoginTransit) != 0; }

  // The header and the keys, padded with the zeros that the buffer began with.
  ConstByteSpan Bytes() const { return {mBytes.data(), kIscsiHeaderSize + PaddedLength(mUsed - kIscsiHeaderSize)}; }

 private:
  LoginRequestHeader& Header() { return *reinterpret_cast<LoginRequestHeader*>(mBytes.data()); }

  Vector<UINT8> mBytes;
  UINTN mUsed = kIscsiHeaderSize;
};

class LoginPhase {
 public:
  LoginPhase(IscsiConnectionState& Connection, const ChapCredentials& Credentials)
      : mConnection(Connection),
        mSession(Connection.Session),
        mChap(Credentials, BoundedView(mSession.InitiatorName, std::min(mSession.InitiatorNameLength, kIscsiNameSize)),
              FieldView(mSession.Config.Settings.TargetName)) {}

  EFI_STATUS Run();

 private:
  EFI_STATUS ComposeRequest(LoginRequest& Request);
  EFI_STATUS TakeResponse(const ReceivedPdu& Response);
  EFI_STATUS CheckResponseHeader(const LoginResponseHeader& Header);
  EFI_STATUS TakeSequenceNumbers(const LoginResponseHeader& Header);
  EFI_STATUS CheckKeys();
  EFI_STATUS AdoptOperationalKeys(LoginKeyList& Keys);
  EFI_STATUS Redirect(const ReceivedPdu& Response);

  IscsiConnectionState& mConnection;
  IscsiSessionState& mSession;
  ChapExchange mChap;
  // The data segments of the responses of one negotiation step.
  Vector<UINT8> mRspQue;
};

EFI_STATUS LoginPhase::Run() {
  for (UINTN Round = 0; mConnection.CurrentStage != kFullFeaturePhase; ++Round) {
    if (Round == kMostRounds)
      return EFI_PROTOCOL_ERROR;
    LoginRequest Request = TRY(LoginRequest::Create(mConnection));
    if (!mConnection.PartialResponse)
      TRY(ComposeRequest(Request));
    mConnection.TransitSent = Request.Transit();
    const ConstByteSpan Bytes = Request.Bytes();
    TRY(mConnection.Channel.SendOnTcpConnection({&Bytes, 1}, &mConnection.Timeout));
    ReceivedPdu Response;
    TRY(ReadIscsiPdu(mConnection, Response, {}, &mConnection.Timeout));
    TRY(TakeResponse(Response));
  }
  return EFI_SUCCESS;
}

EFI_STATUS LoginPhase::ComposeRequest(LoginRequest& Request) {
  switch (mConnection.CurrentStage) {
    case kSecurityStage: {
      bool Transit = false;
      if (EFI_ERROR(mChap.ComposeChapKeys(
              [&](AsciiView Key, AsciiView Value) { return Request.AppendKeyValue(Key, Value); }, Transit)))
        return EFI_DEVICE_ERROR;
      if (Transit)
        Request.SetTransit();
      return EFI_SUCCESS;
    }
    case kOperationalStage: {
      CHAR8 Numbers[10][12];
      UINTN Next = 0;
      const auto Number = [&](UINT32 Value) { return PlatAsciiFormatToBuffer(Numbers[Next++], "%d", Value); };
      const LoginKeyPair Keys[] = {
          {"HeaderDigest", "None"},
          {"DataDigest", "None"},
          {"ErrorRecoveryLevel", Number(mSession.ErrorRecoveryLevel)},
          {"InitialR2T", Boolean(mSession.InitialR2T)},
          {"ImmediateData", Boolean(mSession.ImmediateData)},
          {"MaxRecvDataSegmentLength", Number(kOurMaxRecvDataSegmentLength)},
          {"MaxBurstLength", Number(mSession.MaxBurstLength)},
          {"FirstBurstLength", Number(mSession.FirstBurstLength)},
          {"MaxConnections", Number(mSession.MaxConnections)},
          {"DataPDUInOrder", Boolean(mSession.DataPDUInOrder)},
          {"DataSequenceInOrder", Boolean(mSession.DataSequenceInOrder)},
          {"DefaultTime2Wait", Number(mSession.DefaultTime2Wait)},
          {"DefaultTime2Retain", Number(mSession.DefaultTime2Retain)},
          {"MaxOutstandingR2T", Number(mSession.MaxOutstandingR2T)},
      };
      for (const auto& [Key, Value] : Keys)
        if (EFI_ERROR(Request.AppendKeyValue(Key, Value)))
          return EFI_DEVICE_ERROR;
      Request.SetTransit();
      return EFI_SUCCESS;
    }
    default: return EFI_DEVICE_ERROR;
  }
}

EFI_STATUS LoginPhase::TakeResponse(const ReceivedPdu& Response) {
  if (Response.Header.Code() != IscsiOpcode::LoginResponse)
    return EFI_PROTOCOL_ERROR;
  const auto& Header = Response.As<LoginResponseHeader>();
  if (Header.StatusClass != kStatusClassSuccess)
    return Header.StatusClass == kStatusClassRedirection && !Response.Data.empty() ? Redirect(Response)
                                                                                   : EFI_PROTOCOL_ERROR;
  TRY(CheckResponseHeader(Header));
  TRY(TakeSequenceNumbers(Header));

  if (Response.Data.size() > kMostStepText - mRspQue.size())
    return EFI_PROTOCOL_ERROR;
  TRY(mRspQue.AppendAll(Response.Data));
  mConnection.PartialResponse = (Header.Flags & kLoginContinue) != 0;
  if (mConnection.PartialResponse)
    return EFI_SUCCESS;  // An empty request asks for the rest.

  const EFI_STATUS Checked = CheckKeys();
  mRspQue.Clear();
  TRY(Checked);
  if ((Header.Flags & kLoginTransit) == 0)
    return EFI_SUCCESS;
  mConnection.CurrentStage = mConnection.NextStage;
  if (mConnection.CurrentStage == kOperationalStage)
    mConnection.NextStage = kFullFeaturePhase;
  else
    mSession.Tsih = Header.Tsih;
  return EFI_SUCCESS;
}

EFI_STATUS LoginPhase::CheckResponseHeader(const LoginResponseHeader& Header) {
  const bool Transit = (Header.Flags & kLoginTransit) != 0;
  if (Transit && (Header.Flags & kLoginContinue) != 0)
    return EFI_PROTOCOL_ERROR;
  if (CurrentStageOf(Header.Flags) != mConnection.CurrentStage)
    return EFI_PROTOCOL_ERROR;
  // A target moves on only when we asked to, and then to the stage that we named.
  if (Transit && (!mConnection.TransitSent || NextStageOf(Header.Flags) != mConnection.NextStage))
    return EFI_PROTOCOL_ERROR;
  if (!SameBytes(Header.Isid, mSession.Isid) || Header.InitiatorTaskTag != mSession.InitiatorTaskTag)
    return EFI_PROTOCOL_ERROR;
  return EFI_SUCCESS;
}

// The first response starts the status numbers; each later one must follow.
EFI_STATUS LoginPhase::TakeSequenceNumbers(const LoginResponseHeader& Header) {
  if (mConnection.CurrentStage == kSecurityStage && mChap.CurrentStep() == ChapExchange::kInitial) {
    if (mSession.State == SessionState::Free && Header.ExpCmdSN != mSession.CmdSN)
      return EFI_PROTOCOL_ERROR;
    mConnection.ExpStatSN = Header.StatSN + 1;
    mSession.MaxCmdSN = Header.MaxCmdSN;
    mSession.ExpCmdSN = Header.ExpCmdSN;
    return EFI_SUCCESS;
  }
  TRY(VerifyStatusSequence(mConnection.ExpStatSN, Header.StatSN));
  AdvanceCommandWindow(mSession, Header.MaxCmdSN, Header.ExpCmdSN);
  return EFI_SUCCESS;
}

EFI_STATUS LoginPhase::CheckKeys() {
  const AsciiView Text(reinterpret_cast<const CHAR8*>(mRspQue.data()), mRspQue.size());
  LoginKeyList Keys = TRY(LoginKeyList::SplitTextSegment(Text));
  switch (mConnection.CurrentStage) {
    case kSecurityStage: {
      const bool First = mChap.CurrentStep() == ChapExchange::kInitial;
      UINT16 Tag = 0;
      TRY(mChap.CheckAnswer([&](AsciiView Key) { return Keys.TakeKeyValue(Key); }, Tag));
      if (First)
        mSession.TargetPortalGroupTag = Tag;
      return EFI_SUCCESS;
    }
    case kOperationalStage: return AdoptOperationalKeys(Keys);
    default: return EFI_PROTOCOL_ERROR;
  }
}

// Digests are never offered, so "None" is the only answer.
EFI_STATUS AdoptDigest(std::optional<AsciiView> Answer, UINT32& Digest) {
  if (Answer != "None")
    return EFI_PROTOCOL_ERROR;
  Digest = 0;
  return EFI_SUCCESS;
}

Result<UINT32> RequiredNumber(std::optional<AsciiView> Answer, UINT32 Least = 0, UINT32 Most = MAX_UINT32) {
  const std::optional<UINT32> Value = Answer ? ParseKeyNumber(*Answer, Most) : std::nullopt;
  if (!Value || *Value < Least)
    return Failure(EFI_PROTOCOL_ERROR);
  return *Value;
}

// A key that either side can turn on: only when ours is off must the target answer it.
EFI_STATUS AdoptEither(std::optional<AsciiView> Answer, BOOLEAN& Value) {
  if (!Answer)
    return Value ? EFI_SUCCESS : EFI_PROTOCOL_ERROR;
  Value = Value || *Answer == "Yes";
  return EFI_SUCCESS;
}

enum class Pick : UINT8 { Smaller, Larger };

// 0 stands for itself; otherwise the rule picks between ours and theirs.
EFI_STATUS AdoptTime(std::optional<AsciiView> Answer, UINT32& Value, Pick Rule) {
  const UINT32 Given = TRY(RequiredNumber(Answer, 0, kMostTime2Wait));
  Value = Given == 0 ? 0 : Rule == Pick::Larger ? std::max(Value, Given) : std::min(Value, Given);
  return EFI_SUCCESS;
}

EFI_STATUS LoginPhase::AdoptOperationalKeys(LoginKeyList& Keys) {
  IscsiSessionState& Session = mSession;
  TRY(AdoptDigest(Keys.TakeKeyValue("HeaderDigest"), mConnection.HeaderDigest));
  TRY(AdoptDigest(Keys.TakeKeyValue("DataDigest"), mConnection.DataDigest));
  Session.ErrorRecoveryLevel =
      std::min<UINT32>(Session.ErrorRecoveryLevel, TRY(RequiredNumber(Keys.TakeKeyValue("ErrorRecoveryLevel"), 0, 2)));
  TRY(AdoptEither(Keys.TakeKeyValue("InitialR2T"), Session.InitialR2T));
  const std::optional<AsciiView> Immediate = Keys.TakeKeyValue("ImmediateData");
  if (!Immediate)
    return EFI_PROTOCOL_ERROR;
  Session.ImmediateData = Session.ImmediateData && *Immediate == "Yes";
  // A target that takes fewer than 512 bytes at a time would have Data-Out sequences that never end.
  if (const std::optional<AsciiView> Length = Keys.TakeKeyValue("MaxRecvDataSegmentLength"))
    mConnection.TargetMaxRecvDataSegmentLength =
        TRY(RequiredNumber(Length, kLeastRecvDataSegmentLength, kMostRecvDataSegmentLength));
  Session.MaxBurstLength = std::min(Session.MaxBurstLength, TRY(RequiredNumber(Keys.TakeKeyValue("MaxBurstLength"))));
  const bool FirstBurstMatters = !Session.InitialR2T || Session.ImmediateData;
  if (FirstBurstMatters)
    Session.FirstBurstLength =
        std::min(Session.FirstBurstLength, TRY(RequiredNumber(Keys.TakeKeyValue("FirstBurstLength"))));
  Session.MaxConnections =
      std::min(Session.MaxConnections, TRY(RequiredNumber(Keys.TakeKeyValue("MaxConnections"), 1, MAX_UINT16)));
  TRY(AdoptEither(Keys.TakeKeyValue("DataPDUInOrder"), Session.DataPDUInOrder));
  TRY(AdoptEither(Keys.TakeKeyValue("DataSequenceInOrder"), Session.DataSequenceInOrder));
  TRY(AdoptTime(Keys.TakeKeyValue("DefaultTime2Wait"), Session.DefaultTime2Wait, Pick::Larger));
  TRY(AdoptTime(Keys.TakeKeyValue("DefaultTime2Retain"), Session.DefaultTime2Retain, Pick::Smaller));
  Session.MaxOutstandingR2T = static_cast<UINT16>(std::min<UINT32>(
      Session.MaxOutstandingR2T, TRY(RequiredNumber(Keys.TakeKeyValue("MaxOutstandingR2T"), 1, MAX_UINT16))));

  // What the target may say besides, or answer without need.
  for (const AsciiView Key :
       {"SessionType", "TargetAlias", "TargetPortalGroupTag", "InitialR2T", "DataPDUInOrder", "DataSequenceInOrder"})
    Keys.TakeKeyValue(Key);
  if (!FirstBurstMatters)
    Keys.TakeKeyValue("FirstBurstLength");
  return Keys.empty() ? EFI_SUCCESS : EFI_PROTOCOL_ERROR;
}

// "address[:port][,tag]" with a dotted IPv4 address; a name, or a tag with no port before it, is of no use here.
std::optional<EFI_TCP4_ACCESS_POINT> ParseTargetAddress(AsciiView Value) {
  if (Value.empty() || !IsDigit(Value[0]))
    return std::nullopt;
  const UINTN Colon = Value.find(':');
  const UINTN Comma = Value.find(',');
  if (Comma < Colon)
    return std::nullopt;
  EFI_TCP4_ACCESS_POINT Point{.RemotePort = kIscsiDefaultTargetPort};
  if (Colon != AsciiView::npos) {
    const auto Port = ParseKeyNumber(Value.substr(Colon + 1, Comma - std::min(Comma, Colon + 1)), MAX_UINT16);
    if (!Port || *Port == 0)
      return std::nullopt;
    Point.RemotePort = static_cast<UINT16>(*Port);
  }
  const AsciiView Address = Value.substr(0, Colon);
  CHAR16 Wide[16];
  if (Address.size() >= std::size(Wide))
    return std::nullopt;
  std::ranges::copy(Address, Wide);
  const auto Parsed = ParseWholeIpv4String(TextView(Wide, Address.size()));
  if (!Parsed)
    return std::nullopt;
  Point.RemoteAddress = *Parsed;
  return Point;
}

// The session goes where the first usable "TargetAddress" points; the stored settings stay as they are.
EFI_STATUS LoginPhase::Redirect(const ReceivedPdu& Response) {
  const AsciiView Text(reinterpret_cast<const CHAR8*>(Response.Data.data()), Response.Data.size());
  LoginKeyList Keys = TRY(LoginKeyList::SplitTextSegment(Text));
  while (const std::optional<AsciiView> Value = Keys.TakeKeyValue("TargetAddress")) {
    if (const auto Point = ParseTargetAddress(*Value)) {
      mSession.Config.Settings.TargetAddress = Point->RemoteAddress;
      mSession.Config.Settings.TargetPort = Point->RemotePort;
      return EFI_MEDIA_CHANGED;
    }
  }
  return EFI_NOT_FOUND;
}

std::optional<ChapCredentials> CredentialsOf(const IscsiChapSettings& Settings) {
  if (Settings.CHAPType > static_cast<UINT8>(ChapType::Mutual))
    return std::nullopt;
  return ChapCredentials{static_cast<ChapType>(Settings.CHAPType), FieldView(Settings.CHAPName),
                         FieldView(Settings.CHAPSecret), FieldView(Settings.ReverseCHAPName),
                         FieldView(Settings.ReverseCHAPSecret)};
}

}  // namespace

EFI_STATUS NegotiateConnectionLogin(IscsiConnectionState& Connection) {
  const std::optional<ChapCredentials> Credentials = CredentialsOf(Connection.Session.AuthConfig);
  if (!Credentials)
    return EFI_DEVICE_ERROR;
  Connection.Phase = ConnectionPhase::InLogin;
  TRY(Connection.Timeout.SetTimer(TimerRelative, kLoginTime));
  const EFI_STATUS Status = LoginPhase(Connection, *Credentials).Run();
  Connection.Timeout.SetTimer(TimerCancel, 0);
  return Status;
}
