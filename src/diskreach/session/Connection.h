// One connection of a session, and the TCPv4 connection that carries it.
#pragma once

#include "diskreach/config/Settings.h"
#include "lib/base/Event.h"
#include "lib/base/Protocol.h"
#include "lib/net/Driver.h"
#include "uefi/protocol/Tcp4.h"

struct IscsiSessionState;

// A token whose event, at TPL_NOTIFY, only marks it done: the login and command paths poll for that at their own
// level.
template <class Token>
struct ChannelToken : Token, Pinned {
  ChannelToken() : Token{} {}

  EFI_STATUS CreateEvent() {
    Signal = TRY(Event::Create(EVT_NOTIFY_SIGNAL, TPL_NOTIFY, NotifyMember<&ChannelToken::MarkTokenDone>, this));
    this->CompletionToken.Event = Signal.Get();
    return EFI_SUCCESS;
  }
  void MarkTokenDone() { Done = true; }

  bool Done = false;
  Event Signal;
};

// Polls Tcp until the token is done, or until Timeout, if there is one, has fired: the request is then cancelled
// and the answer is EFI_TIMEOUT.
template <class Token>
EFI_STATUS AwaitToken(EFI_TCP4_PROTOCOL* Tcp, ChannelToken<Token>& Awaited, const Event* Timeout) {
  while (!Awaited.Done) {
    if (Timeout != nullptr && Timeout->Check()) {
      Tcp->Cancel(Tcp, &Awaited.CompletionToken);
      Awaited.Done = false;
      return EFI_TIMEOUT;
    }
    Tcp->Poll(Tcp);
  }
  Awaited.Done = false;
  return Awaited.CompletionToken.Status;
}

// The TCPv4 child under a connection, opened by the driver for the port's controller.
class IscsiTcpChannel : Pinned {
 public:
  IscsiTcpChannel() = default;
  // Resets the connection first, so that no token is left with the TCPv4 driver when its event goes.
  ~IscsiTcpChannel();

  // Creates and configures the child: an active open from the session's station address to the target.
  EFI_STATUS Open(EFI_HANDLE Image, EFI_HANDLE Controller, const IscsiPortSettings& Settings);

  // Starts the connection and waits for it until Timeout fires, which gives EFI_TIMEOUT.
  EFI_STATUS Connect(const Event& Timeout);

  // Sends the pieces, in order, as one run of bytes; empty ones are left out.
  EFI_STATUS SendOnTcpConnection(std::span<const ConstByteSpan> Pieces, const Event* Timeout = nullptr);

  // Fills Into from the connection. When Timeout fires first the pending receive is cancelled and the answer is
  // EFI_TIMEOUT; the connection stays open. The caller arms the timer.
  EFI_STATUS ReceiveOnTcpConnection(ByteSpan Into, const Event* Timeout);

  // Aborts the TCP connection.
  void ShutTcpConnection();

  EFI_HANDLE ChildHandle() const { return mTcp.Handle(); }

 private:
  ChildProtocol<EFI_TCP4_PROTOCOL> mTcp;
  // After the child, so that they are closed before it goes.
  ChannelToken<EFI_TCP4_CONNECTION_TOKEN> mConnect;
  ChannelToken<EFI_TCP4_IO_TOKEN> mTransmit;
  ChannelToken<EFI_TCP4_IO_TOKEN> mReceive;
  ChannelToken<EFI_TCP4_CLOSE_TOKEN> mClose;
};

enum class ConnectionPhase : UINT8 { Free = 0, InLogin = 2 };

// The login stages (RFC 3720 10.12.3).
inline constexpr UINT8 kSecurityStage = 0;
inline constexpr UINT8 kOperationalStage = 1;
inline constexpr UINT8 kFullFeaturePhase = 3;

// What a target may receive in one data segment until it tells otherwise.
inline constexpr UINT32 kDefaultMaxRecvDataSegmentLength = 8192;

struct IscsiConnectionState : Pinned {
  static constexpr UINT32 kSignature = SIGNATURE_32("ISCN");

  explicit IscsiConnectionState(IscsiSessionState& Owner) : Session(Owner) {}

  const UINT32 Signature = kSignature;
  LIST_ENTRY Link{};
  Event Timeout;  // A timer without notification, armed for each wait that must end.
  IscsiSessionState& Session;
  ConnectionPhase Phase = ConnectionPhase::Free;
  UINT8 CurrentStage = kSecurityStage;
  UINT8 NextStage = kOperationalStage;
  bool PartialResponse = false;  // The last login response had the C bit.
  bool TransitSent = false;      // The last login request had the T bit.
  UINT16 Cid = 0;
  UINT32 ExpStatSN = 0;
  IscsiTcpChannel Channel;
  // The pass-thru child's open of the TCP4 protocol, which ties it to the connection.
  OpenedProtocol<EFI_TCP4_PROTOCOL> PassThruOpen;
  UINT32 TargetMaxRecvDataSegmentLength = kDefaultMaxRecvDataSegmentLength;
  // Never negotiated: every PDU is sent and read without digests.
  UINT32 HeaderDigest = 0;
  UINT32 DataDigest = 0;
};
