// Turns the bytes that a terminal sends into keys.
#include "platform/host/devices/console/KeyDecoder.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "platform/host/Unicode.h"

namespace {

// Bytes collect in mBytes, and Feed cuts keys off the front until what is left could still grow
// into a longer one. Decode passes each piece to the escape or the character decoder, which
// appends to Keys and returns the number of bytes used, or 0 to wait for more. If nothing more
// comes, the owner calls OnSilence, which turns the leftovers into plain characters.
constexpr char kEscape = 0x1B;
constexpr char kRubout = 0x7F;
constexpr size_t kLongestSequence = 16;

// What follows Esc on xterm, the VT220, rxvt and the Linux console, without the parameter that names the modifiers.
constexpr struct {
  UINT16 ScanCode;
  std::string_view Forms[4];
} kSequences[] = {
    {SCAN_UP, {"[A", "OA"}},
    {SCAN_DOWN, {"[B", "OB"}},
    {SCAN_RIGHT, {"[C", "OC"}},
    {SCAN_LEFT, {"[D", "OD"}},
    {SCAN_HOME, {"[H", "OH", "[1~", "[7~"}},
    {SCAN_END, {"[F", "OF", "[4~", "[8~"}},
    {SCAN_INSERT, {"[2~"}},
    {SCAN_DELETE, {"[3~"}},
    {SCAN_PAGE_UP, {"[5~"}},
    {SCAN_PAGE_DOWN, {"[6~"}},
    {SCAN_F1, {"OP", "[P", "[11~", "[[A"}},
    {SCAN_F2, {"OQ", "[Q", "[12~", "[[B"}},
    {SCAN_F3, {"OR", "[R", "[13~", "[[C"}},
    {SCAN_F4, {"OS", "[S", "[14~", "[[D"}},
    {SCAN_F5, {"[15~", "[[E"}},
    {SCAN_F6, {"[17~"}},
    {SCAN_F7, {"[18~"}},
    {SCAN_F8, {"[19~"}},
    {SCAN_F9, {"[20~"}},
    {SCAN_F10, {"[21~"}},
    {SCAN_F11, {"[23~"}},
    {SCAN_F12, {"[24~"}},
};

constexpr bool IsParameterByte(char Byte) { return Byte >= ' ' && Byte < '@'; }
constexpr bool IsFinalByte(char Byte) { return Byte >= '@' && Byte <= '~'; }

// "[1;5A" is Up and "[3;2~" is Delete.
std::string WithoutModifiers(std::string_view Sequence) {
  const size_t Separator = Sequence.find(';');
  if (Separator == Sequence.npos)
    return std::string(Sequence);
  // Before a tilde the number tells the key, so "[3;2~" keeps "[3" and becomes "[3~". Before a
  // letter the number is mere filler, so "[1;5A" keeps just "[" and becomes "[A".
  return std::string(Sequence.substr(0, Sequence.ends_with('~') ? Separator : 1)) + Sequence.back();
}

}  // namespace

EFI_KEY_DATA ScanKey(UINT16 ScanCode) { return {{ScanCode, 0}, {EFI_SHIFT_STATE_VALID, 0}}; }

EFI_KEY_DATA CharacterKey(CHAR16 Character) {
  switch (Character) {
    case kEscape: return ScanKey(SCAN_ESC);
    case kRubout: Character = u'\b'; break;
    case u'\n': Character = u'\r'; break;
  }
  const bool HasOwnKey = Character == u'\b' || Character == u'\t' || Character == u'\r';
  // 0x03 gives 0x63, the letter c. Zero gives 0x60, and 0x1C to 0x1F give 0x7C and up; these fall
  // outside a to z and go on as plain characters.
  const CHAR16 Letter = Character - 1 + u'a';
  if (!HasOwnKey && Letter >= u'a' && Letter <= u'z')
    return {{SCAN_NULL, Letter}, {EFI_SHIFT_STATE_VALID | EFI_LEFT_CONTROL_PRESSED, 0}};
  return {{SCAN_NULL, Character}, {EFI_SHIFT_STATE_VALID, 0}};
}

