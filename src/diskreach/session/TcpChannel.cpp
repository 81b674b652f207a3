// The TCP connection under an iSCSI connection: configured once, then bytes in and out, and an abort at the end.
#include "diskreach/session/Connection.h"
#include "lib/base/Vector.h"
#include "lib/net/Address.h"

namespace {

constexpr UINT8 kTypeOfService = 8;
constexpr UINT8 kTimeToLive = 255;
constexpr UINT32 kBufferSize = 0x200000;
constexpr UINT32 kDataRetries = 6;
constexpr UINT32 kKeepAliveProbes = 4;

constexpr EFI_TCP4_OPTION kOption{.ReceiveBufferSize = kBufferSize,
                                  .SendBufferSize = kBufferSize,
                                  .DataRetries = kDataRetries,
                                  .KeepAliveProbes = kKeepAliveProbes,
                                  .EnableNagle = FALSE,
                                  .EnableTimeStamp = FALSE,
                                  .EnableWindowScaling = TRUE,
                                  .EnableSelectiveAck = FALSE,
                                  .EnablePathMtuDiscovery = FALSE};

// A header, the additional header segments, the data and their padding.
constexpr UINTN kMostPieces = 4;

struct TransmitRecord {
  EFI_TCP4_TRANSMIT_DATA Data;
  EFI_TCP4_FRAGMENT_DATA More[kMostPieces - 1];
};
static_assert(__builtin_offsetof(TransmitRecord, More) ==
              __builtin_offsetof(EFI_TCP4_TRANSMIT_DATA, FragmentTable) + sizeof(EFI_TCP4_FRAGMENT_DATA));

}  // namespace

IscsiTcpChannel::~IscsiTcpChannel() {
  if (mTcp)
    mTcp->Configure(mTcp.Get(), nullptr);
}

EFI_STATUS IscsiTcpChannel::Open(EFI_HANDLE Image, EFI_HANDLE Controller, const IscsiPortSettings& Settings) {
  mTcp = TRY(ChildProtocol<EFI_TCP4_PROTOCOL>::Create(Controller, Image));
  EFI_TCP4_OPTION Option = kOption;
  const EFI_TCP4_CONFIG_DATA Config{.TypeOfService = kTypeOfService,
                                    .TimeToLive = kTimeToLive,
                                    .AccessPoint = {.UseDefaultAddress = FALSE,
                                                    .StationAddress = Settings.InitiatorAddress,
                                                    .SubnetMask = Settings.SubnetMask,
                                                    .StationPort = 0,
                                                    .RemoteAddress = Settings.TargetAddress,
                                                    .RemotePort = Settings.TargetPort,
                                                    .ActiveFlag = TRUE},
                                    .ControlOption = &Option};
  TRY(mTcp->Configure(mTcp.Get(), &Config));
  if (ToHostOrder(Settings.Gateway) != 0) {
    const EFI_IPv4_ADDRESS Anywhere{};
    TRY(mTcp->Routes(mTcp.Get(), FALSE, &Anywhere, &Anywhere, &Settings.Gateway));
  }
  TRY(mConnect.CreateEvent());
  TRY(mTransmit.CreateEvent());
  TRY(mReceive.CreateEvent());
  return mClose.CreateEvent();
}

EFI_STATUS IscsiTcpChannel::Connect(const Event& Timeout) {
  mConnect.Done = false;
  TRY(mTcp->Connect(mTcp.Get(), &mConnect));
  return AwaitToken(mTcp.Get(), mConnect, &Timeout);
}

EFI_STATUS IscsiTcpChannel::SendOnTcpConnection(std::span<const ConstByteSpan> Pieces, const Event* Timeout) {
  TransmitRecord Record{.Data = {.Push = TRUE, .Urgent = FALSE}};
  EFI_TCP4_FRAGMENT_DATA* const Fragments = Record.Data.FragmentTable;
  for (const ConstByteSpan Piece : Pieces) {
    if (Piece.empty())
      continue;
    if (Record.Data.FragmentCount == kMostPieces || Piece.size() > MAX_UINT32 - Record.Data.DataLength)
      return EFI_INVALID_PARAMETER;
    Fragments[Record.Data.FragmentCount++] = {static_cast<UINT32>(Piece.size()), const_cast<UINT8*>(Piece.data())};
    Record.Data.DataLength += Piece.size();
  }
  if (Record.Data.DataLength == 0)
    return EFI_SUCCESS;
  mTransmit.Packet.TxData = &Record.Data;
  mTransmit.Done = false;
  TRY(mTcp->Transmit(mTcp.Get(), &mTransmit));
  return AwaitToken(mTcp.Get(), mTransmit, Timeout);
}

EFI_STATUS IscsiTcpChannel::ReceiveOnTcpConnection(ByteSpan Into, const Event* Timeout) {
  while (!Into.empty()) {
    const UINT32 Length = static_cast<UINT32>(std::min<UINTN>(Into.size(), MAX_UINT32));
    EFI_TCP4_RECEIVE_DATA Data{.DataLength = Length, .FragmentCount = 1, .FragmentTable = {{Length, Into.data()}}};
    mReceive.Packet.RxData = &Data;
    mReceive.Done = false;
    TRY(mTcp->Receive(mTcp.Get(), &mReceive));
    TRY(AwaitToken(mTcp.Get(), mReceive, Timeout));
    // A TCP driver that claims more than it was given room for is not believed.
    if (Data.DataLength == 0 || Data.DataLength > Length)
      return EFI_DEVICE_ERROR;
    Into = Into.subspan(Data.DataLength);
  }
  return EFI_SUCCESS;
}

void IscsiTcpChannel::ShutTcpConnection() {
  if (!mTcp || !mClose.Signal)
    return;
  mClose.AbortOnClose = TRUE;
  mClose.Done = false;
  if (!EFI_ERROR(mTcp->Close(mTcp.Get(), &mClose)))
    AwaitToken(mTcp.Get(), mClose, nullptr);
}
