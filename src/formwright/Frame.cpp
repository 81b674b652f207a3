// The title, the banner and the status line.
#include "formwright/Frame.h"

#include "formwright/Messages.h"
#include "formwright/Statement.h"

namespace {

constexpr INTN kAlignments = 3;

// String ids, not texts, so DrawBanner must look them up in the package of the form they came
// from. ExamineFormKind fills the table.
EFI_STRING_ID gBannerData[kBannerRows][kAlignments];

bool MarksFrontPage(HiiOpcode Opcode) {
  if (const auto* const FormSet = Opcode.As<EFI_IFR_FORM_SET>())
    return FormSet->Guid == START_SCREEN_FORMSET_GUID || Opcode.HasClass(START_SCREEN_FORMSET_GUID);
  const auto* const Class = Opcode.As<SubClassExtension>();
  return Class != nullptr && Class->SubClass == kFrontPageSubClass;
}

void StoreBannerLine(HiiOpcode Opcode) {
  const auto* const Line = Opcode.As<BannerExtension>();
  // The line and alignment come from the form's own opcode and index the table, so values beyond
  // it are passed over.
  if (Line != nullptr && Line->LineNumber < kBannerRows && std::to_underlying(Line->Alignment) < kAlignments)
    gBannerData[Line->LineNumber][std::to_underlying(Line->Alignment)] = Line->Title;
}

// The texts come from tables such as SMBIOS, so any may be long: each ends a blank before the next one on its line
// rather than run on beneath it.
void DrawBanner(const Canvas& Screen, EFI_HII_HANDLE Package) {
  // On a screen 80 wide the texts start 1, 26 and 53 columns from the left.
  const INTN Offsets[kAlignments] = {1, Screen.Width() / 3, 2 * Screen.Width() / 3};
  for (INTN Line = 0; Line < kBannerRows; ++Line) {
    const Canvas Row = Screen.Row(Screen.Top + Line);
    Row.Fill(Colour::Banner);
    INTN End = Row.Right;
    // From right to left, because each text's start limits the one before it. With the last at
    // column 53, End becomes 52, so the middle text stops at column 51. An empty text leaves End
    // alone and gives its room to the one on its left.
    for (INTN Place = kAlignments - 1; Place >= 0; --Place) {
      const Text Shown = FetchString(Package, gBannerData[Line][Place]);
      if (Glyphs(Shown).Cells() == 0)
        continue;
      const INTN Start = Screen.Left + Offsets[Place];
      Row.Columns(Row.Left, End).PutTextAt(Start, Colour::Banner, Shown);
      End = Start - 1;
    }
  }
}

void DrawTitle(const Canvas& Screen, Glyphs Title) {
  const Canvas Inside = Screen.DrawBorder(Screen.Rows(Screen.Top, Screen.Top + kTitleRows), Colour::Frame);
  Inside.PutPaddedText((Screen.Left + Screen.Right - (Title.Cells() + 1)) / 2, Colour::Frame, Title);
}

Canvas StatusLine(const Layout& Page) { return Page.Screen.Row(Page.Screen.Bottom - 1); }

}  // namespace

// A banner line counts only once the front page mark has been met, so the form set's statements,
// examined first, can hold the mark for lines among the form's own. The marking statement is not
// itself read as a banner line.
FormKind ExamineFormKind(const DisplayFormRecord& Form) {
  FormKind Kind = FORM_KIND_SETUP;
  const auto Examine = [&](const DisplayStatementRecord& Statement, bool) {
    if (MarksFrontPage(OpcodeOf(Statement)))
      Kind = FORM_KIND_FRONT_PAGE;
    else if (Kind == FORM_KIND_FRONT_PAGE)
      StoreBannerLine(OpcodeOf(Statement));
  };
  ForEachStatement(Form.FormSetStatements, Examine);
  ForEachStatement(Form.Statements, Examine);
  return Kind;
}

void DrawFrame(const Layout& Page, const DisplayFormRecord& Form) {
  if (Page.Modal)
    return;
  if (Page.Kind == FORM_KIND_FRONT_PAGE) {
    DrawBanner(Page.Screen, Form.HiiHandle);
    Page.Footer().Fill(Colour::Plain);
  } else {
    DrawTitle(Page.Screen, FetchString(Form.HiiHandle, Form.Title));
    Page.Screen.DrawBorder(Page.Footer(), Colour::Frame);
  }
  StatusLine(Page).PutPaddedText(Page.Screen.Left + 2 * Page.Third, Colour::Changed,
                                 LibraryString(Form.SettingChanged ? LibraryText.Changed : LibraryText.Empty),
                                 Colour::Black);
}

void ShowInputError(const Layout& Page, bool On) {
  const Glyphs Mark = LibraryString(LibraryText.InputError);
  const INTN Column = Page.Screen.Left + Page.Third;
  // As wide as the mark, so that padding an empty text wipes the mark and leaves the rest of the
  // status line.
  const Canvas Place = StatusLine(Page).Columns(Column, Column + Mark.Cells());
  Place.PutPaddedText(Column, Colour::InputError, On ? Mark : Glyphs(), Colour::Black);
}
