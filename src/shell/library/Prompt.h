// Questions to the user. Each ends by starting a new line; Ctrl-C is EFI_ABORTED.
#pragma once

#include "lib/base/Text.h"

enum class PromptKind : UINT32 {
  PROMPT_YES_NO = 0,
  PROMPT_YES_NO_CANCEL = 1,
  PROMPT_QUIT_CONTINUE = 3,  // One key: "q" quits and any other, even Ctrl-C, continues.
  PROMPT_YES_NO_ALL_CANCEL = 4,
  PROMPT_ENTER = 5,
  PROMPT_ANY_KEY = 6,
};
using enum PromptKind;

enum class PromptAnswer : UINT32 { ANSWER_YES, ANSWER_NO, ANSWER_CANCEL, ANSWER_QUIT, ANSWER_CONTINUE, ANSWER_ALL };
using enum PromptAnswer;

Result<PromptAnswer> PromptForAnswer(PromptKind Kind, TextView Prompt = {});
Result<PromptAnswer> PromptForAnswerHii(PromptKind Kind, EFI_HII_HANDLE HiiHandle, EFI_STRING_ID Prompt);

// What is typed up to Enter.
Result<Text> PromptForFreeText(TextView Prompt = {});
