// SCSI commands over a logged-in session (RFC 3720 10.2 to 10.8): the command PDU with its immediate data, the
// unsolicited and solicited Data-Out, and the Data-In, R2T, NOP-In and SCSI Response PDUs that answer it.
#include "diskreach/session/Exchange.h"
#include "lib/base/Reader.h"

namespace {

// Zero bytes to pad a data segment with, and room to read a padding into.
constexpr UINT8 kZeros[kIscsiPadding] = {};

// The bidirectional expected-read-length segment, then an extended CDB of at most 255 - 16 bytes with its header.
constexpr UINTN kMostAhsSize = sizeof(ExpectedReadLengthAhs) + 4 + 240;

ConstByteSpan Padding(UINT32 Length) { return {kZeros, PaddedLength(Length) - Length}; }

bool HoldsData(IscsiOpcode Code) {
  switch (Code) {
    case IscsiOpcode::NopIn:
    case IscsiOpcode::ScsiResponse:
    case IscsiOpcode::LoginResponse:
    case IscsiOpcode::TextResponse:
    case IscsiOpcode::AsyncMessage:
    case IscsiOpcode::Reject: return true;
    default: return Code >= IscsiOpcode::FirstVendor && Code <= IscsiOpcode::LastVendor;
  }
}

// One command in flight, linked in the session's list while it runs.
struct IscsiTaskRecord : Pinned {
  IscsiTaskRecord(IscsiSessionState& Session, IscsiConnectionState& Over)
      : InitiatorTaskTag(Session.InitiatorTaskTag), CmdSN(Session.CmdSN), Connection(Over) {
    PlatListInsertTail(Session.Tasks, Link);
  }
  ~IscsiTaskRecord() { PlatListRemove(Link); }

  LIST_ENTRY Link{};
  bool StatusArrived = false;
  UINT32 ExpDataSN = 0;  // Counts the Data-In PDUs and R2Ts.
  const UINT32 InitiatorTaskTag;
  const UINT32 CmdSN;
  UINT32 TargetTransferTag = kReservedTag;
  IscsiConnectionState& Connection;
};

// One request on its way: what it reads into and writes from, as this command's direction allows.
class ScsiCommand {
 public:
  ScsiCommand(IscsiSessionState& Session, IscsiConnectionState& Connection, UINT64 Lun,
              EFI_EXT_SCSI_PASS_THRU_SCSI_REQUEST_PACKET& Request)
      : mSession(Session), mConnection(Connection), mRequest(Request), mTask(Session, Connection) {
    PlatMemCopy(mLun, &Lun, sizeof(mLun));
    const UINT8 Direction = Request.DataDirection;
    if (Direction != EFI_EXT_SCSI_DATA_DIRECTION_WRITE)
      mIn = {static_cast<UINT8*>(Request.InDataBuffer), Request.InTransferLength};
    if (Direction != EFI_EXT_SCSI_DATA_DIRECTION_READ)
      mOut = {static_cast<const UINT8*>(Request.OutDataBuffer), Request.OutTransferLength};
    // A time-out applies to each PDU; the request's is doubled for the way there and back.
    mTimeout = Request.Timeout > MAX_UINT64 / 2 ? MAX_UINT64 : 2 * Request.Timeout;
  }

  EFI_STATUS Run();

 private:
  EFI_STATUS SendCommand();
  EFI_STATUS AnswerReadyToTransfer(UINT32 Offset, UINT32 Length);
  EFI_STATUS Dispatch(const ReceivedPdu& Pdu);
  EFI_STATUS TakeNopIn(const NopInHeader& Header);
  EFI_STATUS TakeResponse(const ScsiResponseHeader& Header, const Vector<UINT8>& Data);
  EFI_STATUS TakeDataIn(const DataInHeader& Header);
  EFI_STATUS TakeReadyToTransfer(const ReadyToTransferHeader& Header);
  const Event* ArmTimeout();