void KeyDecoder::Feed(std::string_view Bytes) {
  mBytes += Bytes;
  std::string_view Rest = mBytes;
  while (const size_t Used = Rest.empty() ? 0 : Decode(Rest))
    Rest.remove_prefix(Used);
  // Rest points into mBytes, so the remainder is copied to a string of its own before mBytes is
  // replaced.
  mBytes = std::string(Rest);
}

void KeyDecoder::OnSilence() {
  for (const CHAR16 Character : ToUcs2(std::exchange(mBytes, {})))
    Keys.push_back(CharacterKey(Character));
}

// mAfterReturn outlives a call to Feed, so a line feed is swallowed even if it arrives in a later
// read than its carriage return. A line feed by itself still becomes Enter.
size_t KeyDecoder::Decode(std::string_view Bytes) {
  // CR LF is one Enter.
  if (std::exchange(mAfterReturn, Bytes.front() == '\r') && Bytes.front() == '\n')
    return 1;
  return Bytes.front() == kEscape ? DecodeEscape(Bytes) : DecodeCharacter(Bytes);
}

size_t KeyDecoder::DecodeEscape(std::string_view Bytes) {
  const std::string_view Tail = Bytes.substr(1, kLongestSequence);
  // The Linux console sends F1 as "[[A". Its second bracket lies in the range of final bytes and
  // would end the sequence too early, so the search starts behind it.
  size_t Final = Tail.starts_with("[[") ? 2 : 1;
  while (Tail.starts_with('[') && Final < Tail.size() && IsParameterByte(Tail[Final]))
    ++Final;

  const bool Introduced = Tail.empty() || Tail.front() == '[' || Tail.front() == 'O';
  // More bytes are awaited while the sequence may still be completed. After 16 bytes without a
  // final one it is given up, so that endless parameters cannot hold back the keys behind them.
  if (Introduced && Final >= Tail.size() && Tail.size() < kLongestSequence)
    return 0;
  // For "[1;5A" Final is 4: the sequence is five bytes long, and six are used up with the Esc.
  if (Introduced && Final < Tail.size() && IsFinalByte(Tail[Final])) {
    const std::string Sequence = WithoutModifiers(Tail.substr(0, Final + 1));
    // Unused Forms are empty strings. They match nothing, since Sequence has at least two
    // characters here.
    const auto Known =
        std::ranges::find_if(kSequences, [&](auto& Key) { return std::ranges::count(Key.Forms, Sequence); });
    if (Known != std::end(kSequences))
      Keys.push_back(ScanKey(Known->ScanCode));
    // An unknown control sequence is a key that UEFI lacks; an unknown "O" is likelier to be a word after Esc.
    if (Known != std::end(kSequences) || Tail.front() == '[')
      return 1 + Final + 1;
  }
  // Just the Esc is used up. Feed then decodes what follows by itself, so Esc and x give two keys.
  Keys.push_back(ScanKey(SCAN_ESC));
  return 1;
}

size_t KeyDecoder::DecodeCharacter(std::string_view Bytes) {
  const auto LeadingOnes = [](char Byte) -> size_t { return std::countl_one(static_cast<UINT8>(Byte)); };
  size_t Length = 1;
  // The leading ones of the first byte give the length in UTF-8: 0xE2 has three, so two more bytes
  // must follow. ASCII has none and skips the loop.
  for (; Length < LeadingOnes(Bytes.front()); ++Length) {
    if (Length == Bytes.size())
      return 0;
    // A byte that does not continue the character cuts it short, and is left to begin the next
    // key.
    if (LeadingOnes(Bytes[Length]) != 1)
      break;
  }
  Keys.push_back(CharacterKey(ToUcs2(Bytes.substr(0, Length)).front()));
  return Length;
}
