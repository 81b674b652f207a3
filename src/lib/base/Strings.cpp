// Comparing, trimming and copying text.
#include "lib/base/Strings.h"

namespace {

template <class Char>
bool EqualWhenFolded(std::basic_string_view<Char> First, std::basic_string_view<Char> Second) {
  return std::ranges::equal(First, Second, {}, ToUpper<Char>, ToUpper<Char>);
}

template <class Char>
EFI_STATUS CopyTerminated(std::span<Char> Destination, std::basic_string_view<Char> Source) {
  if (Source.size() >= Destination.size())
    return EFI_BUFFER_TOO_SMALL;
  PlatMemCopy(Destination.data(), Source.data(), Source.size() * sizeof(Char));
  Destination[Source.size()] = 0;
  return EFI_SUCCESS;
}

}  // namespace

bool EqualIgnoringCase(TextView First, TextView Second) { return EqualWhenFolded(First, Second); }
bool EqualIgnoringCase(AsciiView First, AsciiView Second) { return EqualWhenFolded(First, Second); }

TextView Trim(TextView Padded) {
  while (!Padded.empty() && IsBlank(Padded.front()))
    Padded.remove_prefix(1);
  while (!Padded.empty() && IsBlank(Padded.back()))
    Padded.remove_suffix(1);
  return Padded;
}

EFI_STATUS PlatAsciiStrCopyS(std::span<CHAR8> Destination, AsciiView Source) {
  return CopyTerminated(Destination, Source);
}
