// The simple text output protocol on a screen (UEFI 12.4).
#include "platform/host/devices/console/TextOutput.h"

#include <algorithm>
#include <string_view>

#include "lib/base/Protocol.h"

namespace {

// Serves the text output calls by turning them into operations on a Screen and mirroring the
// outcome in mMode, the structure that callers read through the protocol. The constructor builds
// the table of modes and then resets, so a mode is selected before the first call arrives. The
// screen owns the cursor's position and mMode holds a copy, so each method that can move the
// cursor finishes with PublishCursor.
constexpr ScreenSize kBasicSize{80, 25};
constexpr ScreenSize kTallSize{80, 50};

// Other control characters never reach the terminal, which would obey them: a typed file could take it over.
bool IsKnown(CHAR16 Character) {
  constexpr CHAR16 kNoBreakSpace = 0xA0, kFirstSurrogate = 0xD800, kLastSurrogate = 0xDFFF, kByteOrderMark = 0xFEFF;
  // Below 0xA0 only printable ASCII and four controls pass, so 0x7F to 0x9F are refused as well.
  if (Character < kNoBreakSpace)
    return (Character >= u' ' && Character <= u'~') || std::u16string_view(u"\b\t\n\r").contains(Character);
  // Each CHAR16 is judged alone, and half of a surrogate pair is no character.
  return (Character < kFirstSurrogate || Character > kLastSurrogate) && Character != kByteOrderMark;
}

}  // namespace

TextOutput::TextOutput(Screen& Screen)
    : EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL{Method<&TextOutput::OnReset>,        Method<&TextOutput::OnOutputString>,
                                      Method<&TextOutput::OnTestString>,   Method<&TextOutput::OnQueryMode>,
                                      Method<&TextOutput::OnSetMode>,      Method<&TextOutput::OnSetAttribute>,
                                      Method<&TextOutput::OnClearScreen>,  Method<&TextOutput::OnSetCursorPosition>,
                                      Method<&TextOutput::OnEnableCursor>, &mMode},
      mScreen(Screen),
      mSizes{kBasicSize} {
  const auto Own = Screen.OwnSize();
  if (!Own || (Own->Columns >= kTallSize.Columns && Own->Rows >= kTallSize.Rows))
    mSizes.push_back(kTallSize);
  if (Own && Own != kBasicSize && Own != kTallSize) {
    // Pads the table with an empty entry where 80x50 does not fit, so that the terminal's own size
    // stays mode 2. A terminal of 100x30 gives 80x25, nothing, 100x30, and HasMode refuses mode 1.
    mSizes.resize(2);
    mSizes.push_back(Own);
  }
  // The search cannot fail, since by now the terminal's own size is in the table whichever case
  // applied.
  mFirstMode = Own ? std::ranges::find(mSizes, Own) - mSizes.begin() : 0;
  mMode.MaxMode = mSizes.size();
  OnReset(FALSE);
}

EFI_STATUS TextOutput::OnReset(BOOLEAN) {
  // The colours come before the mode, because OnSetMode clears the screen with them.
  OnSetAttribute(kDefaultColours);
  OnEnableCursor(TRUE);
  return OnSetMode(mFirstMode);
}

EFI_STATUS TextOutput::OnOutputString(const CHAR16* String) {
  EFI_STATUS Status = EFI_SUCCESS;
  for (const CHAR16 Character : std::u16string_view(String)) {
    // A marker prints nothing. It switches the width bit in the attribute, which therefore lasts
    // into later calls.
    if (Character == kNarrowMarker || Character == kWideMarker)
      mMode.Attribute = Colours() | (Character == kWideMarker ? EFI_WIDE_ATTRIBUTE : 0);
    else if (IsKnown(Character))
      mScreen.Write(Character, Colours(), (mMode.Attribute & EFI_WIDE_ATTRIBUTE) != 0);
    else
      Status = EFI_WARN_UNKNOWN_GLYPH;
  }
  PublishCursor();
  return Status;
}

EFI_STATUS TextOutput::OnTestString(const CHAR16* String) {
  return std::ranges::all_of(std::u16string_view(String), IsKnown) ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

EFI_STATUS TextOutput::OnQueryMode(UINTN ModeNumber, UINTN* Columns, UINTN* Rows) {
  if (!HasMode(ModeNumber))
    return EFI_UNSUPPORTED;
  *Columns = mSizes[ModeNumber]->Columns;
  *Rows = mSizes[ModeNumber]->Rows;
  return EFI_SUCCESS;
}

EFI_STATUS TextOutput::OnSetMode(UINTN ModeNumber) {
  if (!HasMode(ModeNumber))
    return EFI_UNSUPPORTED;
  // Must be set before clearing, which looks up the size by mMode.Mode.
  mMode.Mode = ModeNumber;
  return OnClearScreen();
}

EFI_STATUS TextOutput::OnSetAttribute(UINTN Attribute) {
  if (Attribute > MAX_UINT8)
    return EFI_UNSUPPORTED;
  // Replaces the width bit along with the colours.
  mMode.Attribute = Attribute;
  return EFI_SUCCESS;
}

EFI_STATUS TextOutput::OnClearScreen() {
  mScreen.Clear(*mSizes[mMode.Mode], Colours());
  PublishCursor();
  return EFI_SUCCESS;
}

EFI_STATUS TextOutput::OnSetCursorPosition(UINTN Column, UINTN Row) {
  if (!mScreen.MoveCursor({Column, Row}))
    return EFI_UNSUPPORTED;
  PublishCursor();
  return EFI_SUCCESS;
}

EFI_STATUS TextOutput::OnEnableCursor(BOOLEAN Visible) {
  mScreen.ShowCursor(Visible);
  mMode.CursorVisible = Visible != FALSE;
  return EFI_SUCCESS;
}

void TextOutput::PublishCursor() {
  mMode.CursorColumn = mScreen.Cursor().Column;
  mMode.CursorRow = mScreen.Cursor().Row;
}
