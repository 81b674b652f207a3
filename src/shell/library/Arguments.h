// A command's words, sorted into options and positional arguments by a table. Commands use it through Invocation.
#pragma once

#include "lib/base/Text.h"

using WordList = std::span<const CHAR16* const>;

enum class OptionKind : UINT32 {
  OPTION_FLAG,
  OPTION_VALUE,  // The next word is its value.
  OPTION_POSITIONAL,
  OPTION_PREFIX,       // The rest of the same word is its value, as in -t5.
  OPTION_TWO_VALUES,   // The next two words, joined by a blank.
  OPTION_REST_VALUES,  // Every word up to the next option, joined by blanks.
  OPTION_TIME_VALUE,   // One word, which may be a signed number with colons in it.
};
using enum OptionKind;

struct OptionSpec {
  const CHAR16* Name;
  OptionKind Kind = OPTION_FLAG;
};

// The first row that matches, without regard to case, wins. "-?" and "-b" need no row.
using OptionTable = std::span<const OptionSpec>;

inline constexpr OptionTable EmptyOptionTable;
inline constexpr OptionSpec SfoOptionTable[] = {{u"-sfo"}};

struct ParsedArgument {
  const CHAR16* Name;  // As typed.
  OptionKind Kind;
  Text Value;
  UINTN ValueCount = 0;
};

// It borrows the words that it was parsed from.
struct ParsedArgumentList {
  bool HasFlag(const CHAR16* Key) const;

  // Of an option given twice, the last. nullptr when the option or its value is missing.
  const CHAR16* GetFlagValue(const CHAR16* Key) const;

  // The command's name is number 0; beyond the last is nullptr.
  const CHAR16* GetPositionalArgument(UINTN Position) const {
    return Position < Positionals.size() ? Positionals[Position] : nullptr;
  }

  // An option that was typed twice in the very same spelling, or nullptr.
  const CHAR16* CheckDuplicateOptions() const;

  Vector<ParsedArgument> Options;
  Vector<const CHAR16*> Positionals;
};

// An unknown option is EFI_VOLUME_CORRUPTED, and ProblemArgument then points to it. With AllowSignedNumbers a word
// such as -5 is a value or an argument and not an option. "-b" turns page breaks on.
Result<ParsedArgumentList> ParseCommandArguments(OptionTable CheckList, WordList Argv, const CHAR16*& ProblemArgument,
                                                 bool AllowSignedNumbers = false);

// With one blank between them.
[[nodiscard]] Text JoinWords(WordList Words);
