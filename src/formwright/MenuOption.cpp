// Measuring and drawing one option.
#include "formwright/MenuOption.h"

#include "formwright/Messages.h"

namespace {

constexpr INTN kNestedIndent = 2;
constexpr INTN kReferenceMarkerLead = 2;

// The cells left free after a prompt.
constexpr INTN kGapBeforeValue = 1, kGapBeforeHelp = 2, kModalMargin = 3;

bool HasOptionColumn(const DisplayStatementRecord& Statement) {
  switch (KindOf(Statement)) {
    case EFI_IFR_SUBTITLE_OP:
    case EFI_IFR_PASSWORD_OP:
    case EFI_IFR_ACTION_OP:
    case EFI_IFR_RESET_BUTTON_OP:
    case EFI_IFR_REF_OP: return false;
    case EFI_IFR_TEXT_OP: return FieldsOf<EFI_IFR_TEXT>(Statement).TextTwo != 0;
    default: return true;
  }
}

INTN ComputePromptWidth(const Layout& Page, const DisplayStatementRecord& Statement, INTN Column) {
  if (HasOptionColumn(Statement))
    return Page.OptionColumn - kGapBeforeValue - Column;
  return Page.HelpColumn - (Page.Modal ? kModalMargin : kGapBeforeHelp) - Column;
}

INTN ValueWidth(const Layout& Page) { return Page.HelpColumn - 1 - Page.OptionColumn; }

Colour ColourOf(const MenuOptionRecord& Option) {
  if (Option.Grey)
    return Colour::Grey;
  return KindOf(*Option.Statement) == EFI_IFR_SUBTITLE_OP ? Colour::Subtitle : Colour::Field;
}

// Fills Area with the lines of a text, after the first Skipped.
void WriteOptionText(const Canvas& Area, Glyphs Whole, INTN Width, INTN Skipped, Colour Ink, Colour Padding) {
  Whole = SkipLines(Whole, Width, Skipped);
  for (INTN Row = Area.Top; Row < Area.Bottom; ++Row)
    Area.Row(Row).PutPaddedText(Area.Left, Ink, CutLineToWidth(Whole, Width).value_or(Glyphs()), Padding);
}

void DrawClock(const Canvas& Row, const DisplayStatementRecord& Statement, Colour Ink, std::optional<UINTN> Highlight) {
  INTN Column = Row.Left;
  for (UINTN Part = 0; Part < kClockParts; ++Part)
    Column = Row.PutTextAt(Column, Part == Highlight ? Colour::Highlight : Ink, FormatClockPart(Statement, Part));
  Row.Columns(Column, Row.Right).Fill(Ink);
}

}  // namespace

Result<MenuOptionRecord> MenuOptionRecord::Create(const Layout& Page, const DisplayFormRecord& Form,
                                                  DisplayStatementRecord& Statement, bool Nested, INTN FirstLine) {
  Text Prompt = TRY(FetchString(Form.HiiHandle, HeaderOf(Statement).Prompt));
  OptionText Value = TRY(BuildOptionText(Form.HiiHandle, Statement));
  const INTN Column = Page.PromptColumn + (Nested ? kNestedIndent : 0);
  const INTN Width = ComputePromptWidth(Page, Statement, Column);
  INTN Lines = 1;
  if (!IsDateOrTime(Statement))
    Lines = std::max({Lines, CountWrappedLines(Prompt, Width), CountWrappedLines(Value.Shown, ValueWidth(Page))});
  return MenuOptionRecord{
      .Statement = &Statement,
      .Prompt = std::move(Prompt),
      .Value = std::move(Value),
      .PromptColumn = Column,
      .PromptWidth = Width,
      .FirstLine = FirstLine,
      .Lines = Lines,
      .Grey = (Statement.Attribute & (DisplayStatementRecord::kGrey | DisplayStatementRecord::kLocked)) != 0 ||
              (Form.Attribute & DisplayFormRecord::kAllGrey) != 0,
      .ReadOnly = (Statement.Attribute & DisplayStatementRecord::kReadOnly) != 0,
  };
}

bool MenuOptionRecord::CanSelectOption() const {
  return KindOf(*Statement) != EFI_IFR_SUBTITLE_OP && IsChangeable() && !(Prompt.empty() && Value.Shown.empty());
}

void DrawMenuOption(const Layout& Page, const MenuOptionRecord& Option, INTN Row, std::optional<UINTN> Highlight) {
  const DisplayStatementRecord& Statement = *Option.Statement;
  const Canvas Area = Page.OptionRows().Rows(Row, Row + Option.Lines);
  const INTN Skipped = Area.Top - Row;
  const Colour Normal = ColourOf(Option);
  const Colour Marked = Highlight ? Colour::Highlight : Normal;

  Area.Columns(Area.Left, Option.PromptColumn).Fill(Normal);
  if (KindOf(Statement) == EFI_IFR_REF_OP)
    Area.Row(Area.Top).PutGlyphAt(Option.PromptColumn - kReferenceMarkerLead, Normal, GEOMETRICSHAPE_RIGHT_TRIANGLE);

  // The highlight is on the value, where there is one to change.
  const bool PromptMarked = Option.Value.Shown.empty() || KindOf(Statement) == EFI_IFR_TEXT_OP;
  const INTN PromptEnd = HasOptionColumn(Statement) ? Page.OptionColumn : Page.HelpColumn;
  WriteOptionText(Area.Columns(Option.PromptColumn, PromptEnd), Option.Prompt, Option.PromptWidth, Skipped,
                  PromptMarked ? Marked : Normal, Normal);

  const Canvas ValueArea = Area.Columns(PromptEnd, Page.HelpColumn);
  if (IsDateOrTime(Statement))
    DrawClock(ValueArea, Statement, Normal, Highlight);
  else
    WriteOptionText(ValueArea, Option.Value.Shown, ValueWidth(Page), Skipped, Marked, Normal);
}
