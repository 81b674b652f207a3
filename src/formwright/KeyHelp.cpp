// The footer is a grid of three columns. The statement's keys have its first and last rows; the hot keys fill the rows
// above the last, from the right and upwards.
#include "formwright/KeyHelp.h"

#include "formwright/Messages.h"
#include "formwright/Statement.h"
#include "lib/base/Strings.h"

namespace {

using FooterRow = std::array<Glyphs, kFooterColumns>;

// What the footer says for one statement. FirstRow fills the top row, and Arrows, Enter and Escape
// make up the last.
struct KeyHelp {
  bool HotKeys = true;
  TextView Arrows;  // The keys that move the highlight.
  std::array<EFI_STRING_ID, kFooterColumns> FirstRow{};
  EFI_STRING_ID Enter = 0, Escape = 0;
};

constexpr TextView kUpAndDown = u"↑↓";
constexpr TextView kAllArrows = u"↑↓→←";

// Gives nothing for the remaining opcodes, and the footer is then left as it was.
std::optional<KeyHelp> HelpForBrowsing(const DisplayStatementRecord& Statement) {
  KeyHelp Help{.Arrows = IsDateOrTime(Statement) ? kAllArrows : kUpAndDown,
               .FirstRow = {IsAdjustable(Statement) ? LibraryText.AdjustValue : LibraryText.Empty},
               .Escape = LibraryText.Exit};
  switch (KindOf(Statement)) {
    case EFI_IFR_SUBTITLE_OP:
    case EFI_IFR_TEXT_OP: return Help;
    case EFI_IFR_CHECKBOX_OP: Help.Enter = LibraryText.ToggleCheckbox; return Help;
    case EFI_IFR_ONE_OF_OP:
    case EFI_IFR_NUMERIC_OP:
    case EFI_IFR_ORDERED_LIST_OP:
    case EFI_IFR_DATE_OP:
    case EFI_IFR_TIME_OP:
    case EFI_IFR_REF_OP:
    case EFI_IFR_PASSWORD_OP:
    case EFI_IFR_STRING_OP:
    case EFI_IFR_ACTION_OP:
    case EFI_IFR_RESET_BUTTON_OP: Help.Enter = LibraryText.SelectEntry; return Help;
    default: return std::nullopt;
  }
}

// A statement without a dialog keeps its usual help.
std::optional<KeyHelp> HelpForEditing(const DisplayStatementRecord& Statement) {
  // The hot keys are hidden because the form's key loop, which obeys them, does not run while a
  // dialog waits.
  KeyHelp Help{.HotKeys = false, .Enter = LibraryText.CompleteEntry, .Escape = LibraryText.ExitEntry};
  switch (KindOf(Statement)) {
    case EFI_IFR_ORDERED_LIST_OP:
      Help.FirstRow = {LibraryText.MoveUp, LibraryText.Empty, LibraryText.MoveDown};
      [[fallthrough]];
    case EFI_IFR_ONE_OF_OP: Help.Arrows = kUpAndDown; return Help;
    case EFI_IFR_NUMERIC_OP:
      Help.FirstRow[1] =
          RangeOfNumeric(Statement).IsHexadecimal() ? LibraryText.HexadecimalDigits : LibraryText.DecimalDigits;
      return Help;
    case EFI_IFR_DATE_OP:
    case EFI_IFR_TIME_OP: Help.FirstRow[1] = LibraryText.DecimalDigits; return Help;
    case EFI_IFR_PASSWORD_OP:
    case EFI_IFR_STRING_OP: return Help;
    default: return HelpForBrowsing(Statement);
  }
}

// Puts the hot keys of one row of their grid, counted from the bottom, into the cells.
void DrawHotKeyGrid(const Layout& Page, const DisplayFormRecord& Form, INTN GridRow, FooterRow& Cells) {
  // The text of the first column starts one cell in from the border, which costs it two cells, and
  // the right border costs the last column one.
  const INTN Widths[kFooterColumns] = {Page.Third - 2, Page.Third, Page.Third - 1};
  INTN Place = 0;
  for (const DisplayHotKeyRecord& HotKey : ListOf<DisplayHotKeyRecord>(Form.HotKeys)) {
    // Filled from the right: the fifth hot key has Place 4, which gives column 1 and, by the
    // division below, grid row 1, the second from the bottom.
    const INTN Column = kFooterColumns - 1 - Place % kFooterColumns;
    if (Place++ / kFooterColumns == GridRow)
      Cells[Column] = Glyphs(BoundedView(HotKey.HelpText)).Within(Widths[Column]);
  }
}

// A text may run on into the empty cells to its right.
void DrawRow(const Layout& Page, Canvas Row, const FooterRow& Cells) {
  // From right to left: a filled cell takes the row from its column onwards, and the row is
  // shortened to end there. An empty one is passed over, so its cells stay with the text on its
  // left.
  for (INTN Index = kFooterColumns - 1; Index > 0; --Index) {
    if (Cells[Index].Characters.empty())
      continue;
    const INTN Column = Page.Screen.Left + Index * Page.Third;
    Row.Columns(Column, Row.Right).PutPaddedText(Column, Colour::Plain, Cells[Index]);
    Row = Row.Columns(Row.Left, Column);
  }
  Row.PutPaddedText(Row.Left + 1, Colour::Plain, Cells[0]);
}

}  // namespace

void RedrawKeyHelpFooter(const Layout& Page, const DisplayFormRecord& Form, const DisplayStatementRecord* Statement,
                         bool Editing) {
  std::optional<KeyHelp> Help = KeyHelp{.Escape = LibraryText.Exit};
  if (Statement != nullptr)
    Help = Editing ? HelpForEditing(*Statement) : HelpForBrowsing(*Statement);
  if (Page.Modal || !Help)
    return;
  // Escape does not leave the front page, so the footer must not offer it.
  if (Page.Kind == FORM_KIND_FRONT_PAGE && Help->Escape == LibraryText.Exit)
    Help->Escape = LibraryText.Empty;

  const Canvas Inside = Page.Footer().Columns(Page.Screen.Left + 1, Page.Screen.Right - 1);
  const INTN FirstRow = Inside.Top + 1;
  // Inside still has the border's top and bottom rows. With a footer from row 20 to 24, Bottom is
  // 25, so the rows are 21 to 23 and the hot keys start at row 22.
  const INTN LastRow = Inside.Bottom - 2;
  for (INTN Row = FirstRow; Row < LastRow; ++Row) {
    FooterRow Cells;
    // Goes in first, so a hot key that reaches this row replaces the statement's text there.
    if (Row == FirstRow)
      std::ranges::transform(Help->FirstRow, Cells.begin(), LibraryString);
    if (Help->HotKeys)
      DrawHotKeyGrid(Page, Form, LastRow - 1 - Row, Cells);
    DrawRow(Page, Inside.Row(Row), Cells);
  }

  // A named text, since the row's cells refer to its characters without owning them.
  Text Movement(Help->Arrows);
  if (!Movement.empty())
    Movement.Append(LibraryString(LibraryText.MoveHighlight));
  DrawRow(Page, Inside.Row(LastRow), {Movement, LibraryString(Help->Enter), LibraryString(Help->Escape)});
}
