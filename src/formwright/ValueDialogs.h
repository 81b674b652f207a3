// The dialogs in which a question gets a new value. One that is left with Esc, or that changes nothing where it can
// tell, gives EFI_DEVICE_ERROR. A new value's buffer is the caller's.
#pragma once

#include "formwright/Layout.h"

Result<QuestionValue> EditString(const Layout& Page, EFI_HII_HANDLE Package, const DisplayStatementRecord& Statement,
                                 EFI_STRING_ID StoreUnder);

// A value without a buffer means that the password stays, and that the browser knows why.
Result<QuestionValue> EditPassword(const Layout& Page, DisplayFormRecord& Form, DisplayStatementRecord& Statement);

// For a one-of or an ordered list.
Result<QuestionValue> ChooseFromOptionList(const Layout& Page, EFI_HII_HANDLE Package,
                                           const DisplayStatementRecord& Statement);

enum class Adjustment : UINT8 { None, Increase, Decrease };

// For a numeric or one part of a date or time, edited in place on Row. The number is typed unless there is a First
// step.
Result<QuestionValue> EditNumericValue(const Layout& Page, INTN Row, const DisplayStatementRecord& Statement,
                                       UINTN Part, Adjustment First);
