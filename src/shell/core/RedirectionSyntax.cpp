// The twenty redirection operators and the names that follow them.
#include "shell/core/RedirectionSyntax.h"

#include "shell/core/Splitting.h"

namespace {

enum OperatorTrait : UINT8 {
  kVariable = 1,
  kAppend = 2,
  kAscii = 4,
  kOneChoice = 8,  // Of the operators so marked, only the first that occurs is looked for.
};

struct Operator {
  TextView Spelling;
  Stream Which;
  UINT8 Traits = 0;
};

constexpr Operator kOperators[] = {
    {u" 2>>v ", kStdErr, kVariable | kAppend},
    {u" 1>>v ", kStdOut, kVariable | kAppend | kOneChoice},
    {u" >>v ", kStdOut, kVariable | kAppend | kOneChoice},
    {u" >v ", kStdOut, kVariable | kOneChoice},
    {u" 1>>a ", kStdOut, kAppend | kAscii},
    {u" 1>> ", kStdOut, kAppend},
    {u" >> ", kStdOut, kAppend},
    {u" >>a ", kStdOut, kAppend | kAscii},
    {u" 1>a ", kStdOut, kAscii},
    {u" >a ", kStdOut, kAscii},
    {u" 2>> ", kStdErr, kAppend},
    {u" 2>v ", kStdErr, kVariable},
    {u" 1>v ", kStdOut, kVariable},
    {u" 2>a ", kStdErr, kAscii},
    {u" 2> ", kStdErr},
    {u" 1> ", kStdOut},
    {u" > ", kStdOut},
    {u" < ", kStdIn},
    {u" <a ", kStdIn, kAscii},
    {u" <v ", kStdIn, kVariable},
};

// What follows a double quote that is never closed is hidden too: that line will not run, so it must replace no file.
Text WithQuotedPartsBlanked(TextView Line) {
  Text Mask(Line);
  for (UINTN Open, From = 0; (Open = FindUnescapedChar(Mask, kQuote, From)) != kNowhere;) {
    const UINTN Close = std::min(FindUnescapedChar(Mask, kQuote, Open + 1), Mask.size());
    std::fill(Mask.begin() + Open + 1, Mask.begin() + Close, u' ');
    From = Close + 1;
  }
  return Mask;
}

TextView CleanRedirectFileName(TextView Rest) {
  SkipSpaces(Rest);
  const CHAR16 End = TakePrefix(Rest, u"\"") ? kQuote : u' ';
  return TakeUntil(Rest, End);
}

TextView CleanRedirectVariableName(TextView Rest) {
  SkipSpaces(Rest);
  return CleanRedirectFileName(TakePrefix(Rest, u"%") ? TakeUntil(Rest, u'%') : Rest);
}

}  // namespace

Result<RedirectTargets> TakeRedirections(Text& Line) {
  Text Mask = TRY(WithQuotedPartsBlanked(Line));
  RedirectTargets Targets;
  UINTN Earliest = Line.size();
  bool ChoiceMade = false;
  for (const auto& [Spelling, Which, Traits] : kOperators) {
    const UINTN At = (Traits & kOneChoice) && ChoiceMade ? kNowhere : Mask.View().find(Spelling);
    if (At == kNowhere)
      continue;
    ChoiceMade |= (Traits & kOneChoice) != 0;
    Earliest = std::min(Earliest, At);
    std::fill_n(Mask.begin() + At, Spelling.size(), u' ');
    if (Mask.View().contains(Spelling))
      return Failure(EFI_NOT_FOUND);

    const TextView After = Line.View().substr(At + Spelling.size());
    const TextView Name = Traits & kVariable ? CleanRedirectVariableName(After) : CleanRedirectFileName(After);
    if (Name.empty() || !Targets[Which].Name.empty())
      return Failure(EFI_INVALID_PARAMETER);
    Targets[Which] = {TRY(Text(Name)), (Traits & kVariable) != 0, (Traits & kAppend) != 0, (Traits & kAscii) != 0};
  }
  Line.Truncate(Earliest);
  return Targets;
}
