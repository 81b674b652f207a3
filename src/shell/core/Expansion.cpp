// Expanding a command line. Every line of every loop comes this way, so each step first looks whether it has any work.
#include "shell/core/Expansion.h"

#include "lib/base/Strings.h"
#include "shell/core/Aliases.h"
#include "shell/core/Environment.h"
#include "shell/core/Pipes.h"
#include "shell/core/Splitting.h"
#include "shell/library/Registry.h"
#include "shell/library/Script.h"

namespace {

constexpr CHAR16 kPercent = u'%';

void TrimBlanks(Text& Line) {
  if (const TextView Trimmed = Trim(Line); Trimmed.size() != Line.size())
    Line.Assign(Trimmed);
}

// A command's name cannot be given another meaning, and what an alias stands for is not looked up again.
Result<Text> ExpandAlias(TextView CmdLine) {
  const TextView FirstWord = CmdLine.substr(0, CmdLine.find(u' '));
  Text Line = TRY(Text(CmdLine));

  const bool IsCommand = [&] {
    const ScopedValue EndOfWord(Line.begin()[FirstWord.size()], u'\0');
    return IsRegisteredCommand(Line.CStr());
  }();
  if (!IsCommand)
    if (const auto Command = ReadAliasVariable(FirstWord))
      Line.Replace(0, FirstWord.size(), *Command);
  return Checked(std::move(Line));
}

// Whether "%Name%" is anywhere in Line.
bool Mentions(TextView Line, TextView Name) {
  for (UINTN At = 0; (At = Line.find(kPercent, At)) != kNowhere;) {
    const TextView Rest = Line.substr(++At);
    if (Rest.size() > Name.size() && Rest[Name.size()] == kPercent && Rest.starts_with(Name))
      return true;
  }
  return false;
}

bool IsVariableName(TextView Name) {
  const auto MayStandInName = [](CHAR16 Character) {
    return (ToUpper(Character) >= u'A' && ToUpper(Character) <= u'Z') || IsDigit(Character) || Character == u'_';
  };
  return !Name.empty() && !IsDigit(Name.front()) && std::all_of(Name.begin(), Name.end(), MayStandInName);
}

// Removes each "%name%" that is left. Two percent signs with a double quote between them are no pair.
void RemoveUndefinedVariables(Text& Line) {
  for (UINTN Position = 0;;) {
    const UINTN Open = FindUnescapedText(Line, u"%", Position);
    const UINTN Close = Open != kNowhere ? FindUnescapedText(Line, u"%", Open + 1) : kNowhere;
    if (Close == kNowhere)
      return;

    const UINTN Quote = FindUnescapedText(Line.View().substr(0, Close), u"\"", Position);
    if (Quote < Open) {
      const UINTN Partner = FindUnescapedText(Line, u"\"", Quote + 1);
      if (Partner == kNowhere)
        return;
      Position = std::min(Partner + 1, Open);
    } else if (Quote < Close) {
      Position = Quote;
    } else if (IsVariableName(Line.View().substr(Open + 1, Close - Open - 1))) {
      Line.Erase(Open, Close + 1 - Open);
    } else {
      Position = Close + 1;
    }
  }
}

// One variable after another, so a value may name a variable that comes later in the list.
EFI_STATUS ExpandVariables(Text& Line) {
  constexpr UINTN kLongest = PcdMaximumUnicodeStringLength;
  for (const ShellVariableNode& Variable : KnownShellVariables()) {
    if (Mentions(Line, Variable.Key)) {
      Text Name;
      TRY(Name.Append(kPercent).Append(Variable.Key).Append(kPercent));
      TRY(Substitute(Line, Name, Variable.Value, true, kLongest));
    }
  }
  if (const ScriptFileRecord* const Script = GetActiveScript())
    for (const LoopVariable& Variable : Script->LoopVariables)
      TRY(Substitute(Line, Variable.Name, Variable.Value, true, kLongest));
  RemoveUndefinedVariables(Line);
  return Substitute(Line, u"^%", u"%", false, kLongest);
}

// Each side of a pipe is expanded again when its turn comes, and asks for its own help then.
bool AsksForHelp(TextView Rest) {
  if (!Rest.contains(u'?') || HasUnquotedPipe(Rest))
    return false;
  while (const auto Argument = TakeNextArgument(Rest))
    if (Argument->View().starts_with(u"-?"))
      return true;
  return false;
}

}  // namespace

EFI_STATUS Substitute(Text& Line, TextView Name, TextView Value, bool KeepAfterCaret, UINTN Longest) {
  const TextView Source = Line;
  Text Replaced;
  UINTN Copied = 0;
  for (UINTN At = 0; (At = Source.find(Name, At)) != kNowhere;) {
    // A protected occurrence is kept whole, so no other may begin inside it.
    if (KeepAfterCaret && At > 0 && Source[At - 1] == kEscape) {
      At += Name.size();
      continue;
    }
    if (Replaced.Append(Source.substr(Copied, At - Copied)).Append(Value).size() > Longest)
      return EFI_BUFFER_TOO_SMALL;
    Copied = At += Name.size();
  }
  if (Copied == 0)
    return EFI_SUCCESS;
  Line = TRY(std::move(Replaced.Append(Source.substr(Copied))));
  return Line.size() > Longest ? EFI_BUFFER_TOO_SMALL : EFI_SUCCESS;
}

Result<Text> ExpandCommandLine(TextView CmdLine) {
  CmdLine = Trim(CmdLine);
  if (CmdLine.empty())
    return Text();

  Text Line = TRY(ExpandAlias(CmdLine));
  if (Line.View().contains(kPercent) && EFI_ERROR(ExpandVariables(Line)))
    return Failure(EFI_OUT_OF_RESOURCES);
  TrimBlanks(Line);
  if (AsksForHelp(Line))
    Line.Insert(0, u"help ");
  return Checked(std::move(Line));
}