  UINT32& ReadLength() { return mRequest.InTransferLength; }
  // The transfer that the residual count of a response speaks of.
  UINT32& TransferLength() {
    return mRequest.DataDirection == EFI_EXT_SCSI_DATA_DIRECTION_READ ? mRequest.InTransferLength
                                                                      : mRequest.OutTransferLength;
  }

  IscsiSessionState& mSession;
  IscsiConnectionState& mConnection;
  EFI_EXT_SCSI_PASS_THRU_SCSI_REQUEST_PACKET& mRequest;
  IscsiTaskRecord mTask;
  UINT8 mLun[8];
  ByteSpan mIn;
  ConstByteSpan mOut;
  UINT64 mTimeout = 0;
};

// A residual that overflows tells the real length, and the caller's buffer was too small for it. One that
// underflows cannot be larger than what was asked for.
EFI_STATUS ApplyResidual(UINT32& Length, bool Overflow, bool Underflow, UINT32 Count) {
  if (Overflow) {
    if (Count > MAX_UINT32 - Length)
      return EFI_PROTOCOL_ERROR;
    Length += Count;
    return EFI_BAD_BUFFER_SIZE;
  }
  if (Underflow) {
    if (Count > Length)
      return EFI_PROTOCOL_ERROR;
    Length -= Count;
  }
  return EFI_SUCCESS;
}

const Event* ScsiCommand::ArmTimeout() {
  if (mTimeout == 0)
    return nullptr;
  mConnection.Timeout.SetTimer(TimerRelative, mTimeout);
  return &mConnection.Timeout;
}

EFI_STATUS ScsiCommand::Run() {
  TRY(SendCommand());
  while (!mTask.StatusArrived) {
    ReceivedPdu Pdu;
    TRY(ReadIscsiPdu(mConnection, Pdu, mIn, ArmTimeout()));
    TRY(Dispatch(Pdu));
  }
  return EFI_SUCCESS;
}

EFI_STATUS ScsiCommand::SendCommand() {
  const UINT8 CdbLength = mRequest.CdbLength;
  const auto* const Cdb = static_cast<const UINT8*>(mRequest.Cdb);
  ScsiCommandHeader Header{.Opcode = static_cast<UINT8>(IscsiOpcode::ScsiCommand), .Flags = kSimpleTask};
  if (mRequest.DataDirection != EFI_EXT_SCSI_DATA_DIRECTION_WRITE)
    Header.Flags |= kCommandRead;
  if (mRequest.DataDirection != EFI_EXT_SCSI_DATA_DIRECTION_READ)
    Header.Flags |= kCommandWrite;
  PlatMemCopy(Header.Lun, mLun, sizeof(mLun));
  Header.InitiatorTaskTag = mTask.InitiatorTaskTag;
  Header.ExpectedDataTransferLength =
      static_cast<UINT32>(mRequest.DataDirection == EFI_EXT_SCSI_DATA_DIRECTION_READ ? mIn.size() : mOut.size());
  Header.CmdSN = mTask.CmdSN;
  Header.ExpStatSN = mConnection.ExpStatSN;
  PlatMemCopy(Header.Cdb, Cdb, std::min<UINTN>(CdbLength, kShortCdbSize));

  UINT8 Ahs[kMostAhsSize]{};
  UINTN AhsSize = 0;
  if (mRequest.DataDirection == EFI_EXT_SCSI_DATA_DIRECTION_BIDIRECTIONAL) {
    const ExpectedReadLengthAhs ReadLength{
        .AhsLength = 5, .AhsType = kExpectedReadLengthAhs, .ReadLength = static_cast<UINT32>(mIn.size())};
    PlatMemCopy(Ahs, &ReadLength, sizeof(ReadLength));
    AhsSize = sizeof(ReadLength);
  }
  if (CdbLength > kShortCdbSize) {
    const UINT16 AhsLength = CdbLength - kShortCdbSize + 1;  // The reserved byte counts.
    const BigEndian<UINT16> Length = AhsLength;
    PlatMemCopy(Ahs + AhsSize, &Length, sizeof(Length));
    Ahs[AhsSize + 2] = kExtendedCdbAhs;
    PlatMemCopy(Ahs + AhsSize + 4, Cdb + kShortCdbSize, CdbLength - kShortCdbSize);
    AhsSize += PaddedLength(3 + AhsLength);
  }
  Header.TotalAhsLength = static_cast<UINT8>(AhsSize / kIscsiPadding);

  UINT32 Immediate = 0;
  if (mSession.ImmediateData && !mOut.empty())
    Immediate = std::min(
        {static_cast<UINT32>(mOut.size()), mConnection.TargetMaxRecvDataSegmentLength, mSession.FirstBurstLength});
  Header.DataSegmentLength = Immediate;
  if (mSession.InitialR2T || Immediate == mSession.FirstBurstLength || Immediate == mOut.size())
    Header.Flags |= kFinalBit;

  const ConstByteSpan Pieces[] = {BytesOf(Header), {Ahs, AhsSize}, mOut.first(Immediate), Padding(Immediate)};
  TRY(mConnection.Channel.SendOnTcpConnection(Pieces, ArmTimeout()));

  // Unsolicited data follow up to the first burst, unless the target wants to ask for all of it.
  if (mSession.InitialR2T || Immediate >= mSession.FirstBurstLength || Immediate >= mOut.size())
    return EFI_SUCCESS;
  const UINT32 Unsolicited = std::min(static_cast<UINT32>(mOut.size()), mSession.FirstBurstLength) - Immediate;
  mTask.TargetTransferTag = kReservedTag;
  return AnswerReadyToTransfer(Immediate, Unsolicited);
}

// One Data-Out sequence, in PDUs of at most what the target takes at a time.
EFI_STATUS ScsiCommand::AnswerReadyToTransfer(UINT32 Offset, UINT32 Length) {
  const UINT32 Most = mConnection.TargetMaxRecvDataSegmentLength;
  for (UINT32 DataSN = 0; Length != 0; ++DataSN) {
    const UINT32 Piece = std::min(Length, Most);
    DataOutHeader Header{.Opcode = static_cast<UINT8>(IscsiOpcode::DataOut)};
    Header.Flags = Piece == Length ? kFinalBit : 0;
    Header.DataSegmentLength = Piece;
    if (mTask.TargetTransferTag != kReservedTag)
      PlatMemCopy(Header.Lun, mLun, sizeof(mLun));
    Header.InitiatorTaskTag = mTask.InitiatorTaskTag;
    Header.TargetTransferTag = mTask.TargetTransferTag;
    Header.ExpStatSN = mConnection.ExpStatSN;
    Header.DataSN = DataSN;
    Header.BufferOffset = Offset;
    const ConstByteSpan Pieces[] = {BytesOf(Header), mOut.subspan(Offset, Piece), Padding(Piece)};
    TRY(mConnection.Channel.SendOnTcpConnection(Pieces, ArmTimeout()));
    Offset += Piece;
    Length -= Piece;
  }
  return EFI_SUCCESS;
}

EFI_STATUS ScsiCommand::Dispatch(const ReceivedPdu& Pdu) {
  switch (Pdu.Header.Code()) {
    case IscsiOpcode::NopIn: return TakeNopIn(Pdu.As<NopInHeader>());
    case IscsiOpcode::ScsiResponse: return TakeResponse(Pdu.As<ScsiResponseHeader>(), Pdu.Data);
    case IscsiOpcode::DataIn: return TakeDataIn(Pdu.As<DataInHeader>());
    case IscsiOpcode::ReadyToTransfer: return TakeReadyToTransfer(Pdu.As<ReadyToTransferHeader>());
    default:
      if (Pdu.Header.Code() >= IscsiOpcode::FirstVendor && Pdu.Header.Code() <= IscsiOpcode::LastVendor)
        return EFI_SUCCESS;
      return EFI_PROTOCOL_ERROR;  // A Reject or an asynchronous message among them.
  }
}

// We send no NOP-Out, so a NOP-In is either an answer that carries a status number or a ping that does not.
EFI_STATUS ScsiCommand::TakeNopIn(const NopInHeader& Header) {
  if (Header.InitiatorTaskTag != kReservedTag)
    TRY(VerifyStatusSequence(mConnection.ExpStatSN, Header.StatSN));
  else if (Header.StatSN != mConnection.ExpStatSN)
    return EFI_PROTOCOL_ERROR;
  AdvanceCommandWindow(mSession, Header.MaxCmdSN, Header.ExpCmdSN);
  return EFI_SUCCESS;
}

EFI_STATUS ScsiCommand::TakeResponse(const ScsiResponseHeader& Header, const Vector<UINT8>& Data) {
  if (Header.InitiatorTaskTag != mTask.InitiatorTaskTag)
    return EFI_PROTOCOL_ERROR;
  TRY(VerifyStatusSequence(mConnection.ExpStatSN, Header.StatSN));
  AdvanceCommandWindow(mSession, Header.MaxCmdSN, Header.ExpCmdSN);
  mTask.StatusArrived = true;
  mRequest.HostAdapterStatus = Header.Response;
  if (Header.Response != 0)
    return EFI_SUCCESS;
  mRequest.TargetStatus = Header.Status;

  const UINT8 Flags = Header.Flags;
  if ((Flags & kReadResidualOverflow && Flags & kReadResidualUnderflow) ||
      (Flags & kResidualOverflow && Flags & kResidualUnderflow))
    return EFI_PROTOCOL_ERROR;
  const EFI_STATUS Read = ApplyResidual(ReadLength(), Flags & kReadResidualOverflow, Flags & kReadResidualUnderflow,
                                        Header.ReadResidualCount);
  if (Read == EFI_PROTOCOL_ERROR)
    return Read;
  const EFI_STATUS Transfer =
      ApplyResidual(TransferLength(), Flags & kResidualOverflow, Flags & kResidualUnderflow, Header.ResidualCount);
  if (Transfer == EFI_PROTOCOL_ERROR)
    return Transfer;

  // The sense data: their length, then as many bytes as came, and as the caller has room for.
  UINT8 SenseLength = 0;
  if (Data.size() >= sizeof(UINT16) && mRequest.SenseData != nullptr) {
    const UINTN Announced = BigEndian<UINT16>(ReadAt<BigEndian<UINT16>>({Data.data(), Data.size()}).value_or(0));
    SenseLength =
        static_cast<UINT8>(std::min<UINTN>({Announced, Data.size() - sizeof(UINT16), mRequest.SenseDataLength}));
    PlatMemCopy(mRequest.SenseData, Data.data() + sizeof(UINT16), SenseLength);
  }
  mRequest.SenseDataLength = SenseLength;
  return EFI_ERROR(Read) ? Read : Transfer;
}

EFI_STATUS ScsiCommand::TakeDataIn(const DataInHeader& Header) {
  TRY(VerifyStatusSequence(mTask.ExpDataSN, Header.DataSN));
  if (Header.InitiatorTaskTag != mTask.InitiatorTaskTag)
    return EFI_PROTOCOL_ERROR;
  AdvanceCommandWindow(mSession, Header.MaxCmdSN, Header.ExpCmdSN);
  if ((Header.Flags & kDataInStatus) == 0)
    return EFI_SUCCESS;
  if ((Header.Flags & kFinalBit) == 0 || (Header.Flags & kResidualOverflow && Header.Flags & kResidualUnderflow))
    return EFI_PROTOCOL_ERROR;
  mTask.StatusArrived = true;
  TRY(VerifyStatusSequence(mConnection.ExpStatSN, Header.StatSN));
  mRequest.HostAdapterStatus = EFI_EXT_SCSI_STATUS_HOST_ADAPTER_OK;
  mRequest.TargetStatus = Header.Status;
  mRequest.SenseDataLength = 0;
  return ApplyResidual(ReadLength(), Header.Flags & kResidualOverflow, Header.Flags & kResidualUnderflow,
                       Header.ResidualCount);
}

EFI_STATUS ScsiCommand::TakeReadyToTransfer(const ReadyToTransferHeader& Header) {
  if (Header.InitiatorTaskTag != mTask.InitiatorTaskTag || Header.StatSN != mConnection.ExpStatSN)
    return EFI_PROTOCOL_ERROR;
  TRY(VerifyStatusSequence(mTask.ExpDataSN, Header.R2TSN));
  const UINT64 Offset = Header.BufferOffset;
  const UINT64 Length = Header.DesiredDataTransferLength;
  // An empty request would leave the target waiting for data that never come.
  if (Length == 0 || Offset + Length > mOut.size() || Length > mSession.MaxBurstLength)
    return EFI_PROTOCOL_ERROR;
  mTask.TargetTransferTag = Header.TargetTransferTag;
  return AnswerReadyToTransfer(static_cast<UINT32>(Offset), static_cast<UINT32>(Length));
}

bool IsUsable(const EFI_EXT_SCSI_PASS_THRU_SCSI_REQUEST_PACKET& Request) {
  const UINT8 Direction = Request.DataDirection;
  if (Direction > EFI_EXT_SCSI_DATA_DIRECTION_BIDIRECTIONAL || Request.Cdb == nullptr || Request.CdbLength == 0)
    return false;
  const bool Reads = Direction != EFI_EXT_SCSI_DATA_DIRECTION_WRITE;
  const bool Writes = Direction != EFI_EXT_SCSI_DATA_DIRECTION_READ;
  return !(Reads && Request.InTransferLength != 0 && Request.InDataBuffer == nullptr) &&
         !(Writes && Request.OutTransferLength != 0 && Request.OutDataBuffer == nullptr);
}

}  // namespace

