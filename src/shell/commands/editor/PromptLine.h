// The question that takes the place of the status bar for a moment, and its answer.
#pragma once

#include "shell/commands/editor/Frame.h"

EFI_STATUS SetPromptText(TextView Question);
// The answer may hold Limit characters.
EFI_STATUS SetPromptLimit(UINTN Limit);
void FreePromptLine();

// Asks the question set last. EFI_NOT_READY when Esc was pressed, and then the answer is empty. A question with
// "Yes/No" in it takes one letter and shows none: the cursor stays where it was in the editing area.
EFI_STATUS ReadPromptInput(const FrameSize& Size);
TextView PromptAnswer();

// Shows the end of the answer that fits behind the question, and the cursor after it.
void DrawPromptLine(const FrameSize& Size);

// Sets the question and the limit and asks it.
Result<Text> AskForText(TextView Question, UINTN Limit, const FrameSize& Size);

// "File to Save: [NAME]", cut to 50 characters with "...]" at its end when the name is long.
Result<Text> SaveQuestion(TextView Name);

// Asks until one of Letters is typed, in either case, and gives it in upper case. Other keys are ignored, and Esc is
// EFI_NOT_READY.
Result<CHAR16> AskForLetter(TextView Question, TextView Letters, const FrameSize& Size);
