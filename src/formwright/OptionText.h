// How a statement's value reads in the option column.
#pragma once

#include "formwright/Glyphs.h"
#include "formwright/Statement.h"

struct OptionText {
  Text Shown;

  // The stored value does not agree with the options. What is shown is the nearest that does.
  bool Mismatched = false;
};

// A text statement's second text counts as its value.
Result<OptionText> BuildOptionText(EFI_HII_HANDLE Package, const DisplayStatementRecord& Statement);

// The value to store in place of a mismatched one. Its buffer is the caller's.
Result<QuestionValue> RepairedValue(const DisplayStatementRecord& Statement);

// Without the brackets; empty when the question asks for a display that does not exist.
Text FormatNumericValue(const NumberRange& Range, Number Value);

// A number in its brackets, or one part of "[12/31/2024]" or "[23:59:00]" with the punctuation that belongs to it.
struct NumberField {
  INTN Offset;  // from the option column
  TextView Opening;
  INTN Digits;
  TextView Closing;
};

NumberField ClockFieldOf(const DisplayStatementRecord& Statement, UINTN Part);
Text FormatClockPart(const DisplayStatementRecord& Statement, UINTN Part);
