// Reading the answers to questions from the keyboard.
#include "shell/library/Prompt.h"

#include "lib/base/Strings.h"
#include "lib/hii/Hii.h"
#include "shell/library/Binding.h"
#include "shell/library/Print.h"
#include "uefi/protocol/SimpleTextInput.h"

namespace {

constexpr CHAR16 kLastAscii = 0x7F;

// A console need not deliver Ctrl-C as a key, so the wait ends at a break too. Firmware that will not wait for the
// break, a plain event, is waited on for the key alone: its Ctrl-C is heard as the key arrives.
Result<CHAR16> ReadCharacter(bool HeedBreak = true) {
  if (HeedBreak && IsBreakRequested())
    return Failure(EFI_ABORTED);
  EFI_EVENT Events[] = {gST->ConIn->WaitForKey, HeedBreak && gShell != nullptr ? gShell->ExecutionBreak : nullptr};
  UINTN Signalled = 0;
  if (EFI_ERROR(gBS->WaitForEvent(Events[1] != nullptr ? 2 : 1, Events, &Signalled)))
    gBS->WaitForEvent(1, Events, &Signalled);
  if (Signalled == 1 || (HeedBreak && IsBreakRequested()))
    return Failure(EFI_ABORTED);

  EFI_INPUT_KEY Key{};
  TRY(gST->ConIn->ReadKeyStroke(gST->ConIn, &Key));
  return Key.UnicodeChar;
}

void Echo(CHAR16 Character) {
  if (Character != 0)
    WriteToStandardOutput({&Character, 1});
}

std::optional<PromptAnswer> AnswerOf(PromptKind Kind, CHAR16 Character) {
  const CHAR16 Letter = ToUpper(Character);
  if (Kind == PROMPT_QUIT_CONTINUE)
    return Letter == u'Q' ? ANSWER_QUIT : ANSWER_CONTINUE;
  if (Kind == PROMPT_ANY_KEY || Kind == PROMPT_ENTER)
    return Kind == PROMPT_ANY_KEY || Letter == u'\r' ? std::optional(ANSWER_CONTINUE) : std::nullopt;
  if (Letter == u'Y')
    return ANSWER_YES;
  if (Letter == u'N')
    return ANSWER_NO;
  if (Letter == u'C' && Kind != PROMPT_YES_NO)
    return ANSWER_CANCEL;
  if (Letter == u'A' && Kind == PROMPT_YES_NO_ALL_CANCEL)
    return ANSWER_ALL;
  return std::nullopt;
}

bool IsEchoed(PromptKind Kind, CHAR16 Character) {
  return Kind == PROMPT_YES_NO_ALL_CANCEL ? Character >= u' ' && Character <= kLastAscii : Kind != PROMPT_ANY_KEY;
}

// Shows the prompt, and ends the line when the question is over.
struct Question {
  explicit Question(TextView Prompt) { Print(u"%s", Prompt); }
  ~Question() { WriteToStandardOutput(u"\r\n"); }
};

}  // namespace

Result<PromptAnswer> PromptForAnswer(PromptKind Kind, TextView Prompt) {
  const Question Asked(Prompt);
  while (true) {
    const CHAR16 Character = TRY(ReadCharacter(Kind != PROMPT_QUIT_CONTINUE));
    if (IsEchoed(Kind, Character))
      Echo(Character);
    if (const auto Answer = AnswerOf(Kind, Character))
      return *Answer;
  }
}

Result<PromptAnswer> PromptForAnswerHii(PromptKind Kind, EFI_HII_HANDLE HiiHandle, EFI_STRING_ID Prompt) {
  const Result<Text> Wording = LookupHiiString(HiiHandle, Prompt);
  return PromptForAnswer(Kind, Wording ? Wording->View() : TextView());
}

Result<Text> PromptForFreeText(TextView Prompt) {
  const Question Asked(Prompt);
  Text Typed;
  while (true) {
    const CHAR16 Character = TRY(ReadCharacter());
    Echo(Character);
    if (Character == u'\r')
      return Checked(std::move(Typed));
    if (Character != 0)
      Typed.Append(Character);
  }
}
