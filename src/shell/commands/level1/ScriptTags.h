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

// Each searches from the active line, passes over nested blocks, and gives an index into the script's lines.
std::optional<UINTN> FindCloser(const ScriptFileRecord& Script, const BlockTags& Block);
std::optional<UINTN> FindOpener(const ScriptFileRecord& Script, const BlockTags& Block);
std::optional<UINTN> FindElseOrEndif(const ScriptFileRecord& Script);

// Downwards and then from the top, but not inside a loop whose "for" the search has passed. Tag has its ":".
std::optional<UINTN> FindLabel(const ScriptFileRecord& Script, const CHAR16* Tag);

// The running script; without one, the command named is told off with SHELL_UNSUPPORTED.
Result<ScriptFileRecord*> RequireScript(const CHAR16* Command);

// Reports that the statement on the active line lacks its partner.
[[nodiscard]] Failure NoMatching(const CHAR16* Partner, const CHAR16* Statement,
                                 SHELL_STATUS Status = SHELL_DEVICE_ERROR);
