// File names for the editors.
#include "shell/commands/editor/FileNames.h"

#include "lib/base/Path.h"
#include "shell/library/FileSearch.h"

namespace {

constexpr UINTN kLongestName = 255;
constexpr UINTN kMostNewFiles = MAX_UINT16;

}  // namespace

bool CheckEditFileName(TextView Name) {
  const TextView Last = PathLastItem(Name);
  if (Last.empty() || Last.size() > kLongestName)
    return false;
  // The whole path is checked, so "\" and ":" pass; control characters, NUL among them, do not.
  return std::ranges::none_of(
      Name, [](CHAR16 Character) { return Character < u' ' || TextView(u"\"*/<>?|").contains(Character); });
}

Result<Text> MakeNewFileName(TextView Extension) {
  for (UINTN Number = 0; Number <= kMostNewFiles; ++Number) {
    Text Name = TRY(Format(u"NewFile%d.%s", Number, Extension));
    // No file is created here, so the name stays free only until something else takes it.
    if (!DoesAnyFileMatch(Name.CStr()))
      return Name;
  }
  // All 65536 names, from 0 to 65535, are taken.
  return Failure(EFI_VOLUME_FULL);
}