EFI_STATUS ReadIscsiPdu(IscsiConnectionState& Connection, ReceivedPdu& Pdu, ByteSpan InBuffer, const Event* Timeout) {
  IscsiTcpChannel& Channel = Connection.Channel;
  TRY(Channel.ReceiveOnTcpConnection(BytesOf(Pdu.Header), Timeout));
  const UINT32 Length = Pdu.Header.DataSegmentLength;
  if (Length == 0)
    return EFI_SUCCESS;
  if (Length > kOurMaxRecvDataSegmentLength)
    return EFI_PROTOCOL_ERROR;
  UINT8 Scratch[kIscsiPadding];
  const ByteSpan PaddingBytes(Scratch, PaddedLength(Length) - Length);
  const IscsiOpcode Code = Pdu.Header.Code();
  if (Code == IscsiOpcode::DataIn) {
    const UINT64 Offset = Pdu.As<DataInHeader>().BufferOffset;
    if (Offset + Length > InBuffer.size())
      return EFI_PROTOCOL_ERROR;
    TRY(Channel.ReceiveOnTcpConnection(InBuffer.subspan(Offset, Length), Timeout));
    return Channel.ReceiveOnTcpConnection(PaddingBytes, Timeout);
  }
  if (!HoldsData(Code))
    return EFI_PROTOCOL_ERROR;
  TRY(Pdu.Data.Resize(Length));
  TRY(Channel.ReceiveOnTcpConnection({Pdu.Data.data(), Pdu.Data.size()}, Timeout));
  return Channel.ReceiveOnTcpConnection(PaddingBytes, Timeout);
}

EFI_STATUS RunScsiCommand(IscsiSessionState& Session, UINT64 Lun, EFI_EXT_SCSI_PASS_THRU_SCSI_REQUEST_PACKET& Request) {
  IscsiConnectionState* const Connection = Session.Conns.First();
  if (Session.State != SessionState::LoggedIn || Connection == nullptr)
    return EFI_DEVICE_ERROR;
  if (!IsUsable(Request))
    return EFI_INVALID_PARAMETER;
  if (SerialGreater(Session.CmdSN, Session.MaxCmdSN))
    return EFI_NOT_READY;

  ScsiCommand Command(Session, *Connection, Lun, Request);
  Session.CmdSN++;
  // The reserved tag is never given to a command.
  if (++Session.InitiatorTaskTag == kReservedTag)
    Session.InitiatorTaskTag = 0;
  const EFI_STATUS Status = Command.Run();
  Connection->Timeout.SetTimer(TimerCancel, 0);
  return Status;
}
