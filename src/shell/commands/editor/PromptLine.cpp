// The prompt line edits its answer at the end only: characters are added and Backspace takes the last one.
#include "shell/commands/editor/PromptLine.h"

#include "lib/base/Services.h"
#include "lib/base/Strings.h"
#include "shell/commands/editor/Input.h"
#include "uefi/protocol/SimpleTextOutput.h"

namespace {

// Asks a question on the last screen row and gathers the answer key by key. Question, answer and
// limit are shared state, so SetPromptText and SetPromptLimit come before ReadPromptInput, as
// AskForText shows. ReadPromptInput puts the cursor and colours back on each way out.
constexpr CHAR16 kLastTyped = 0x7F;

constinit Text mQuestion;
constinit Text mAnswer;
constinit UINTN mLimit = 0;

bool IsSelection() { return mQuestion.View().contains(u"Yes/No"); }

// Where the cursor and the colours were in the editing area, to be put back when the question is over.
class SavedPlace : Pinned {
 public:
  // The console changes Mode as it draws, so the values are copied before the question is shown.
  SavedPlace()
      : mColumn(gST->ConOut->Mode->CursorColumn),
        mRow(gST->ConOut->Mode->CursorRow),
        mAttribute(gST->ConOut->Mode->Attribute) {}
  ~SavedPlace() { Restore(); }

  void Restore() const {
    gST->ConOut->SetAttribute(gST->ConOut, mAttribute);
    gST->ConOut->SetCursorPosition(gST->ConOut, mColumn, mRow);
  }

 private:
  const INT32 mColumn, mRow, mAttribute;
};

void ShowQuestion(const FrameSize& Size) {
  gST->ConOut->SetAttribute(gST->ConOut, ReversedAttribute(gST->ConOut->Mode->Attribute));
  BlankScreenRow(Size.LastRow(), Size);
  PutTextAt(0, Size.LastRow(), mQuestion, Size);
}

// The answer as far as it has been typed; Esc leaves it empty.
EFI_STATUS TakeAnswer(const FrameSize& Size, bool Shown) {
  for (;;) {
    const EFI_INPUT_KEY Key = TRY(WaitForEditorKey());
    if (Key.ScanCode == SCAN_ESC) {
      mAnswer.Clear();
      return EFI_NOT_READY;
    }
    const CHAR16 Character = Key.UnicodeChar;
    if (Character == CHAR_CARRIAGE_RETURN || Character == CHAR_LINEFEED)
      return EFI_SUCCESS;
    // Backspace with an empty answer falls through to the range test, fails it as a control
    // character and is ignored.
    if (Character == CHAR_BACKSPACE && !mAnswer.empty()) {
      mAnswer.Truncate(mAnswer.size() - 1);
    } else if (Character >= u' ' && Character <= kLastTyped && mAnswer.size() < mLimit) {
      TRY(mAnswer.Append(Character));
      if (!Shown)
        return EFI_SUCCESS;
    } else {
      continue;
    }
    if (Shown)
      DrawPromptLine(Size);
  }
}

}  // namespace

// The blank counts in mQuestion.size(), which DrawPromptLine takes as the column where the answer
// starts.
EFI_STATUS SetPromptText(TextView Question) { return StatusOf(mQuestion.Assign(Question).Append(u' ')); }

EFI_STATUS SetPromptLimit(UINTN Limit) {
  mLimit = Limit;
  mAnswer = {};
  return StatusOf(mAnswer);
}

void FreePromptLine() {
  mQuestion = {};
  mAnswer = {};
  mLimit = 0;
}

TextView PromptAnswer() { return mAnswer; }

EFI_STATUS ReadPromptInput(const FrameSize& Size) {
  const SavedPlace Place;
  mAnswer.Clear();
  ShowQuestion(Size);
  // For a hidden answer the cursor returns to the editing area before the wait, not only after it.
  const bool Shown = !IsSelection();
  if (Shown)
    DrawPromptLine(Size);
  else
    Place.Restore();
  return TakeAnswer(Size, Shown);
}

void DrawPromptLine(const FrameSize& Size) {
  const UINTN Start = mQuestion.size();
  // One cell stays free for the cursor: 80 columns and a question of 20 leave 59, so an answer of
  // 70 shows its last 59.
  const UINTN Width = Size.Columns > Start + 1 ? Size.Columns - Start - 1 : 0;
  const TextView Answer = mAnswer;
  const TextView Tail = Answer.substr(Answer.size() - std::min(Answer.size(), Width));
  Text Shown(Tail);
  // The padding wipes the character that Backspace took away.
  Shown.Append(u' ', Width - Tail.size());
  {
    const HiddenCursor Hidden;
    PutTextAt(Start, Size.LastRow(), Shown, Size);
  }
  gST->ConOut->SetCursorPosition(gST->ConOut, std::min(Start + Tail.size(), Size.Columns - 1), Size.LastRow());
}

Result<Text> AskForText(TextView Question, UINTN Limit, const FrameSize& Size) {
  TRY(SetPromptText(Question));
  TRY(SetPromptLimit(Limit));
  TRY(ReadPromptInput(Size));
  // The answer is copied because the next question overwrites mAnswer.
  return Checked(Text(PromptAnswer()));
}

Result<Text> SaveQuestion(TextView Name) {
  constexpr UINTN kLongestQuestion = 50;
  constexpr TextView kCut = u"...]";
  Text Question = Format(u"File to Save: [%s]", Name);
  // A name of 34 characters already makes 50, so it is cut too: 46 characters stay and the mark
  // adds four.
  if (Question.size() >= kLongestQuestion)
    Question.Truncate(kLongestQuestion - kCut.size()).Append(kCut);
  return Checked(std::move(Question));
}

Result<CHAR16> AskForLetter(TextView Question, TextView Letters, const FrameSize& Size) {
  for (;;) {
    // Enter alone gives an empty answer and asks again, while Esc leaves through TRY.
    const Text Answer = TRY(AskForText(Question, 1, Size));
    if (!Answer.empty() && Letters.contains(ToUpper(Answer[0])))
      return ToUpper(Answer[0]);
  }
}
