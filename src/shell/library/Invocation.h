// One run of a built-in command: its parsed words, and its voice. Every handler begins
//
//   const Invocation Call(Level1, u"stall", EmptyOptionTable, {.Least = 1, .Most = 1});
//   if (!Call)
//     return Call.Status();
#pragma once

#include "shell/library/Arguments.h"
#include "shell/library/Binding.h"
#include "shell/library/Numbers.h"
#include "shell/library/Print.h"
#include "shell/library/Registry.h"

// TRY passes a shell status up too, so the steps of a command may return a Result or either kind of status.
constexpr EFI_STATUS StatusOf(SHELL_STATUS Status) {
  return Status == SHELL_SUCCESS ? EFI_SUCCESS : static_cast<EFI_STATUS>(static_cast<UINTN>(Status) | EFI_ERROR_BIT);
}
constexpr void ValueOf(SHELL_STATUS) {}

struct ArgumentRules {
  UINTN Least = 0;  // Positional arguments after the command's name.
  UINTN Most = MAX_UINTN;
  bool SignedNumbers = false;  // A word such as -5 is not an option.
};

class Invocation : Pinned {
 public:
  // An unknown option or a wrong number of arguments is reported here, and leaves the call false.
  Invocation(const CommandSet& Set, const CHAR16* Name, OptionTable Options, ArgumentRules Rules = {});

  // For a command that reads its words itself: every one of them is a positional argument, just as it stands.
  Invocation(const CommandSet& Set, const CHAR16* Name);
  ~Invocation();

  explicit operator bool() const { return mStatus == SHELL_SUCCESS; }
  SHELL_STATUS Status() const { return mStatus; }
  const CHAR16* Name() const { return mName; }
  EFI_HII_HANDLE HiiHandle() const { return mSet.HiiHandle; }

  // The positional arguments after the name. The first is Call[1]; beyond the last is nullptr.
  WordList Arguments() const { return mArguments; }
  UINTN Count() const { return mArguments.size(); }
  const CHAR16* operator[](UINTN Position) const { return Position - 1 < Count() ? mArguments[Position - 1] : nullptr; }

  bool Has(const CHAR16* Option) const { return mParsed.HasFlag(Option); }
  // nullptr when the option or its value is missing.
  const CHAR16* Value(const CHAR16* Option) const { return mParsed.GetFlagValue(Option); }
  const CHAR16* DuplicateOption() const { return mParsed.CheckDuplicateOptions(); }

  // These three report what is wrong themselves, so the caller only has to TRY them.
  SHELL_STATUS CheckCount(UINTN Least, UINTN Most) const;
  Result<const CHAR16*> CheckedValue(const CHAR16* Option) const;  // nullptr when the option was not given.
  Result<UINT64> Number(const CHAR16* Word, NumberForm Form = {}) const;

  // The language of the messages from here on, for "-l". The code must outlive the call.
  void SetLanguage(const CHAR8* Language) { mLanguage = Language; }

  void Print(EFI_STRING_ID Message, const auto&... Arguments) const { PrintList(Message, PackArguments(Arguments...)); }

  // For the messages that begin "%H%s%N: ", with the command's name.
  void Complain(EFI_STRING_ID Message, const auto&... Arguments) const {
    ComplainList(Message, PackArguments(Arguments...));
  }

  // Complains, and gives what to return from a function that returns a Result or either kind of status.
  [[nodiscard]] Failure Fail(SHELL_STATUS Status, EFI_STRING_ID Message, const auto&... Arguments) const {
    Complain(Message, Arguments...);
    return Failure(StatusOf(Status));
  }

  // The same for a message that does not begin with the command's name.
  [[nodiscard]] Failure FailPlainly(SHELL_STATUS Status, EFI_STRING_ID Message, const auto&... Arguments) const {
    Print(Message, Arguments...);
    return Failure(StatusOf(Status));
  }

  // The set's own wording, and SHELL_INVALID_PARAMETER.
  [[nodiscard]] Failure TooFew() const;
  [[nodiscard]] Failure TooMany() const;
  [[nodiscard]] Failure InvalidArgument(const CHAR16* Word) const;
  [[nodiscard]] Failure MissingValue(const CHAR16* Option) const;

 private:
  SHELL_STATUS Parse(OptionTable Options, const ArgumentRules& Rules);
  void PrintList(EFI_STRING_ID Message, FormatArguments Arguments) const;
  void ComplainList(EFI_STRING_ID Message, FormatArguments Arguments) const;

  const CommandSet& mSet;
  const CHAR16* const mName;
  const CHAR8* mLanguage = nullptr;
  SHELL_STATUS mStatus = SHELL_SUCCESS;
  ParsedArgumentList mParsed;
  WordList mArguments;
};
