// Typing a string or a password.
#include "formwright/Dialog.h"
#include "formwright/Messages.h"
#include "formwright/Statement.h"
#include "formwright/ValueDialogs.h"
#include "lib/base/Strings.h"
#include "lib/hii/Hii.h"

namespace {

// The box has a blank line, the prompt, the field and another blank line.
constexpr INTN kBoxRows = 6;
constexpr INTN kFieldLine = 2;

// A text being typed. It has all its room from the start, so that no copy of a password is left behind by growth, and
// it is wiped at the end.
class TextField : Pinned {
 public:
  ~TextField() { WipeBytes(BytesOfElements(mCharacters)); }

  EFI_STATUS Prepare(UINTN Minimum, UINTN Maximum, bool Secret) {
    mMinimum = Minimum;
    mSecret = Secret;
    return mCharacters.Resize(Maximum + 1);
  }

  TextView View() const { return {mCharacters.data(), mLength}; }
  const CHAR16* CStr() const { return mCharacters.data(); }

  void Insert(CHAR16 Character) {
    if (mLength + 1 == mCharacters.size())
      return;
    std::shift_right(&mCharacters[mCursor], &mCharacters[mLength] + 1, 1);
    mCharacters[mCursor++] = Character;
    ++mLength;
  }

  EFI_STATUS EditTextValue(const Layout& Page, EFI_STRING_ID Prompt);

 private:
  void EraseAtCursor() {
    if (mCursor == mLength)
      return;
    std::shift_left(&mCharacters[mCursor], &mCharacters[mLength] + 1, 1);  // The terminator comes along.
    --mLength;
  }

  void Obey(EFI_INPUT_KEY Key);
  void Draw(const Canvas& Row) const;

