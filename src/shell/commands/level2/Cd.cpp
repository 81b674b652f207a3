// cd stays on the current file system; a map name typed alone is what changes that.
#include "shell/commands/level2/Cd.h"

#include "lib/base/Path.h"
#include "shell/library/Collation.h"
#include "shell/library/FileSearch.h"
#include "shell/library/Mappings.h"

namespace {

SHELL_STATUS ChangeDirectory(const Invocation& Call, TextView Current, TextView Typed) {
  const Text CurrentMap = TRY(Text(MapNameOf(Current)));
  Text Target = TRY(CopyWithoutQuotes(Typed));
  const Text TypedMap = TRY(Text(MapNameOf(Target)));
  // A map name may be typed as long as it is the current one: on fs0:, "fs0:\a" is accepted and
  // "fs1:\a" is not.
  if (!TypedMap.empty() && !SameName(TypedMap.CStr(), CurrentMap.CStr()))
    return Call.Fail(SHELL_NOT_FOUND, Level2Text.NoMapping);

  const TextView Path = Target.View().substr(TypedMap.size());
  // Current already begins with its map name. From fs0:\a, the word "b" gives fs0:\a\b, and "\b"
  // gets the map name put before it and gives fs0:\b. Path looks into Target's own characters, so
  // it must not be used once Target has changed.
  if (!Path.starts_with(u'\\') && !Path.starts_with(u'/'))
    Target = Format(u"%s\\%s", Current, Path);
  else if (TypedMap.empty())
    Target.Insert(0, CurrentMap);
  TRY(Target);
  PlatPathCleanUp(Target);

  if (!IsExistingDirectory(Target.CStr()))
    return Call.Fail(SHELL_NOT_FOUND, Level2Text.NotDirectory, Target);
  // The 1 skips the backslash after the map name: fs0:\a\b leaves "a\b".
  const CHAR16* const BelowRoot = Target.CStr() + MapNameOf(Target).size() + 1;
  if (EFI_ERROR(gShell->SetCurDir(CurrentMap.CStr(), BelowRoot)))
    return Call.Fail(SHELL_NOT_FOUND, Level2Text.DirectoryNotFound, Target);
  return SHELL_SUCCESS;
}

}  // namespace

SHELL_STATUS CmdCd(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  // After an unknown option the current directory is still shown.
  const Invocation Call(Level2, u"cd", EmptyOptionTable);
  if (Call)
    TRY(Call.CheckCount(0, 1));

  const CHAR16* const Current = QueryCurrentDirectory();
  if (Current == nullptr)
    return Call.Fail(SHELL_NOT_FOUND, Level2Text.NoCurrentDirectory);
  if (Call && Call.Count() == 1)
    return ChangeDirectory(Call, Current, Call[1]);
  Call.Print(CdText.Directory, Current);
  // After an unknown option this still hands back the failure, although the directory was printed.
  return Call.Status();
}
