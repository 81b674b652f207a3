// Where the parts of a form go on the screen.
#pragma once

#include "formwright/Canvas.h"
#include "uefi/protocol/FormDisplay.h"

enum FormKind : UINT8 { FORM_KIND_SETUP = 1, FORM_KIND_FRONT_PAGE = 2 };

inline constexpr INTN kTitleRows = 3;
inline constexpr INTN kBannerRows = 6;

// The footer has three columns of key help.
inline constexpr INTN kFooterColumns = 3;

struct Layout {
  // A rectangle that leaves the console or is too small for a form is EFI_INVALID_PARAMETER.
  static Result<Layout> Of(const DisplayFormRecord& Form, FormKind Kind);

  // The rows that hold options; a scroll marker has the row above and the row below.
  Canvas OptionRows() const { return Statements.Rows(Statements.Top + 1, Statements.Bottom - 1); }

  // The border of the footer is included, the status line is not.
  Canvas Footer() const { return Screen.Rows(Statements.Bottom, Screen.Bottom - 1); }

  FormKind Kind;
  bool Modal;
  Canvas Screen;
  Canvas Statements;  // Between the title and the footer; a modal form's is inset.
  INTN Third;         // of the screen's width
  INTN PromptColumn, OptionColumn, MarkerColumn;
  INTN HelpColumn;  // Where the options end. A modal form has no help beyond it.
};

// The rectangle of the form shown last, for a dialog that comes between forms. Failing that, the whole console.
Canvas LastScreen();
