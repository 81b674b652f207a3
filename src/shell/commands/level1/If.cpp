// A false "if" moves the script past its branch, so an "else" is only ever reached from a true one.
#include "shell/commands/level1/If.h"

#include "shell/commands/level1/Condition.h"
#include "shell/commands/level1/ScriptTags.h"

namespace {

// Room for both switches and a "not".
constexpr UINTN kSwitchPlaces = 3;

bool HasSwitch(WordList Words, TextView Switch) {
  return std::ranges::any_of(Words.first(std::min(Words.size(), kSwitchPlaces)),
                             [Switch](TextView Word) { return EqualIgnoringCase(Word, Switch); });
}

bool EndsTest(TextView Word) {
  return EqualIgnoringCase(Word, u"then") || EqualIgnoringCase(Word, u"and") || EqualIgnoringCase(Word, u"or");
}

// Strictly from left to right: a true test before "or" and a false one before "and" decide, whatever follows.
Result<bool> EvaluateCondition(const Invocation& Call) {
  WordList Words = Call.Arguments();
  const ComparisonStyle Style{HasSwitch(Words, u"/i"), HasSwitch(Words, u"/s")};
  Words = Words.subspan(Style.CaseInsensitive + Style.ForceString);

  bool Holds = false;
  while (Words.empty() || !EqualIgnoringCase(Words[0], u"then")) {
    const UINTN End = std::ranges::find_if(Words, EndsTest) - Words.begin();
    if (End == Words.size())
      return NoMatching(u"Then", u"If", SHELL_INVALID_PARAMETER);
    Holds = TRY(EvaluateTest(Call, Words.first(End + 1), Style));
    if (EqualIgnoringCase(Words[End], Holds ? u"or" : u"and"))
      return Holds;
    Words = Words.subspan(EqualIgnoringCase(Words[End], u"then") ? End : End + 1);
  }
  if (Words.size() > 1)
    return Call.Fail(SHELL_INVALID_PARAMETER, IfText.TextAfterThen);
  return Holds;
}

}  // namespace

SHELL_STATUS CmdIf(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  const Invocation Call(Level1, u"if");
  ScriptFileRecord& Script = *TRY(RequireScript(Call.Name()));
  TRY(Call.CheckCount(2, MAX_UINTN));
  if (!SeekScriptTag(Script, kForward, kIfBlock))
    return NoMatching(u"EndIf", u"If");

  if (!TRY(EvaluateCondition(Call)) && !SkipToElseOrEndif(Script))
    return Call.Fail(SHELL_INVALID_PARAMETER, IfText.BadSyntaxAfter, Call.Arguments().back());
  return SHELL_SUCCESS;
}

SHELL_STATUS CmdElse(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  const Invocation Call(Level1, u"if");
  TRY(Call.CheckCount(0, 0));
  ScriptFileRecord& Script = *TRY(RequireScript(u"Else"));

  // The second search finds no "if" when each one above has its "else" already.
  if (!SeekScriptTag(Script, kBackward, kIfBlock) || !SeekScriptTag(Script, kBackward, {u"if", u"else"}))
    return NoMatching(u"If", u"Else");
  const auto Endif = SeekScriptTag(Script, kForward, kIfBlock);
  if (!Endif)
    return NoMatching(u"EndIf", u"Else");
  Script.ActiveLine = *Endif;
  return SHELL_SUCCESS;
}

SHELL_STATUS CmdEndif(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  const Invocation Call(Level1, u"if");
  TRY(Call.CheckCount(0, 0));
  if (!SeekScriptTag(*TRY(RequireScript(u"Endif")), kBackward, kIfBlock))
    return NoMatching(u"If", u"EndIf");
  return SHELL_SUCCESS;
}
