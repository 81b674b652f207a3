// One statement as it stands in the menu: its texts, the lines that they take, and how it is drawn.
#pragma once

#include "formwright/Layout.h"
#include "formwright/OptionText.h"

// The lines of all the options are numbered from the top of the form, whatever is scrolled into view.
struct MenuOptionRecord {
  static Result<MenuOptionRecord> Create(const Layout& Page, const DisplayFormRecord& Form,
                                         DisplayStatementRecord& Statement, bool Nested, INTN FirstLine);

  INTN EndLine() const { return FirstLine + Lines; }
  bool IsChangeable() const { return !Grey && !ReadOnly; }
  bool CanSelectOption() const;

  DisplayStatementRecord* Statement;
  Text Prompt;
  OptionText Value;
  INTN PromptColumn, PromptWidth;
  INTN FirstLine, Lines;
  bool Grey, ReadOnly;
};

// Draws what is visible of an option whose first line belongs on Row. Highlight names the part of a date or time.
void DrawMenuOption(const Layout& Page, const MenuOptionRecord& Option, INTN Row, std::optional<UINTN> Highlight);
