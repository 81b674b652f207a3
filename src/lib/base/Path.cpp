// Both operations only ever shorten a path, so they cannot fail.
#include "lib/base/Path.h"

void PlatPathCleanUp(Text& Path) {
  std::ranges::replace(Path, u'/', u'\\');

  // Path[0, Kept) is clean. It never overtakes the element being read, so the work is done in place.
  const TextView Whole = Path;
  UINTN Kept = 0;
  for (UINTN Start = 0, End = 0; Start < Whole.size(); Start = End) {
    End = std::min(Whole.find(u'\\', Start), Whole.size() - 1) + 1;
    const TextView Element = Whole.substr(Start, End - Start);  // With its separator, if it has one.
    const TextView Name = Element.substr(0, Element.find(u'\\'));
    if (Start > 0 && (Name.empty() || Name == u"."))
      continue;
    if (Kept > 0 && Name == u"..") {
      const TextView Directory = Whole.substr(0, Kept - 1);
      const UINTN ParentEnd = Directory.find_last_of(u"\\:") + 1;
      const TextView Last = Directory.substr(ParentEnd);
      if (Last != u"." && Last != u"..") {
        Kept = Last.empty() ? Kept : ParentEnd;
        continue;
      }
    }
    PlatMemCopy(Path.begin() + Kept, Element.data(), Element.size() * sizeof(CHAR16));
    Kept += Element.size();
  }
  Path.Truncate(Kept);
}

bool PlatPathRemoveLastItem(Text& Path) {
  TextView Item = Path;
  if (Item.ends_with(u'\\'))
    Item.remove_suffix(1);
  const UINTN Separator = Item.find_last_of(u"\\:");
  if (Separator == TextView::npos || (Item.ends_with(u':') && Separator + 1 == Item.size()))
    return false;
  Path.Truncate(Separator + 1);
  return true;
}
