// A long help text gives the column's last row to a marker, and on later pages its first row too.
#include "formwright/HelpColumn.h"

#include "formwright/Messages.h"

namespace {

constexpr INTN kMarkerRows = 2;

Text HelpOf(EFI_HII_HANDLE Package, const MenuOptionRecord* Option) {
  if (Option == nullptr || !Option->CanSelectOption())
    return Text(EngineString(EngineText.Empty));
  const DisplayStatementRecord& Statement = *Option->Statement;
  Text Help = FetchString(Package, HeaderOf(Statement).Help);
  // The first part stands for the whole clock here.
  if (IsDateOrTime(Statement) && ClockPartOf(Statement, 0) == kUnknownClockPart)
    Help.Append(FetchEngineString(EngineText.ClockFailed));
  return Help;
}

}  // namespace

HelpColumn::HelpColumn(const Layout& Page, EFI_HII_HANDLE Package)
    : mArea(Page.OptionRows().Columns(Page.HelpColumn, Page.Screen.Right)), mPackage(Package) {}

void HelpColumn::Show(const MenuOptionRecord* Option) {
  if (mArea.Width() <= 0)
    return;
  // Options are compared by address, so drawing the same one again keeps the page that TurnPage
  // chose.
  if (std::exchange(mOption, Option) != Option) {
    mHelp = HelpOf(mPackage, Option);
    mPage = mLastPage = 0;
    // A column with no room between the markers shows the beginning only.
    const INTN Lines = CountWrappedLines(mHelp, LineWidth());
    if (Lines > mArea.Height() && mArea.Height() > kMarkerRows) {
      const INTN PerPage = mArea.Height() - kMarkerRows;
      // The first page has one marker and the later ones are counted with two. With 10 rows and 30
      // lines, 9 fit on the first page, 21 remain at 8 a page, and mLastPage is 3.
      const INTN AfterFirstPage = Lines - (mArea.Height() - 1);
      mLastPage = (AfterFirstPage + PerPage - 1) / PerPage;
    }
  }
  Draw();
}

// Does not draw; the next Show does.
void HelpColumn::TurnPage(INTN By) { mPage = std::clamp<INTN>(mPage + By, 0, mLastPage); }

void HelpColumn::DrawMarker(INTN Row, EFI_STRING_ID Marker) const {
  const Text Shown = FetchEngineString(Marker);
  mArea.Row(Row).PutPaddedText(mArea.Left + (mArea.Width() - Glyphs(Shown).Cells()) / 2, Colour::MoreHelp, Shown,
                               Colour::Help);
}

void HelpColumn::Draw() const {
  Canvas Body = mArea;
  Glyphs Rest = mHelp;
  if (mPage > 0) {
    DrawMarker(Body.Top++, EngineText.MoreAbove);
    // Page 1 of a column with 10 rows skips 9 lines, those of page 0, and page 2 skips 17.
    Rest = SkipLines(Rest, LineWidth(), 1 + mPage * (mArea.Height() - kMarkerRows));
  }
  if (mPage < mLastPage)
    DrawMarker(--Body.Bottom, EngineText.MoreBelow);
  // Runs through all the rows even when the text has ended, so that blanks cover the help shown
  // before.
  for (INTN Row = Body.Top; Row < Body.Bottom; ++Row)
    Body.Row(Row).PutPaddedText(Body.Left, Colour::Help, CutLineToWidth(Rest, LineWidth()).value_or(Glyphs()));
}
