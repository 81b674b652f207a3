// What FAT allows in a name, and when it takes two names for the same.
#include "platform/host/devices/storage/FatName.h"

#include <algorithm>

#include "platform/host/devices/Collation.h"

// Trims, checks and folds names; IsFatName accepts only what trimming leaves unchanged.
std::u16string_view TrimFatName(std::u16string_view Name) {
  if (Name == u"." || Name == u"..")
    return Name;
  Name.remove_prefix(std::min(Name.find_first_not_of(u' '), Name.size()));
  return Name.substr(0, Name.find_last_not_of(u" .") + 1);
}

bool IsFatName(std::u16string_view Name) {
  constexpr size_t kLongestName = 255;
  // The dot is tested separately because trimming spares "." and "..". The test for an empty name
  // comes first, since min needs at least one character.
  return !Name.empty() && Name.size() <= kLongestName && !Name.ends_with(u'.') && TrimFatName(Name) == Name &&
         Name.find_first_of(u"\"*/:<>?\\|") == Name.npos && std::ranges::min(Name) >= u' ';
}

std::u16string FoldCase(std::u16string_view Name) {
  std::u16string Folded(Name);
  std::ranges::transform(Folded, Folded.begin(), ToUpperCase);
  return Folded;
}
