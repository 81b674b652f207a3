// Turns the bytes that a terminal sends (UTF-8, control characters, escape sequences) into keys.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "uefi/protocol/SimpleTextInputEx.h"

EFI_KEY_DATA ScanKey(UINT16 ScanCode);

// A control character becomes its letter with the left Control key, unless it has a key of its own.
EFI_KEY_DATA CharacterKey(CHAR16 Character);

class KeyDecoder {
 public:
  void Feed(std::string_view Bytes);

  // Whether the bytes so far end in the middle of a key. Only silence tells a lone Esc from the start of a sequence.
  bool Undecided() const { return !mBytes.empty(); }
  void OnSilence();

  std::deque<EFI_KEY_DATA> Keys;

 private:
  // Each returns the number of bytes that it used, or 0 if it needs more.
  size_t Decode(std::string_view Bytes);
  size_t DecodeEscape(std::string_view Bytes);
  size_t DecodeCharacter(std::string_view Bytes);

  std::string mBytes;
  bool mAfterReturn = false;
};
