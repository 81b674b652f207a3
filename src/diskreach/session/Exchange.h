// What the session, its login and its commands share: reading one PDU, the serial numbers, and the login itself.
#pragma once

#include "diskreach/session/Pdu.h"
#include "diskreach/session/Session.h"
#include "lib/base/Vector.h"

// The largest data segment that we take in, as the login tells the target.
inline constexpr UINT32 kOurMaxRecvDataSegmentLength = 65536;

// One PDU as read: its basic header, and the data segment without padding unless a Data-In put it in place.
struct ReceivedPdu {
  IscsiBasicHeader Header{};
  Vector<UINT8> Data;

  template <class Layout>
  const Layout& As() const {
    static_assert(sizeof(Layout) == sizeof(IscsiBasicHeader));
    return *reinterpret_cast<const Layout*>(&Header);
  }
};

// Reads one PDU. The data of a Data-In go straight into InBuffer at the PDU's offset, and must fit there. A data
// segment longer than we said we take in, or on a PDU that has none, is EFI_PROTOCOL_ERROR.
EFI_STATUS ReadIscsiPdu(IscsiConnectionState& Connection, ReceivedPdu& Pdu, ByteSpan InBuffer, const Event* Timeout);

// Runs the login phase on a connection whose TCP connection is up (RFC 3720 5.3).
EFI_STATUS NegotiateConnectionLogin(IscsiConnectionState& Connection);

// Serial number arithmetic (RFC 1982) on 32 bits.
constexpr bool SerialGreater(UINT32 First, UINT32 Second) {
  constexpr UINT32 kHalf = 1U << 31;
  return First != Second && ((First > Second && First - Second < kHalf) || (First < Second && Second - First > kHalf));
}

// The number that was expected advances it; a later one is EFI_PROTOCOL_ERROR, an earlier one EFI_NOT_READY.
EFI_STATUS VerifyStatusSequence(UINT32& Expected, UINT32 Received);

// Takes a response's window, unless its MaxCmdSN lies before its ExpCmdSN - 1.
void AdvanceCommandWindow(IscsiSessionState& Session, UINT32 MaxCmdSN, UINT32 ExpCmdSN);
