// A loop's state hangs on its "for" line, which runs again for each pass and either hands out a value or leaves.
#include "shell/commands/level1/For.h"

#include "shell/commands/level1/ScriptTags.h"
#include "shell/core/Splitting.h"
#include "shell/library/FileSearch.h"

namespace {

constexpr UINTN kLongestBound = 6;

LoopVariable* FindLoopVariable(ScriptFileRecord& Script, TextView Name) {
  for (LoopVariable& Variable : Script.LoopVariables)
    if (Variable.Name == Name)
      return &Variable;
  return nullptr;
}

EFI_STATUS PutLoopVariable(ScriptFileRecord& Script, TextView Name, TextView Value) {
  if (LoopVariable* const Variable = FindLoopVariable(Script, Name))
    return Variable->Value.Assign(Value).Status();
  Text OwnName = TRY(Text(Name));
  return Script.LoopVariables.Append({std::move(OwnName), TRY(Text(Value))});
}

void DropLoopVariable(ScriptFileRecord& Script, TextView Name) {
  Script.LoopVariables.EraseIf([Name](const LoopVariable& Variable) { return Variable.Name == Name; });
}

bool IsIndexVariable(TextView Word) {
  return Word.size() == 2 && Word[0] == u'%' && ToUpper(Word[1]) >= u'A' && ToUpper(Word[1]) <= u'Z';
}

// Removes the loop's variable from the front of Words. One that an earlier loop has left behind was replaced by its
// value there, as in any line, so its name is taken from the line as it was written.
TextView TakeIndexVariable(ScriptFileRecord& Script, WordList& Words) {
  TextView Written = Script.Lines[Script.ActiveLine].Text;
  TakeWord(Written);
  const TextView Name = TakeWord(Written);
  if (const LoopVariable* const Earlier = FindLoopVariable(Script, Name)) {
    for (TextView Value = Earlier->Value; !TakeWord(Value).empty() && !Words.empty();)
      Words = Words.subspan(1);
    return Name;
  }
  return Words.empty() ? TextView() : std::exchange(Words, Words.subspan(1)).front();
}

Failure BadArgument(const Invocation& Call, TextView Argument) {
  return Call.FailPlainly(SHELL_INVALID_PARAMETER, ForText.BadArgument, Argument,
                          GetActiveScript()->ActiveLineNumber());
}

// The value goes into the loop's lines as text, where a "^" or a "%" would be read as syntax: so a file on the volume
// could make a command in the loop act on another file. Escaped, a matched name reaches each command as it is.
Text Literally(TextView Name) {
  Text Escaped;
  for (const CHAR16 Character : Name)
    (Character == kEscape || Character == u'%' ? Escaped.Append(kEscape) : Escaped).Append(Character);
  return Escaped;
}

EFI_STATUS AddItem(ForLoopInfo& Loop, const CHAR16* Word) {
  TextView Item = Word;
  if (Item.find_first_of(u"*?[]") != TextView::npos) {
    if (const Result<FileList> Files = OpenWildcardFileList(Word)) {
      for (const EFI_SHELL_FILE_INFO& Match : *Files)
        TRY(Loop.Items.Append(TRY(Literally(Match.FullName))));
      return EFI_SUCCESS;
    }
  }
  return Loop.Items.Append(TRY(Text(WithoutEnclosingQuotes(Item))));
}

std::optional<INT64> ParseLoopBound(TextView Bound) {
  const bool Negative = TakePrefix(Bound, u"-");
  const Result<UINT64> Magnitude = ParseUint64Text(Bound);
  if (!Magnitude || Bound.size() > kLongestBound || !IsDigit(Bound[0]))
    return std::nullopt;
  return static_cast<INT64>(*Magnitude) * (Negative ? -1 : 1);
}

// "(start end [step])", with no blank before the ")".
bool ParseRange(TextView Range, ForLoopInfo& Loop) {
  Range = Range.substr(0, Range.find_last_not_of(u' ') + 1);
  if (!TakePrefix(Range, u"(") || !Range.ends_with(u')'))
    return false;
  Range.remove_suffix(1);

  const auto Start = ParseLoopBound(TakeWord(Range));
  const auto End = ParseLoopBound(TakeWord(Range));
  if (!Start || !End)
    return false;
  Loop.Current = *Start;
  Loop.End = *End;
  Loop.Step = *End > *Start ? 1 : -1;
  if (!Range.empty())
    Loop.Step = ParseLoopBound(TakeWord(Range)).value_or(0);
  return Loop.Step != 0 && Range.empty();
}

EFI_STATUS ReadRange(const Invocation& Call, WordList Words, ForLoopInfo& Loop) {
  if (std::ranges::any_of(Words.first(Words.size() - 1), [](TextView Word) { return Word.contains(u')'); }))
    return EFI_INVALID_PARAMETER;
  const Text Range = TRY(JoinWords(Words));
  return ParseRange(Range, Loop) ? EFI_SUCCESS : BadArgument(Call, Range);
}

Result<Owned<ForLoopInfo>> StartLoop(const Invocation& Call, ScriptFileRecord& Script) {
  WordList Words = Call.Arguments();
  const TextView Name = TakeIndexVariable(Script, Words);
  if (Words.size() < 2)
    return Call.TooFew();
  if (!SeekScriptTag(Script, kForward, kForBlock))
    return NoMatching(u"EndFor", u"For");
  if (!IsIndexVariable(Name))
    return Call.FailPlainly(SHELL_INVALID_PARAMETER, ForText.BadIndexVariable, Name);

  Owned<ForLoopInfo> Loop = TRY(Make<ForLoopInfo>());
  TRY(Loop->VariableName.Assign(Name));
  Loop->DropVariableAtEnd = FindLoopVariable(Script, Name) == nullptr;
  if (EqualIgnoringCase(Words[0], u"in")) {
    for (const CHAR16* const Word : Words.subspan(1))
      TRY(AddItem(*Loop, Word));
  } else if (EqualIgnoringCase(Words[0], u"run")) {
    TRY(ReadRange(Call, Words.subspan(1), *Loop));
  } else {
    return BadArgument(Call, Words[0]);
  }
  return Loop;
}

// These two set the variable, and tell whether there is another pass.
Result<bool> NextItem(ScriptFileRecord& Script, ForLoopInfo& Loop, bool FirstPass) {
  if (FirstPass)
    Loop.NextItem = 0;
  if (Loop.NextItem == Loop.Items.size())
    return false;
  TRY(PutLoopVariable(Script, Loop.VariableName, Loop.Items[Loop.NextItem++]));
  return true;
}

Result<bool> NextNumber(ScriptFileRecord& Script, ForLoopInfo& Loop, bool FirstPass) {
  if (!FirstPass)
    Loop.Current += Loop.Step;
  CHAR16 Digits[sizeof "-2147483648"];
  TRY(PutLoopVariable(Script, Loop.VariableName, PlatFormatToBuffer(Digits, u"%d", Loop.Current)));
  return Loop.Step > 0 ? Loop.Current <= Loop.End : Loop.Current >= Loop.End;
}

SHELL_STATUS EndLoop(ScriptFileRecord& Script, Owned<ForLoopInfo> Loop) {
  if (Loop->DropVariableAtEnd)
    DropLoopVariable(Script, Loop->VariableName);
  const auto Endfor = SeekScriptTag(Script, kForward, kForBlock);
  if (!Endfor)
    return NoMatching(u"EndFor", u"For");
  Script.ActiveLine = *Endfor + 1;
  return SHELL_SUCCESS;
}

}  // namespace

