// How a command line falls into arguments: blanks part them, double quotes join them, and "^" makes the next
// character an ordinary one.
#pragma once

#include "lib/base/Strings.h"
#include "lib/base/Text.h"
#include "uefi/protocol/ShellParameters.h"

inline constexpr CHAR16 kEscape = u'^';
inline constexpr CHAR16 kQuote = u'"';
inline constexpr UINTN kNowhere = TextView::npos;

// The first Wanted at or after From that no "^" escapes. A "^" may itself be escaped.
UINTN FindUnescapedChar(TextView Line, CHAR16 Wanted, UINTN From = 0);

// The first Wanted at or after From that does not directly follow a "^". One at From itself always counts.
UINTN FindUnescapedText(TextView Line, TextView Wanted, UINTN From = 0);

// Removes the first argument from Rest. When there is none that is EFI_INVALID_PARAMETER, and when it has a double
// quote without a partner, EFI_NOT_FOUND.
Result<Text> TakeNextArgument(TextView& Rest, bool StripQuotes = true);

// Turns each "^#" into "#", once comments have been cut.
void UnescapeCommentMarks(Text& Line);

// The Argv and Argc of a shell parameters instance.
class ArgumentVector {
 public:
  CHAR16** Argv() { return mArguments.empty() ? nullptr : mArguments.data(); }
  UINTN Argc() const { return mArguments.size(); }

  const CHAR16* const* begin() const { return mArguments.begin(); }
  const CHAR16* const* end() const { return mArguments.end(); }

  // Sets argument 0, adding it if there is none.
  EFI_STATUS SetName(Text Name);

 private:
  friend Result<ArgumentVector> SplitLineIntoArguments(TextView Line, bool StripQuotes);

  Vector<CHAR16> mCharacters;  // Every argument, each with its terminator.
  Vector<CHAR16*> mArguments;
  Text mName;
};

// A double quote without a partner is EFI_INVALID_PARAMETER.
Result<ArgumentVector> SplitLineIntoArguments(TextView Line, bool StripQuotes = true);

// Puts the arguments into a parameters instance until the scope ends.
class [[nodiscard]] LentArguments {
 public:
  LentArguments(EFI_SHELL_PARAMETERS_PROTOCOL& Parameters, ArgumentVector& Arguments)
      : mArgv(Parameters.Argv, Arguments.Argv()), mArgc(Parameters.Argc, Arguments.Argc()) {}

 private:
  const ScopedValue<CHAR16**> mArgv;
  const ScopedValue<UINTN> mArgc;
};

// Whether something stands before Extension at the end of Name, in either case.
inline bool HasExtension(TextView Name, TextView Extension) {
  return Name.size() > Extension.size() && EqualIgnoringCase(Name.substr(Name.size() - Extension.size()), Extension);
}