  Vector<CHAR16> mCharacters;
  UINTN mMinimum = 0, mLength = 0, mCursor = 0;
  bool mSecret = false;
};

void TextField::Obey(EFI_INPUT_KEY Key) {
  if (Key.ScanCode == SCAN_LEFT) {
    mCursor -= mCursor > 0;
  } else if (Key.ScanCode == SCAN_RIGHT) {
    mCursor += mCursor < mLength;
  } else if (Key.ScanCode == SCAN_DELETE) {
    EraseAtCursor();
  } else if (Key.UnicodeChar == CHAR_BACKSPACE) {
    if (mCursor > 0) {
      --mCursor;
      EraseAtCursor();
    }
  } else if (Key.ScanCode == SCAN_NULL && Key.UnicodeChar != CHAR_NULL) {
    Insert(Key.UnicodeChar);
  }
}

// Shows the end of a long text, with a cell to spare for the cursor, unless the cursor is further to the left.
void TextField::Draw(const Canvas& Row) const {
  const UINTN Room = std::max<INTN>(Row.Width() - 1, 0);
  const UINTN First = std::min(mCursor, mLength - std::min(mLength, Room));
  const TextView Visible = View().substr(First, Room);
  if (mSecret) {
    const INTN End = Row.Left + std::ssize(Visible);
    Row.Columns(Row.Left, End).Fill(Colour::Field, u'*');
    Row.Columns(End, Row.Right).Fill(Colour::Plain);
  } else {
    Row.PutPaddedText(Row.Left, Colour::Field, Visible, Colour::Plain);
  }
  Row.ShowCursorAt(Row.Left + Glyphs(Visible.substr(0, mCursor - First)).Cells());
}

EFI_STATUS TextField::EditTextValue(const Layout& Page, EFI_STRING_ID Prompt) {
  const BorrowedConsole Console;
  const Glyphs Asked = EngineString(Prompt);
  const INTN FirstRow = Page.Statements.Top + (Page.Statements.Height() - kBoxRows) / 2;
  const INTN Width = std::max<INTN>(Asked.Cells() + 1, mCharacters.size());
  const Canvas Row =
      ShowTextLinesBox(Page.Screen, FirstRow, Width, {{}, Asked.Characters, u" ", {}}).Row(FirstRow + kFieldLine);
  for (;;) {
    Draw(Row);
    const EFI_INPUT_KEY Key = ReadKey();
    if (IsEscape(Key))
      return EFI_DEVICE_ERROR;
    if (IsEnter(Key))
      break;
    Obey(Key);
  }
  if (mLength >= mMinimum)
    return EFI_SUCCESS;
  ShowMessage(Page.Screen, EngineString(EngineText.TooShort));
  return EFI_DEVICE_ERROR;
}

// A buffer of the statement's length. A terminator follows it, for a text that fills it.
Result<QuestionValue> TextValue(const DisplayStatementRecord& Statement, TextView Typed) {
  const QuestionValue& Current = Statement.CurrentValue;
  Buffer Copy = TRY(Buffer::OfSize(Current.BufferLength + sizeof(CHAR16)));
  const ConstByteSpan Bytes = BytesOfElements(Typed.substr(0, Current.BufferLength / sizeof(CHAR16)));
  PlatMemCopy(Copy.data(), Bytes.data(), Bytes.size());
  return QuestionValue{.Type = Current.Type, .Buffer = Copy.Release(), .BufferLength = Current.BufferLength};
}

EFI_STATUS ReadPassword(const Layout& Page, const DisplayStatementRecord& Statement, EFI_STRING_ID Prompt,
                        TextField& Field) {
  const auto Limits = FieldsOf<EFI_IFR_PASSWORD>(Statement);
  TRY(Field.Prepare(Limits.MinSize, Limits.MaxSize, true));
  return Field.EditTextValue(Page, Prompt);
}

// Whether the user may set a new password: there is none yet, or they know it.
Result<bool> MayChangePassword(const Layout& Page, DisplayFormRecord& Form, DisplayStatementRecord& Statement) {
  const EFI_STATUS Present =
      Statement.CheckPassword != nullptr ? Statement.CheckPassword(&Form, &Statement, u"") : EFI_UNSUPPORTED;
  if (Present == EFI_SUCCESS)
    return true;
  if (Present == EFI_UNSUPPORTED)
    ShowMessage(Page.Screen, EngineString(EngineText.PasswordUnsupported));
  if (Present == EFI_UNSUPPORTED || Present == EFI_NOT_AVAILABLE_YET)
    return false;

  TextField Old;
  TRY(ReadPassword(Page, Statement, EngineText.TypePassword, Old));
  const EFI_STATUS Verdict = Statement.CheckPassword(&Form, &Statement, Old.CStr());
  if (Verdict != EFI_NOT_READY)
    return !EFI_ERROR(Verdict);
  ShowMessage(Page.Screen, EngineString(EngineText.WrongPassword));
  return Failure(EFI_NOT_READY);
}

// It never goes into the form's package, where any driver could read it.
Result<QuestionValue> ReadNewPassword(const Layout& Page, const DisplayStatementRecord& Statement) {
  TextField New;
  TextField Again;
  TRY(ReadPassword(Page, Statement, EngineText.TypeNewPassword, New));
  TRY(ReadPassword(Page, Statement, EngineText.ConfirmPassword, Again));
  if (New.View() != Again.View())
    return Failure(EFI_INVALID_PARAMETER);
  return TextValue(Statement, New.View());
}

}  // namespace

Result<QuestionValue> EditString(const Layout& Page, EFI_HII_HANDLE Package, const DisplayStatementRecord& Statement,
                                 EFI_STRING_ID StoreUnder) {
  const auto Limits = FieldsOf<EFI_IFR_STRING>(Statement);
  TextField Field;
  TRY(Field.Prepare(Limits.MinSize, Limits.MaxSize, false));
  const Text Current = TRY(TextFromBytes(BufferOf(Statement.CurrentValue)));
  for (const CHAR16 Character : Current)
    Field.Insert(Character);
  TRY(Field.EditTextValue(Page, EngineText.TypeData));

  const EFI_STRING_ID Stored = TRY(StoreHiiString(Package, StoreUnder, Field.View()));
  QuestionValue Value = TRY(TextValue(Statement, Field.View()));
  Value.Value.string = Stored;
  return Value;
}

Result<QuestionValue> EditPassword(const Layout& Page, DisplayFormRecord& Form, DisplayStatementRecord& Statement) {
  if (!TRY(MayChangePassword(Page, Form, Statement)))
    return QuestionValue{};
  const Result<QuestionValue> New = ReadNewPassword(Page, Statement);
  if (!New)
    Statement.CheckPassword(&Form, &Statement, nullptr);
  if (StatusOf(New) == EFI_INVALID_PARAMETER)
    ShowMessage(Page.Screen, EngineString(EngineText.PasswordsDiffer));
  return New;
}
