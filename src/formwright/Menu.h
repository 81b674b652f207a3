// A form's options, the page of their lines that is in view, and the highlight that moves among them.
//
// The highlight rests on an option that cannot be selected only when the page has no other; it is then not shown.
#pragma once

#include "formwright/MenuOption.h"

class Menu {
 public:
  explicit Menu(const Layout& Page) : mPage(Page) {}

  EFI_STATUS CreateOptionRecords(const DisplayFormRecord& Form);

  std::span<const MenuOptionRecord> Options() const { return mMenuOption; }
  std::span<const MenuOptionRecord> VisibleOptions() const;

  // nullptr in a form without options, where nothing below but Draw may be called.
  const MenuOptionRecord* Highlighted() const { return mMenuOption.empty() ? nullptr : &mMenuOption[mHighlight]; }
  UINTN Part() const { return mPart; }
  INTN TopLine() const { return mTopLine; }

  // The first row on which the highlighted option can be seen.
  INTN HighlightRow() const { return std::max(RowOf(*Highlighted()), mPage.OptionRows().Top); }

  // Highlights the option and shows the page from TopLine on, if it is on that page; otherwise it ends the page.
  void Place(const MenuOptionRecord& Option, UINTN Part = 0, std::optional<INTN> TopLine = {});

  void MoveToTop() { ShowPage(0); }
  void MoveUp();
  void MoveDown();
  void MovePageUp();
  void MovePageDown();
  void MoveLeft() { mPart -= mPart > 0; }
  void MoveRight() { mPart += IsDateOrTime(*Highlighted()->Statement) && mPart + 1 < kClockParts; }

  // Draws what has changed since the last time, or else Everything.
  void Draw(bool Everything);

 private:
  struct View {
    UINTN Highlight;
    INTN TopLine;
  };

  INTN PageLines() const { return std::max<INTN>(mPage.OptionRows().Height(), 1); }
  INTN TotalLines() const { return mMenuOption.empty() ? 0 : mMenuOption.back().EndLine(); }
  INTN RowOf(const MenuOptionRecord& Option) const { return mPage.OptionRows().Top + Option.FirstLine - mTopLine; }
  bool IsVisible(const MenuOptionRecord& Option) const;

  void Highlight(const MenuOptionRecord& Option);
  void ShowPage(INTN TopLine);
  void WrapToEnd();

  void DrawOption(const MenuOptionRecord& Option) const;
  void DrawScrollMarker(INTN Row, CHAR16 Marker) const;

  const Layout& mPage;
  Vector<MenuOptionRecord> mMenuOption;
  UINTN mHighlight = 0;
  UINTN mPart = 0;
  INTN mTopLine = 0;
  View mDrawn{};
};
