// The changes to a text, compiled once for each width of character.
#include "lib/base/Text.h"

#include "lib/base/Strings.h"

namespace {

// Most texts are names and paths, which then need one allocation.
constexpr UINTN kFirstCapacity = 32;

template <class To, class From>
BasicText<To> Convert(std::basic_string_view<From> Source) {
  BasicText<To> Converted;
  for (const std::make_unsigned_t<From> Character : Source)
    Converted.Append(static_cast<To>(Character));
  return Converted;
}

}  // namespace

template <class Char>
BasicText<Char> BasicText<Char>::Adopt(Char* String) {
  BasicText Adopted;
  if (String != nullptr)
    Adopted.mCharacters = Vector<Char>::Adopt(String, ViewType(String).size() + 1);
  Adopted.mFailed = String == nullptr;
  return Adopted;
}

template <class Char>
Char* BasicText<Char>::Release() {
  return Grow(size()) ? mCharacters.Release() : nullptr;
}

// Lengthens the text with NULs.
template <class Char>
bool BasicText<Char>::Grow(UINTN Length) {
  mFailed = mFailed || EFI_ERROR(mCharacters.Reserve(std::max(Length + 1, kFirstCapacity))) ||
            EFI_ERROR(mCharacters.Resize(Length + 1));
  return !mFailed;
}

template <class Char>
BasicText<Char>& BasicText<Char>::Replace(UINTN Index, UINTN Count, ViewType With) {
  if (!With.empty() && With.data() >= mCharacters.begin() && With.data() < mCharacters.end()) {
    const BasicText Copy(With);
    mFailed |= Copy.mFailed;
    return mFailed ? *this : Replace(Index, Count, Copy);
  }
  const UINTN Length = size();
  Index = std::min(Index, Length);
  Count = std::min(Count, Length - Index);
  const UINTN NewLength = Length - Count + With.size();
  if (NewLength > Length ? !Grow(NewLength) : Length == 0)
    return *this;
  Char* const Place = begin() + Index;
  PlatMemCopy(Place + With.size(), Place + Count, (Length - Index - Count + 1) * sizeof(Char));
  PlatMemCopy(Place, With.data(), With.size() * sizeof(Char));
  mCharacters.Truncate(NewLength + 1);
  return *this;
}

template <class Char>
BasicText<Char>& BasicText<Char>::Append(Char Character, UINTN Count) {
  const UINTN Length = size();
  mFailed |= Count >= MAX_UINTN - Length;
  if (Count != 0 && Grow(Length + Count))
    std::fill_n(begin() + Length, Count, Character);
  return *this;
}

template <class Char>
BasicText<Char>& BasicText<Char>::AppendFormatList(ViewType Pattern, FormatArguments Arguments) {
  // Characters are gathered in runs, because appending them one by one would cost more than formatting them.
  Char Run[128];
  UINTN Length = 0;
  const auto Put = [&](CHAR16 Character) {
    if (Length == std::size(Run))
      Append({Run, std::exchange(Length, 0)});
    Run[Length++] = static_cast<Char>(Character);
  };
  FormatList(Put, Pattern, Arguments);
  return Append({Run, Length});
}

template class BasicText<CHAR16>;
template class BasicText<CHAR8>;

AsciiText PlatStrToAscii(TextView Wide) { return Convert<CHAR8>(Wide); }
Text PlatAsciiToStr(AsciiView Ascii) { return Convert<CHAR16>(Ascii); }

Text TextFromBytes(ConstByteSpan Bytes) {
  return Text(BoundedView(reinterpret_cast<const CHAR16*>(Bytes.data()), Bytes.size() / sizeof(CHAR16)));
}
