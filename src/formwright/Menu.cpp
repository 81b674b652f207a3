// The rules of movement, and drawing the page.
#include "formwright/Menu.h"

namespace {

const MenuOptionRecord* LastSelectable(std::span<const MenuOptionRecord> Options) {
  const auto Found =
      std::find_if(Options.rbegin(), Options.rend(), [](auto& Option) { return Option.CanSelectOption(); });
  return Found != Options.rend() ? &*Found : nullptr;
}

}  // namespace

EFI_STATUS Menu::CreateOptionRecords(const DisplayFormRecord& Form) {
  const auto Add = [&](DisplayStatementRecord& Statement, bool Nested) -> EFI_STATUS {
    return mMenuOption.Append(TRY(MenuOptionRecord::Create(mPage, Form, Statement, Nested, TotalLines())));
  };
  EFI_STATUS Status = EFI_SUCCESS;
  ForEachStatement(Form.Statements, [&](DisplayStatementRecord& Statement, bool Nested) {
    if (!EFI_ERROR(Status) && KindOf(Statement) != EFI_IFR_GUID_OP)
      Status = Add(Statement, Nested);
  });
  return Status;
}

std::span<const MenuOptionRecord> Menu::VisibleOptions() const {
  return {std::ranges::upper_bound(mMenuOption, mTopLine, {}, &MenuOptionRecord::EndLine),
          std::ranges::lower_bound(mMenuOption, mTopLine + PageLines(), {}, &MenuOptionRecord::FirstLine)};
}

bool Menu::IsVisible(const MenuOptionRecord& Option) const {
  return Option.EndLine() > mTopLine && Option.FirstLine < mTopLine + PageLines();
}

void Menu::Highlight(const MenuOptionRecord& Option) {
  mHighlight = &Option - mMenuOption.data();
  mPart = 0;
}

void Menu::Place(const MenuOptionRecord& Option, UINTN Part, std::optional<INTN> TopLine) {
  Highlight(Option);
  mPart = IsDateOrTime(*Option.Statement) ? Part : 0;
  mTopLine = TopLine.value_or(0);
  if (!TopLine || !IsVisible(Option))
    mTopLine = std::clamp<INTN>(Option.EndLine() - PageLines(), 0, Option.FirstLine);
}

void Menu::ShowPage(INTN TopLine) {
  mTopLine = std::max<INTN>(TopLine, 0);
  const auto Visible = VisibleOptions();
  const auto Found = std::ranges::find_if(Visible, &MenuOptionRecord::CanSelectOption);
  Highlight(Found != Visible.end() ? *Found : Visible.front());
}

void Menu::WrapToEnd() {
  const MenuOptionRecord* const Last = LastSelectable(mMenuOption);
  Place(Last != nullptr ? *Last : mMenuOption.back(), 0, std::max<INTN>(TotalLines() - PageLines(), 0));
}

// A long run of options that cannot be selected is scrolled through, either way, so that it can be read: first as far
// as keeps the highlight in view, then by pages.
void Menu::MoveUp() {
  const MenuOptionRecord& Current = *Highlighted();
  INTN Reach = Current.EndLine() - PageLines();
  if (Reach >= mTopLine)
    Reach = mTopLine - PageLines();
  Reach = std::max<INTN>(std::min(Reach, Current.FirstLine - 1), 0);

  const MenuOptionRecord* const Nearest = std::ranges::upper_bound(mMenuOption, Reach, {}, &MenuOptionRecord::EndLine);
  if (const MenuOptionRecord* const Previous = LastSelectable({Nearest, &Current})) {
    Highlight(*Previous);
    mTopLine = std::min(mTopLine, Previous->FirstLine);
  } else if (mTopLine == 0) {
    WrapToEnd();
  } else {
    mTopLine = Reach;
    if (!IsVisible(Current))
      Highlight(*Nearest);
  }
}

void Menu::MoveDown() {
  const MenuOptionRecord& Current = *Highlighted();
  const INTN Bottom = mTopLine + PageLines();
  INTN Reach = Current.FirstLine + PageLines();
  if (Reach <= Bottom)
    Reach = Bottom + PageLines();
  Reach = std::min(std::max(Reach, Current.EndLine() + 1), TotalLines());

  const MenuOptionRecord* const Beyond = std::ranges::lower_bound(mMenuOption, Reach, {}, &MenuOptionRecord::FirstLine);
  const std::span<const MenuOptionRecord> Within(&Current + 1, Beyond);
  if (const auto Next = std::ranges::find_if(Within, &MenuOptionRecord::CanSelectOption); Next != Within.end()) {
    Highlight(*Next);
    mTopLine = std::max(mTopLine, Next->EndLine() - PageLines());
  } else if (Bottom >= TotalLines()) {
    MoveToTop();
  } else {
    mTopLine = Reach - PageLines();
    if (!IsVisible(Current))
      Highlight(VisibleOptions().front());
  }
}

void Menu::MovePageUp() { ShowPage(mTopLine - PageLines()); }

void Menu::MovePageDown() {
  if (mTopLine + PageLines() < TotalLines())
    ShowPage(mTopLine + PageLines());
  else if (const MenuOptionRecord* const Last = LastSelectable(VisibleOptions()))
    Highlight(*Last);
}

void Menu::DrawOption(const MenuOptionRecord& Option) const {
  const bool Marked = &Option == Highlighted() && Option.CanSelectOption();
  DrawMenuOption(mPage, Option, RowOf(Option), Marked ? std::optional(mPart) : std::nullopt);
}

void Menu::DrawScrollMarker(INTN Row, CHAR16 Marker) const {
  const TextView Shown(&Marker, Marker != 0);
  mPage.Statements.Row(Row).PutPaddedText(mPage.MarkerColumn, Colour::ScrollMarker, Shown, Colour::Field);
}

void Menu::Draw(bool Everything) {
  const View Before = std::exchange(mDrawn, {mHighlight, mTopLine});
  if (!Everything && Before.TopLine == mTopLine) {
    if (Before.Highlight != mHighlight)
      DrawOption(mMenuOption[Before.Highlight]);
    if (!mMenuOption.empty())
      DrawOption(mMenuOption[mHighlight]);
    return;
  }

  const Canvas Rows = mPage.OptionRows();
  DrawScrollMarker(Rows.Top - 1, mTopLine > 0 ? ARROW_UP : 0);
  for (const MenuOptionRecord& Option : VisibleOptions())
    DrawOption(Option);
  Rows.Rows(Rows.Top + TotalLines() - mTopLine, Rows.Bottom).Columns(Rows.Left, mPage.HelpColumn).Fill(Colour::Field);
  DrawScrollMarker(Rows.Bottom, mTopLine + PageLines() < TotalLines() ? ARROW_DOWN : 0);
}
