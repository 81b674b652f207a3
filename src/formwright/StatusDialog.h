// The message or question with which the browser's status is shown in place of a form.
#pragma once

#include "uefi/protocol/FormDisplay.h"

void ShowBrowserStatus(const DisplayFormRecord& Form, DisplayUserInputRecord& Input);
