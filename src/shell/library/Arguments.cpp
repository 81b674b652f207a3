// The option parser.
#include "shell/library/Arguments.h"

#include "shell/library/Binding.h"
#include "shell/library/Collation.h"
#include "shell/library/Numbers.h"

namespace {

constexpr TextView kFlagCharacters = u"-+/";

bool LooksLikeFlag(TextView Word, bool AllowSignedNumbers, bool AllowColons = false) {
  if (Word.empty() || !kFlagCharacters.contains(Word[0]))
    return false;
  return !(AllowSignedNumbers && Word[0] != u'/' && CheckNumberSyntax(Word.substr(1), {.AllowColons = AllowColons}));
}

bool IsOption(const CHAR16* Word, const CHAR16* Name, OptionKind Kind) {
  if (Kind != OPTION_PREFIX)
    return CompareTextIgnoringCase(Word, Name) == 0;
  const TextView Head = TextView(Word).substr(0, TextView(Name).size());
  return Head == Name || CompareTextIgnoringCase(Text(Head).CStr(), Name) == 0;
}

std::optional<OptionKind> KindOfOption(const CHAR16* Word, OptionTable CheckList) {
  if (Word == TextView(u"-?") || Word == TextView(u"-b"))
    return OPTION_FLAG;
  for (const OptionSpec& Row : CheckList)
    if (IsOption(Word, Row.Name, Row.Kind))
      return Row.Kind;
  return std::nullopt;
}

bool WantsValue(const ParsedArgument& Option) {
  switch (Option.Kind) {
    case OPTION_VALUE:
    case OPTION_TIME_VALUE: return Option.ValueCount < 1;
    case OPTION_TWO_VALUES: return Option.ValueCount < 2;
    case OPTION_REST_VALUES: return true;
    default: return false;
  }
}

const ParsedArgument* FindLast(std::span<const ParsedArgument> Options, const CHAR16* Key) {
  for (auto Option = Options.rbegin(); Option != Options.rend(); ++Option)
    if (IsOption(Option->Name, Key, Option->Kind))
      return &*Option;
  return nullptr;
}

}  // namespace

bool ParsedArgumentList::HasFlag(const CHAR16* Key) const { return FindLast(Options, Key) != nullptr; }

const CHAR16* ParsedArgumentList::GetFlagValue(const CHAR16* Key) const {
  const ParsedArgument* const Option = FindLast(Options, Key);
  if (Option == nullptr)
    return nullptr;
  if (Option->Kind == OPTION_PREFIX)
    return Option->Name + TextView(Key).size();
  return Option->ValueCount != 0 ? Option->Value.CStr() : nullptr;
}

const CHAR16* ParsedArgumentList::CheckDuplicateOptions() const {
  for (UINTN Later = Options.size(); Later-- > 0;)
    for (UINTN Earlier = 0; Earlier < Later; ++Earlier)
      if (TextView(Options[Later].Name) == Options[Earlier].Name)
        return Options[Later].Name;
  return nullptr;
}

Result<ParsedArgumentList> ParseCommandArguments(OptionTable CheckList, WordList Argv, const CHAR16*& ProblemArgument,
                                                 bool AllowSignedNumbers) {
  ParsedArgumentList Parsed;
  TRY(Parsed.Positionals.Reserve(Argv.size()));
  for (const CHAR16* const Word : Argv) {
    if (Word == nullptr)
      continue;
    ParsedArgument* const Last = Parsed.Options.empty() ? nullptr : &Parsed.Options.back();

    if (const auto Kind = KindOfOption(Word, CheckList)) {
      TRY(Parsed.Options.Append({Word, *Kind}));
    } else if (Last != nullptr && WantsValue(*Last) &&
               !LooksLikeFlag(Word, AllowSignedNumbers, Last->Kind == OPTION_TIME_VALUE)) {
      TRY(Last->Value.Append(Last->ValueCount++ != 0 ? u" " : u"").Append(Word));
    } else if (LooksLikeFlag(Word, AllowSignedNumbers)) {
      ProblemArgument = Word;
      return Failure(EFI_VOLUME_CORRUPTED);
    } else {
      // A "^" lets an argument begin as an option would.
      const bool Escaped = Word[0] == u'^' && kFlagCharacters.contains(Word[1]);
      TRY(Parsed.Positionals.Append(Escaped ? Word + 1 : Word));
    }
  }
  if (Parsed.HasFlag(u"-b"))
    EnablePageBreak();
  return Parsed;
}

Text JoinWords(WordList Words) {
  Text Joined;
  for (const CHAR16* const& Word : Words)
    Joined.Append(&Word != Words.data() ? u" " : u"").Append(Word);
  return Joined;
}
