// Finding the line that a script-control command pairs with. A line is known by its tag: its first word, in any case.
#pragma once

#include "shell/commands/level1/Level1.h"
#include "shell/library/Script.h"

struct BlockTags {
  TextView Opener;
  TextView Closer;
};
inline constexpr BlockTags kForBlock{u"for", u"endfor"};
inline constexpr BlockTags kIfBlock{u"if", u"endif"};

// Removes the first word from Rest and returns it.
TextView TakeWord(TextView& Rest);

enum SeekDirection : INTN { kForward = 1, kBackward = -1 };

// The index of the line that closes the active line's block, or backwards of the one that opens it.
std::optional<UINTN> SeekScriptTag(const ScriptFileRecord& Script, SeekDirection Direction, const BlockTags& Block);

// Moves the script past the "else" or the "endif" that belongs to the "if" on the active line.
bool SkipToElseOrEndif(ScriptFileRecord& Script);

// Downwards and then from the top, but not inside a loop whose "for" the search has passed. Tag has its ":".
std::optional<UINTN> FindLabel(const ScriptFileRecord& Script, const CHAR16* Tag);

// The running script; without one, the command named is told off with SHELL_UNSUPPORTED.
Result<ScriptFileRecord*> RequireScript(const CHAR16* Command);

// Reports that the statement on the active line lacks its partner.
[[nodiscard]] Failure NoMatching(const CHAR16* Partner, const CHAR16* Statement,
                                 SHELL_STATUS Status = SHELL_DEVICE_ERROR);
