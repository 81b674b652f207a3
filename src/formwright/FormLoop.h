// Showing one form until the user does something that the browser must hear of.
#pragma once

#include "uefi/protocol/FormDisplay.h"

EFI_STATUS ShowForm(DisplayFormRecord* Form, DisplayUserInputRecord* UserInput);
void ExitScreen();

// Frees what is kept from one form to the next.
void ForgetForms();
