// A message in a box in the middle of the console.
#pragma once

#include <initializer_list>

#include "lib/base/Format.h"
#include "uefi/protocol/SimpleTextInput.h"
#include "uefi/protocol/SimpleTextOutput.h"

// Shows the lines, each centred and cut to fit, and waits for a key. The colours and the cursor are then as they
// were, but the box stays until it is painted over.
EFI_INPUT_KEY PlatPopupBox(UINTN Attribute, std::initializer_list<TextView> Lines);

// How a form refuses what was typed: the complaint in a box, and Status.
EFI_STATUS PopupComplaint(TextView Complaint, EFI_STATUS Status = EFI_INVALID_PARAMETER);
// EFI_SUCCESS when IsSound, or else the complaint and EFI_INVALID_PARAMETER.
EFI_STATUS RequireOrComplain(bool IsSound, TextView Complaint);

// The wait alone. A keyboard that fails gives an empty key.
EFI_INPUT_KEY WaitForKeyStroke();
