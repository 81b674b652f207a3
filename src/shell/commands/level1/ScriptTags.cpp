// The searches through a script's lines. They run on every pass of a loop, so they copy nothing but labels.
#include "shell/commands/level1/ScriptTags.h"

#include "shell/library/Collation.h"

namespace {

// Follows how many blocks deep a search is.
class Nesting {
 public:
  Nesting(TextView IncrementerTag, TextView DecrementerTag, UINTN Depth)
      : mIncrementerTag(IncrementerTag), mDecrementerTag(DecrementerTag), mDepth(Depth) {}

  UINTN DepthAfter(TextView Tag) {
    // Callers rely on the depth after the tag has been counted, so a block's own closing line
    // already gives the lower number.
    if (EqualIgnoringCase(Tag, mIncrementerTag))
      ++mDepth;
    else if (mDepth > 0 && EqualIgnoringCase(Tag, mDecrementerTag))
      --mDepth;
    return mDepth;
  }

 private:
  const TextView mIncrementerTag;
  const TextView mDecrementerTag;
  UINTN mDepth;
};

TextView TagOf(const ScriptLine& Line) {
  TextView Rest = Line.Text;
  return TakeWord(Rest);
}

}  // namespace

TextView TakeWord(TextView& Rest) {
  const auto Start = std::find_if_not(Rest.begin(), Rest.end(), IsBlank);
  const auto End = std::find_if(Start, Rest.end(), IsBlank);
  Rest = {End, Rest.end()};
  return {Start, End};
}

std::optional<UINTN> SeekScriptTag(const ScriptFileRecord& Script, SeekDirection Direction, const BlockTags& Block) {
  // Upwards, the closer is what deepens the search, so the two tags change places. The depth
  // starts at 1 for the active line's own block: below a "for", the lines "for", "endfor",
  // "endfor" give 2, 1, 0, and the last one's index is returned.
  Nesting Blocks =
      Direction == kForward ? Nesting(Block.Opener, Block.Closer, 1) : Nesting(Block.Closer, Block.Opener, 1);
  // A step back from the first line wraps round, to beyond the last.
  for (UINTN Index = Script.ActiveLine + Direction; Index < Script.Lines.size(); Index += Direction)
    if (Blocks.DepthAfter(TagOf(Script.Lines[Index])) == 0)
      return Index;
  return std::nullopt;
}

bool SkipToElseOrEndif(ScriptFileRecord& Script) {
  Nesting Blocks(kIfBlock.Opener, kIfBlock.Closer, 1);
  for (UINTN Index = Script.ActiveLine + 1; Index < Script.Lines.size(); ++Index) {
    const TextView Tag = TagOf(Script.Lines[Index]);
    const UINTN Depth = Blocks.DepthAfter(Tag);
    // An "else" at a depth above 1 belongs to a nested "if" and is passed over.
    if (Depth == 0 || (Depth == 1 && EqualIgnoringCase(Tag, u"else"))) {
      // This equals Lines.size() when the tag is on the last line. A failed search leaves
      // ActiveLine as it was.
      Script.ActiveLine = Index + 1;
      return true;
    }
  }
  return false;
}

std::optional<UINTN> FindLabel(const ScriptFileRecord& Script, const CHAR16* Tag) {
  Nesting Loops(kForBlock.Opener, kForBlock.Closer, 0);
  for (UINTN Distance = 1; Distance < Script.Lines.size(); ++Distance) {
    const UINTN Index = (Script.ActiveLine + Distance) % Script.Lines.size();
    const TextView Candidate = TagOf(Script.Lines[Index]);
    // DepthAfter has to come first, since it must count every line visited, label or not. An
    // "endfor" met at depth 0 leaves the depth at 0, so a jump out of the surrounding loop can
    // still find its label.
    if (Loops.DepthAfter(Candidate) == 0 && Candidate.starts_with(u':') && SameName(Text(Candidate).CStr(), Tag))
      return Index;
  }
  return std::nullopt;
}

Result<ScriptFileRecord*> RequireScript(const CHAR16* Command) {
  if (ScriptFileRecord* const Script = GetActiveScript())
    return Script;
  PrintHiiMessage(Level1.HiiHandle, Level1Text.OutsideScript, Command);
  return Failure(EFI_UNSUPPORTED);
}

Failure NoMatching(const CHAR16* Partner, const CHAR16* Statement, SHELL_STATUS Status) {
  PrintHiiMessage(Level1.HiiHandle, Level1Text.NoMatching, Partner, Statement, GetActiveScript()->ActiveLineNumber());
  return Failure(StatusOf(Status));
}
