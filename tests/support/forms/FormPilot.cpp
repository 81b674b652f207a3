// Finds the highlight and the columns of a form by their colours and their places on the screen.
#include "tests/support/forms/FormPilot.h"

#include <set>
#include <stdexcept>

namespace {

// HighlightedRow takes a row for the highlighted one only when this colour and kHighlight both
// occur in it.
constexpr UINT8 kField = 0x70;
constexpr UINT8 kHighlight = 0x07;
constexpr UINT8 kChosenOption = 0x3F;
constexpr UINTN kTitleRow = 1;
constexpr size_t kLongestText = 255;
constexpr int kDeepestForm = 32;

// The edges of the columns, in a form that has the whole console.
UINTN ValueColumn(UINTN Columns) { return Columns - 2 * (Columns / 3) + 2; }
// With 80 columns a third is 26, so values begin at column 80 - 52 + 2 = 30 and the help at 80 -
// 26 + 3 = 57. Value reads the cells from 30 up to, but not including, 57.
UINTN HelpColumn(UINTN Columns) { return Columns - Columns / 3 + 3; }

}  // namespace

void FormPilot::Send(EFI_HII_HANDLE HiiHandle, EFI_FORM_ID FormId, const EFI_SCREEN_DESCRIPTOR* Screen) {
  // The arguments are captured by value, since the run can go on after Send has returned. Screen
  // is copied as a pointer only, so what it points to must last as long as the run, and so must
  // this object, which receives mRequest.
  mFirmware.Start([=, this] {
    auto* const Browser = mFirmware.Find<EFI_FORM_BROWSER2_PROTOCOL>();
    return Browser->SendForm(Browser, &HiiHandle, 1, nullptr, FormId, Screen, &mRequest);
  });
}

void FormPilot::Highlight(std::string_view Label) {
  // Down wraps round, so a sight that comes back means that every row has been passed.
  for (std::set<std::string> Seen; !HighlightedRow().starts_with(Label); mFirmware.Type(Key::Down)) {
    // The sight is the text and the attribute of every cell. Text alone would not do: moving the
    // highlight within one screenful changes only colours, and the second row would already look
    // like a repeat.
    std::string Sight = mFirmware.Term().Rows();
    for (UINTN Row = 0; Row < mFirmware.Term().Size().Rows; ++Row)
      for (UINTN Column = 0; Column < mFirmware.Term().Size().Columns; ++Column)
        Sight += static_cast<char>(mFirmware.Term().At(Column, Row).Attribute);
    // Gives up when the run has ended or when this exact sight was there before. Without the
    // second test a missing label would keep the loop pressing Down for ever.
    if (!mFirmware.IsRunning() || !Seen.insert(Sight).second)
      GiveUp("row to select", Label);
  }
}

void FormPilot::Select(std::string_view Label) {
  Highlight(Label);
  mFirmware.Type(Key::Enter);
}

void FormPilot::EnterText(std::string_view Label, std::string_view Text) {
  Highlight(Label);
  // The old value has to be read before Enter opens the field. A lone "_" stands for an empty one
  // and needs no erasing; anything else gets 255 backspaces, whatever its length.
  const size_t Old = Value(Label) == "_" ? 0 : kLongestText;
  mFirmware.Type(Key::Enter + std::string(Old, '\b') + std::string(Text) + Key::Enter);
}

void FormPilot::EnterNumber(std::string_view Label, std::string_view Digits) {
  Select(Label);
  mFirmware.Type(std::string(Digits) + Key::Enter);
}

void FormPilot::EnterPassword(std::string_view Label, std::string_view Password) {
  Select(Label);
  // The password goes out twice, each time closed by Enter, which answers both the question and
  // its repetition.
  const std::string Line = std::string(Password) + Key::Enter;
  mFirmware.Type(Line + Line);
}

