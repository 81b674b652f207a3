// What the text editor and the hex editor share: the frame with its bars, the menu keys, the prompt, the input and the
// file names, and the labels of the function keys.
#pragma once

#include "lib/hii/StringTable.h"
#include "shell/commands/editor/FileNames.h"
#include "shell/commands/editor/Frame.h"
#include "shell/commands/editor/Input.h"
#include "shell/commands/editor/MainMenu.h"
#include "shell/commands/editor/PromptLine.h"
#include "shell/commands/editor/StatusBar.h"
#include "shell/commands/editor/TitleBar.h"

struct EditorMessages : StringTable {
  EFI_STRING_ID F1 = Add(17, u"F1");
  EFI_STRING_ID F2 = Add(18, u"F2");
  EFI_STRING_ID F3 = Add(19, u"F3");
  EFI_STRING_ID F4 = Add(20, u"F4");
  EFI_STRING_ID F5 = Add(21, u"F5");
  EFI_STRING_ID F6 = Add(22, u"F6");
  EFI_STRING_ID F7 = Add(23, u"F7");
  EFI_STRING_ID F8 = Add(24, u"F8");
  EFI_STRING_ID F9 = Add(25, u"F9");
  EFI_STRING_ID F10 = Add(26, u"F10");
  EFI_STRING_ID F11 = Add(27, u"F11");
};
inline constexpr EditorMessages EditorText;

// Frees what the bars, the menu and the prompt hold, when the editor ends whichever way.
class [[nodiscard]] EditorBarsInUse : Pinned {
 public:
  EditorBarsInUse() = default;
  ~EditorBarsInUse() {
    FreeTitleBar();
    FreeStatusText();
    FreeMenuItems();
    FreePromptLine();
  }
};
