// Text that owns its memory and is always terminated. A change that finds no memory is remembered, so a text is
// built without checks and checked once: `const Text Path = TRY(Format(u"%s\\%s", Directory, Name));`.
#pragma once

#include "lib/base/Format.h"
#include "lib/base/Vector.h"

template <class Char>
class BasicText {
 public:
  using ViewType = std::basic_string_view<Char>;

  constexpr BasicText() = default;
  explicit BasicText(ViewType Initial) { Append(Initial); }

  // Takes over a string that a service allocated; nullptr makes a failed text.
  static BasicText Adopt(Char* String);
  // Hands the string over to a caller who will free it; nullptr for a failed text.
  [[nodiscard]] Char* Release();

  EFI_STATUS Status() const { return mFailed ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS; }

  const Char* CStr() const { return mCharacters.empty() ? kEmpty : mCharacters.data(); }
  ViewType View() const { return {CStr(), size()}; }
  operator ViewType() const { return View(); }
  bool operator==(ViewType Other) const { return View() == Other; }
  bool operator==(const BasicText& Other) const { return View() == Other.View(); }

  UINTN size() const { return mCharacters.empty() ? 0 : mCharacters.size() - 1; }
  bool empty() const { return size() == 0; }
  const Char* data() const { return CStr(); }
  const Char* begin() const { return CStr(); }
  const Char* end() const { return CStr() + size(); }
  Char* begin() { return mCharacters.data(); }
  Char* end() { return begin() + size(); }
  Char operator[](UINTN Index) const { return View()[Index]; }
  Char& operator[](UINTN Index) { return std::span(begin(), size())[Index]; }
  Char back() const { return View().back(); }

  // As a variable or a protocol wants it.
  ConstByteSpan BytesWithTerminator() const { return BytesOfElements(std::span(CStr(), size() + 1)); }

  // Every other change is made of this one. With may be a piece of this same text.
  BasicText& Replace(UINTN Index, UINTN Count, ViewType With);

  BasicText& Assign(ViewType New) { return Replace(0, size(), New); }
  BasicText& Append(ViewType Tail) { return Replace(size(), 0, Tail); }
  BasicText& Append(Char Character, UINTN Count = 1);
  BasicText& Insert(UINTN Index, ViewType Middle) { return Replace(Index, 0, Middle); }
  BasicText& Erase(UINTN Index, UINTN Count = 1) { return Replace(Index, Count, {}); }
  BasicText& Truncate(UINTN Length) { return Erase(Length, MAX_UINTN); }

  // Forgets a failure too. It keeps the memory; assigning {} returns that to the pool.
  BasicText& Clear() {
    mCharacters.Clear();
    mFailed = false;
    return *this;
  }

  // The arguments must not lie in this text.
  BasicText& AppendFormat(ViewType Pattern, const auto&... Arguments) {
    return AppendFormatList(Pattern, PackArguments(Arguments...));
  }
  BasicText& AppendFormatList(ViewType Pattern, FormatArguments Arguments);

 private:
  static constexpr Char kEmpty[1] = {};

  bool Grow(UINTN Length);

  Vector<Char> mCharacters;  // Nothing at all, or the text and its terminator.
  bool mFailed = false;
};

extern template class BasicText<CHAR16>;
extern template class BasicText<CHAR8>;
using Text = BasicText<CHAR16>;
using AsciiText = BasicText<CHAR8>;

// TRY of a new text yields it; TRY of a named one only checks it.
template <class Char>
EFI_STATUS StatusOf(const BasicText<Char>& Built) {
  return Built.Status();
}
template <class Char>
BasicText<Char> ValueOf(BasicText<Char>&& Built) {
  return std::move(Built);
}
template <class Char>
void ValueOf(const BasicText<Char>&) {}

// For a function that ends by returning a text that it has built.
template <class Char>
Result<BasicText<Char>> Checked(BasicText<Char>&& Built) {
  return TRY(std::move(Built));
}

[[nodiscard]] Text Format(TextView Pattern, const auto&... Arguments) {
  Text Formatted;
  Formatted.AppendFormat(Pattern, Arguments...);
  return Formatted;
}
[[nodiscard]] AsciiText Format(AsciiView Pattern, const auto&... Arguments) {
  AsciiText Formatted;
  Formatted.AppendFormat(Pattern, Arguments...);
  return Formatted;
}

// Narrowing keeps the low byte of each character.
[[nodiscard]] AsciiText PlatStrToAscii(TextView Wide);
[[nodiscard]] Text PlatAsciiToStr(AsciiView Ascii);

// The UCS-2 text in outside bytes, up to its terminator or their end.
[[nodiscard]] Text TextFromBytes(ConstByteSpan Bytes);