void FormPilot::Choose(std::string_view Label, std::string_view Option) {
  Select(Label);
  // Goes down until the option is found or the highlight stops moving, then up in the same way.
  // With A, B, C, the highlight on B and A wanted, it goes to C, sees that another Down changes
  // nothing, and comes back up through B to A. This relies on a list that does not wrap round.
  for (const std::string& Direction : {Key::Down, Key::Up})
    for (std::string Before; HighlightedOption() != Option && HighlightedOption() != Before; mFirmware.Type(Direction))
      Before = HighlightedOption();
  // Unlike a label, an option must match in full, not just at its beginning.
  if (HighlightedOption() != Option)
    GiveUp("option", Option);
  mFirmware.Type(Key::Enter);
}

void FormPilot::Leave() {
  // The bound ends the loop on a form that does not react to Esc; GiveUp then shows where it got
  // stuck.
  for (int Depth = 0; Depth < kDeepestForm && mFirmware.IsRunning(); ++Depth) {
    Back();
    // Esc on a changed form can raise this question, and "n" drops the changes so that the way out
    // goes on.
    if (Shows("Save Changes and exit?"))
      mFirmware.Type("n");
  }
  if (mFirmware.IsRunning())
    GiveUp("way out by", "Esc");
}

std::string FormPilot::Cells(UINTN Row, UINTN First, UINTN End) const {
  std::u16string Text;
  for (UINTN Column = First; Column < End; ++Column)
    if (const CHAR16 Character = mFirmware.Term().At(Column, Row).Character; Character != kWideMarker)
      Text += Character;
  // Cuts the indentation and the arrow in front. In a row of blanks nothing is found, npos erases
  // the whole text, and the next line then works on an empty string.
  Text.erase(0, Text.find_first_not_of(u" ►"));
  Text.erase(Text.find_last_not_of(u' ') + 1);
  return ToUtf8(Text);
}

std::string FormPilot::StatementRow(UINTN Row) const {
  return Cells(Row, 0, HelpColumn(mFirmware.Term().Size().Columns));
}

std::string FormPilot::Title() const { return Cells(kTitleRow, 1, mFirmware.Term().Size().Columns - 1); }

std::string FormPilot::Value(std::string_view Label) const {
  const auto [Columns, Rows] = mFirmware.Term().Size();
  // The first match from the top wins, so a label has to be long enough to tell its row from those
  // above. A row that is scrolled out of sight is not found and throws.
  for (UINTN Row = 0; Row < Rows; ++Row)
    if (StatementRow(Row).starts_with(Label))
      return Cells(Row, ValueColumn(Columns), HelpColumn(Columns));
  GiveUp("row", Label);
}

// The footer has the highlight's colours too, but no field beside them.
std::string FormPilot::HighlightedRow() const {
  const auto [Columns, Rows] = mFirmware.Term().Size();
  for (UINTN Row = 0; Row < Rows; ++Row) {
    std::set<UINT8> Colours;
    for (UINTN Column = 0; Column < Columns; ++Column)
      Colours.insert(mFirmware.Term().At(Column, Row).Attribute);
    if (Colours.contains(kHighlight) && Colours.contains(kField))
      return StatementRow(Row);
  }
  return "";
}

std::string FormPilot::HighlightedOption() const {
  const auto [Columns, Rows] = mFirmware.Term().Size();
  for (UINTN Row = 0; Row < Rows; ++Row) {
    // First beyond End means that no cell has been found yet. Cells 30 to 39 in the option's
    // colour give First 30 and End 40.
    UINTN First = Columns, End = 0;
    for (UINTN Column = 0; Column < Columns; ++Column) {
      if (mFirmware.Term().At(Column, Row).Attribute == kChosenOption) {
        First = std::min(First, Column);
        End = Column + 1;
      }
    }
    if (First < End)
      return Cells(Row, First, End);
  }
  return "";
}

std::vector<std::string> FormPilot::Overruns() const {
  // The wraps are erased from the terminal's own list, not from a copy, so later readers of that
  // list do not see them either.
  std::erase_if(mFirmware.Term().Overruns, [](const std::string& Each) { return Each.starts_with("wrapped"); });
  return mFirmware.Term().Overruns;
}

void FormPilot::GiveUp(std::string_view What, std::string_view Name) const {
  throw std::runtime_error("no " + std::string(What) + " \"" + std::string(Name) + "\" on this screen:\n" +
                           mFirmware.Term().Rows());
}
