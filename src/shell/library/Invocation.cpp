// What every command does alike: binding, parsing, and the complaints about its arguments.
#include "shell/library/Invocation.h"

#include "lib/base/Debug.h"

namespace {

WordList WithoutName(WordList Words) { return Words.empty() ? Words : Words.subspan(1); }

}  // namespace

Invocation::Invocation(const CommandSet& Set, const CHAR16* Name) : mSet(Set), mName(Name) {
  ASSERT_EFI_ERROR(ReinitShellLibrary());
  mArguments = WithoutName(CommandArgumentVector());
}

Invocation::Invocation(const CommandSet& Set, const CHAR16* Name, OptionTable Options, ArgumentRules Rules)
    : Invocation(Set, Name) {
  mStatus = Parse(Options, Rules);
}

Invocation::~Invocation() = default;

SHELL_STATUS Invocation::Parse(OptionTable Options, const ArgumentRules& Rules) {
  const CHAR16* Problem = nullptr;
  auto Parsed = ParseCommandArguments(Options, CommandArgumentVector(), Problem, Rules.SignedNumbers);
  if (Problem != nullptr)
    return Fail(SHELL_INVALID_PARAMETER, mSet.Complaints.UnknownFlag, Problem);
  mParsed = TRY(std::move(Parsed));
  mArguments = WithoutName(mParsed.Positionals);
  return CheckCount(Rules.Least, Rules.Most);
}

SHELL_STATUS Invocation::CheckCount(UINTN Least, UINTN Most) const {
  if (Count() > Most)
    return TooMany();
  if (Count() < Least)
    return TooFew();
  return SHELL_SUCCESS;
}

Result<const CHAR16*> Invocation::CheckedValue(const CHAR16* Option) const {
  const CHAR16* const Given = Value(Option);
  if (Given == nullptr && Has(Option))
    return MissingValue(Option);
  return Given;
}

Result<UINT64> Invocation::Number(const CHAR16* Word, NumberForm Form) const {
  const Result<UINT64> Parsed = ParseUint64Text(BoundedView(Word), Form);
  return Parsed ? Parsed : InvalidArgument(Word);
}

Failure Invocation::TooFew() const { return Fail(SHELL_INVALID_PARAMETER, mSet.Complaints.TooFew); }

Failure Invocation::TooMany() const { return Fail(SHELL_INVALID_PARAMETER, mSet.Complaints.TooMany); }

Failure Invocation::InvalidArgument(const CHAR16* Word) const {
  return Fail(SHELL_INVALID_PARAMETER, mSet.Complaints.InvalidArgument, Word);
}

Failure Invocation::MissingValue(const CHAR16* Option) const {
  return Fail(SHELL_INVALID_PARAMETER, mSet.Complaints.MissingValue, Option);
}

void Invocation::PrintList(EFI_STRING_ID Message, FormatArguments Arguments) const {
  PrintHiiMessageList(mSet.HiiHandle, Message, Arguments, mLanguage);
}

void Invocation::ComplainList(EFI_STRING_ID Message, FormatArguments Arguments) const {
  FormatArgument All[8] = {mName};
  ASSERT(Arguments.size() < std::size(All));
  std::ranges::copy(Arguments, &All[1]);
  PrintList(Message, std::span(All, 1 + Arguments.size()));
}
