// The adapter behind a network handle: who it is, and whether its cable is in.
#pragma once

#include "lib/base/Event.h"
#include "lib/base/Text.h"
#include "uefi/protocol/SimpleNetwork.h"

inline constexpr UINT64 MEDIA_POLL_INTERVAL = Milliseconds(100);

struct SimpleNetworkHandle {
  EFI_HANDLE Handle;
  EFI_SIMPLE_NETWORK_PROTOCOL* Snp;
};

// The handle itself, or the one along its device path that has the protocol.
Result<SimpleNetworkHandle> LocateSimpleNetworkHandle(EFI_HANDLE Handle);

struct HardwareAddress {
  EFI_MAC_ADDRESS Address;
  UINT32 Size;

  ConstByteSpan Bytes() const [[clang::lifetimebound]] { return {Address.Addr, Size}; }
};

Result<HardwareAddress> ReadMacAddress(EFI_HANDLE ServiceHandle);

// Zero when the interface is on no VLAN.
UINT16 ReadVlanId(EFI_HANDLE ServiceHandle);

// The interface's name in variables and titles: "00163E0A0B0C", or on VLAN 100 "00163E0A0B0C\0064".
Result<Text> FormatMacString(EFI_HANDLE ServiceHandle);

// Restarts an adapter that reports no media, since some look for it only as they are initialised.
Result<bool> ProbeMediaPresence(EFI_HANDLE ServiceHandle);

// Waits up to Timeout (in 100 ns) for the adapter to make up its mind. MediaState becomes EFI_SUCCESS, EFI_NO_MEDIA or
// EFI_NOT_READY; it is EFI_SUCCESS too when the adapter cannot be asked.
EFI_STATUS PollMediaState(EFI_HANDLE ServiceHandle, UINT64 Timeout, EFI_STATUS& MediaState);
