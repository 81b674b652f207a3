// The conditions of a form: constants and questions' numbers, compared and combined.
// An expression that is malformed or uses any other operator does not hold.
#pragma once

#include "platform/services/browser/Layout.h"

// Brings Hidden and Grey of every condition up to date.
void EvaluateConditions(Layout& Set);

// The first check of that kind, such as EFI_IFR_INCONSISTENT_IF_OP, that objects to the question; or nullptr.
const Detail* FindObjection(Layout& Set, const Statement& Asked, UINT8 Kind);
