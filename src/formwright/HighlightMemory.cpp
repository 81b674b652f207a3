// Remembering and finding options.
#include "formwright/HighlightMemory.h"

namespace {

// Only a question's opcode is as long as the shortest action's.
EFI_QUESTION_ID QuestionIdOf(const MenuOptionRecord& Option) {
  const auto* const Fields = ViewAt<EFI_IFR_ACTION_1>(OpcodeOf(*Option.Statement).Bytes);
  return Fields != nullptr ? Fields->Question.QuestionId : 0;
}

// Matches by the record's address, which works within one showing because the menu's options point
// at the form's own statements.
const MenuOptionRecord* PickHighlightOption(const Menu& Shown, const DisplayStatementRecord* Statement) {
  const auto Found = std::ranges::find(Shown.Options(), Statement, &MenuOptionRecord::Statement);
  return Found != Shown.Options().end() ? &*Found : nullptr;
}

}  // namespace

HighlightMemory::Identity::Identity(const Menu& Shown, const MenuOptionRecord& Option)
    : mQuestion(QuestionIdOf(Option)), mLength(Option.Statement->OpCode->Length()) {
  PlatMemCopy(mOpcode.data(), Option.Statement->OpCode, mLength);
  // Counts the options before this one that IsLike accepts, so Option must lie within
  // Shown.Options(), and the id and bytes must be set first. The third of three equal subtitles
  // gets 2.
  for (const MenuOptionRecord& Earlier : std::span(Shown.Options().data(), &Option))
    mLikesBefore += IsLike(Earlier);
}

bool HighlightMemory::Identity::IsLike(const MenuOptionRecord& Option) const {
  if (mQuestion != 0)
    return QuestionIdOf(Option) == mQuestion;
  return SameBytes(OpcodeOf(*Option.Statement).Bytes, std::span(mOpcode).first(mLength));
}

const MenuOptionRecord* HighlightMemory::Identity::FindIn(const Menu& Shown) const {
  UINTN Passed = 0;
  // The count goes up for likes alone, as the test on the left comes first; with too few likes in
  // the form, nothing is found.
  for (const MenuOptionRecord& Option : Shown.Options())
    if (IsLike(Option) && Passed++ == mLikesBefore)
      return &Option;
  return nullptr;
}

void HighlightMemory::RememberHighlight(const DisplayFormRecord& Form, const Menu& Shown, bool KeepPosition) {
  *this = {};
  if (Shown.Highlighted() == nullptr)
    return;
  const MenuOptionRecord& Top = Shown.VisibleOptions().front();
  mPackage = Form.HiiHandle;
  mFormId = Form.FormId;
  mKeepPosition = KeepPosition;
  mHighlight = Identity(Shown, *Shown.Highlighted());
  mTop = Identity(Shown, Top);
  mPart = Shown.Part();
  mSkippedLines = Shown.TopLine() - Top.FirstLine;
}

void HighlightMemory::PlaceHighlight(const DisplayFormRecord& Form, Menu& Shown) const {
  if (Shown.Highlighted() == nullptr)
    return;
  const bool SameForm = Form.HiiHandle == mPackage && Form.FormId == mFormId;
  const MenuOptionRecord* const Remembered = SameForm ? mHighlight.FindIn(Shown) : nullptr;
  const MenuOptionRecord* const Wanted =
      SameForm && mKeepPosition ? Remembered : PickHighlightOption(Shown, Form.Highlighted);

  // A statement that the browser wants and that was not highlighted before is placed without the
  // old part or page. Otherwise the page returns too, the skipped lines limited to what the top
  // option now has: 3 skipped of an option now 2 lines long become 1.
  if (Wanted == nullptr)
    Shown.MoveToTop();
  else if (Wanted != Remembered)
    Shown.Place(*Wanted);
  else if (const MenuOptionRecord* const Top = mTop.FindIn(Shown))
    Shown.Place(*Wanted, mPart, Top->FirstLine + std::min(mSkippedLines, Top->Lines - 1));
  else
    Shown.Place(*Wanted, mPart);
}
