// The text of login and text PDUs (RFC 3720 5.1): entries of a key, "=", a value and a NUL.
#pragma once

#include <optional>

#include "lib/base/Format.h"
#include "lib/base/Vector.h"

struct LoginKeyPair {
  AsciiView Key;
  AsciiView Value;
};

// The entries of a received text, as views into it; the text must outlive them.
class LoginKeyList {
 public:
  // An entry without "=" is EFI_PROTOCOL_ERROR. The last entry may lack its NUL.
  static Result<LoginKeyList> SplitTextSegment(AsciiView Text);

  // The value of the first entry whose key is exactly Key, which leaves the list.
  std::optional<AsciiView> TakeKeyValue(AsciiView Key);

  bool empty() const { return mPairs.empty(); }

 private:
  Vector<LoginKeyPair> mPairs;
};

// A decimal number of digits alone, of at most Most.
std::optional<UINT32> ParseKeyNumber(AsciiView Text, UINT32 Most = MAX_UINT32);
