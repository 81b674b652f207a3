// The layout numbers.
#include "formwright/Layout.h"

#include "lib/base/Debug.h"
#include "lib/base/List.h"

namespace {

constexpr INTN kLeastFooterHeight = 4;
constexpr INTN kLeastWidth = 3;
constexpr INTN kLeastHeightAboveFooter = 11;
constexpr INTN kPromptMargin = 3;
constexpr INTN kModalInsetsPerWidth = 6;

std::optional<EFI_SCREEN_DESCRIPTOR> mLastScreen;

std::optional<Canvas> WithinConsole(const EFI_SCREEN_DESCRIPTOR& Wanted) {
  const Canvas Console = Canvas::WholeConsole();
  if (Wanted.RightColumn > UINTN(Console.Right) || Wanted.BottomRow > UINTN(Console.Bottom) ||
      Wanted.RightColumn <= Wanted.LeftColumn || Wanted.BottomRow <= Wanted.TopRow)
    return std::nullopt;
  return Console.Columns(Wanted.LeftColumn, Wanted.RightColumn).Rows(Wanted.TopRow, Wanted.BottomRow);
}

INTN FooterHeightOf(const DisplayFormRecord& Form) {
  INTN HotKeys = 0;
  for (const DisplayHotKeyRecord& HotKey : ListOf<DisplayHotKeyRecord>(Form.HotKeys)) {
    ASSERT(HotKey.Signature == DisplayHotKeyRecord().Signature);
    ++HotKeys;
  }
  return kLeastFooterHeight + HotKeys / kFooterColumns;
}

Result<Canvas> AdoptScreen(const EFI_SCREEN_DESCRIPTOR* Wanted, INTN FooterHeight) {
  if (Wanted == nullptr) {
    mLastScreen.reset();
    return Canvas::WholeConsole();
  }
  const std::optional<Canvas> Screen = WithinConsole(*Wanted);
  if (!Screen || Screen->Width() < kLeastWidth || Screen->Height() < FooterHeight + kLeastHeightAboveFooter)
    return Failure(EFI_INVALID_PARAMETER);
  mLastScreen = *Wanted;
  return *Screen;
}

}  // namespace

Result<Layout> Layout::Of(const DisplayFormRecord& Form, FormKind Kind) {
  const INTN FooterHeight = FooterHeightOf(Form);
  const Canvas Screen = TRY(AdoptScreen(Form.Screen, FooterHeight));
  const bool Modal = (Form.Attribute & DisplayFormRecord::kModal) != 0;
  const INTN Inset = Modal ? Screen.Width() / kModalInsetsPerWidth : 0;
  const INTN HeadRows = Kind == FORM_KIND_FRONT_PAGE ? kBannerRows : kTitleRows;

  const INTN Third = Screen.Width() / 3;
  const INTN OptionWidth = Third + 1;
  const INTN HelpWidth = Third - kPromptMargin;
  const INTN PromptWidth = Screen.Width() - 2 * Third - 1;
  const INTN PromptColumn = Screen.Left + Inset + kPromptMargin;
  return Layout{
      .Kind = Kind,
      .Modal = Modal,
      .Screen = Screen,
      .Statements = Screen.Columns(Screen.Left + Inset, Screen.Right - Inset)
                        .Rows(Screen.Top + HeadRows, Screen.Bottom - FooterHeight - 1),
      .Third = Third,
      .PromptColumn = PromptColumn,
      .OptionColumn = PromptColumn + PromptWidth,
      .MarkerColumn = Screen.Left + PromptWidth + OptionWidth + 1,
      .HelpColumn = Screen.Right - (Modal ? Inset : HelpWidth),
  };
}

Canvas LastScreen() {
  // The console may have changed its mode since.
  return (mLastScreen ? WithinConsole(*mLastScreen) : std::nullopt).value_or(Canvas::WholeConsole());
}
