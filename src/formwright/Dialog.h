// Reading keys, and the boxes of text lines in which the engine tells and asks things.
#pragma once

#include <initializer_list>

#include "formwright/Layout.h"

EFI_INPUT_KEY ReadKey();

// Gives nothing if Other, which may be nullptr, is signalled before a key comes.
std::optional<EFI_INPUT_KEY> ReadKeyUnless(EFI_EVENT Other);

inline bool IsEnter(EFI_INPUT_KEY Key) { return Key.UnicodeChar == CHAR_CARRIAGE_RETURN; }
inline bool IsEscape(EFI_INPUT_KEY Key) { return Key.ScanCode == SCAN_ESC; }

// Whether the key is the answer's first letter, in either case.
bool IsAnswer(EFI_INPUT_KEY Key, TextView Answer);

// Draws a box whose side borders are Width apart, and gives what is inside. A line that begins with a blank is an input
// field.
Canvas ShowTextLinesBox(const Canvas& Screen, INTN FirstRow, INTN Width, std::initializer_list<TextView> Lines);

// The same in the middle of the screen, as wide as its lines need.
void ShowDialogBox(const Canvas& Screen, std::initializer_list<TextView> Lines);

// Waits for Enter.
void ShowMessage(const Canvas& Screen, TextView Message);

enum class Reply : UINT8 { Yes, No, Escape };

struct Question {
  TextView Asked, Prompt, Yes, No;
  bool MayEscape;
};
Reply Ask(const Canvas& Screen, const Question& Put);

UINTN FormDisplayAskSaveChanges();
