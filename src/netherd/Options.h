// The options of an IPv4 header (RFC 791): which are acceptable, and which go into each fragment.
#pragma once

#include "netherd/Datagram.h"

enum class OptionUse { Sent, Received };

// Options fill whole 32-bit words of the header.
constexpr UINTN PaddedLength(UINTN OptionsLength) { return (OptionsLength + 3) & ~UINTN{3}; }

// Whether each option lies inside the bytes, whatever it says.
bool AreOptionsWhole(ConstByteSpan Options);

// Beyond that, a route must be well formed; a source route must be unused when sent and used up when received.
bool CheckIpOptions(ConstByteSpan Options, OptionUse Use);

struct FragmentOptions {
  UINT8 Bytes[kMaxOptionsLength];
  UINT32 Length;  // Padded.
};

// The first fragment carries all options, the others only those with the copy flag.
FragmentOptions SelectFragmentOptions(ConstByteSpan Options, bool FirstFragment);