SHELL_STATUS CmdFor(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  const Invocation Call(Level1, u"for");
  ScriptFileRecord& Script = *TRY(RequireScript(Call.Name()));

  // In a pipe, an earlier command of the same line may have moved the script to its end.
  if (Script.ActiveLine >= Script.Lines.size())
    return NoMatching(u"EndFor", u"For");

  ScriptLine& Line = Script.Lines[Script.ActiveLine];
  const bool FirstPass = std::exchange(Line.ResetPending, false) || !Line.LoopState;
  if (!Line.LoopState)
    Line.LoopState = TRY(StartLoop(Call, Script));

  ForLoopInfo& Loop = *Line.LoopState;
  if (TRY(Loop.Step == 0 ? NextItem(Script, Loop, FirstPass) : NextNumber(Script, Loop, FirstPass)))
    return SHELL_SUCCESS;
  return EndLoop(Script, std::move(Line.LoopState));
}

SHELL_STATUS CmdEndfor(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  const Invocation Call(Level1, u"endfor");
  ScriptFileRecord& Script = *TRY(RequireScript(Call.Name()));
  TRY(Call.CheckCount(0, 0));

  const auto For = SeekScriptTag(Script, kBackward, kForBlock);
  if (!For)
    return NoMatching(u"For", u"EndFor", SHELL_NOT_FOUND);
  Script.ActiveLine = *For;
  return SHELL_SUCCESS;
}
