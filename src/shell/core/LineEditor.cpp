// The line is edited in the caller's buffer and shown on the real screen, wherever standard output may lead.
#include "shell/core/LineEditor.h"

#include <optional>

#include "shell/core/Completion.h"
#include "shell/core/ConsoleLogger.h"
#include "shell/core/CoreMessages.h"
#include "shell/core/ShellState.h"
#include "shell/library/Prompt.h"
#include "uefi/protocol/SimpleTextInput.h"

namespace {

constexpr UINTN kHistoryLimit = 32;

Result<EFI_INPUT_KEY> WaitForKey() {
  // A console fed from a file is always ready, also when it has nothing left; a keyboard is never that stubborn.
  constexpr UINTN kMostEmptyWakings = 10'000;
  for (UINTN Waking = 0; Waking < kMostEmptyWakings; ++Waking) {
    UINTN Index = 0;
    TRY(gBS->WaitForEvent(1, &gST->ConIn->WaitForKey, &Index));
    EFI_INPUT_KEY Key{};
    if (const EFI_STATUS Status = gST->ConIn->ReadKeyStroke(gST->ConIn, &Key); Status != EFI_NOT_READY) {
      TRY(Status);
      return Key;
    }
  }
  return Failure(EFI_END_OF_FILE);
}

void AddToHistory(TextView Line) {
  Vector<Text>& History = ShellInfoObject.LineHistory;
  Text Copy(Line);
  if (Line.empty() || EFI_ERROR(Copy.Status()) || EFI_ERROR(History.Append(std::move(Copy))))
    return;
  if (History.size() > kHistoryLimit)
    History.Erase(0);
}

class LineEditor {
 public:
  LineEditor(ConsoleLogState& Console, std::span<CHAR16> Storage) : mConsole(Console), mStorage(Storage) {}

  // Gives the length of the finished line.
  Result<UINTN> Run() {
    TRY(Begin());
    for (;;) {
      const EFI_INPUT_KEY Key = TRY(WaitForKey());
      const UINT16 ScanCode = Key.UnicodeChar == CHAR_NULL ? Key.ScanCode : SCAN_NULL;
      if (Key.UnicodeChar != CHAR_TAB)
        mCompletion = {};
      if (ScanCode == SCAN_PAGE_UP || ScanCode == SCAN_PAGE_DOWN) {
        mConsole.ScrollHistoryView(ScanCode == SCAN_PAGE_DOWN);
        continue;
      }
      mConsole.ReturnToLiveView();
      if (Key.UnicodeChar == CHAR_CARRIAGE_RETURN) {
        LeaveLine();
        AddToHistory({mStorage.data(), mLength});
        return mLength;
      }
      if (ScanCode == SCAN_F7) {
        LeaveLine();
        ListHistory();
        return 0;
      }
      ScanCode != SCAN_NULL ? OnScanCode(ScanCode) : OnCharacter(Key.UnicodeChar);
      PlaceCursor(mStringCurPos);
    }
  }

 private:
  // The line may fill the screen but for one row, so that its start never scrolls away.
  EFI_STATUS Begin() {
    TRY(mConsole.QueryMode(&mConsole, mConsole.Mode->Mode, &mTotalColumn, &mTotalRow));
    if (mTotalColumn == 0 || mTotalRow < 2)
      return EFI_UNSUPPORTED;
    mStartColumn = std::min<UINTN>(mConsole.Mode->CursorColumn, mTotalColumn - 1);
    mStartRow = mConsole.Mode->CursorRow;
    mStorage = mStorage.first(std::min(mStorage.size(), mTotalColumn * (mTotalRow - 1) - mStartColumn));
    std::ranges::fill(mStorage, CHAR_NULL);
    return EFI_SUCCESS;
  }

  void OnCharacter(CHAR16 Character) {
    if (Character == CHAR_TAB) {
      Complete();
    } else if (Character == CHAR_BACKSPACE && mStringCurPos > 0) {
      Replace(mStringCurPos - 1, 1, {});
    } else if (Character >= u' ') {
      const bool Overwrites = !ShellInfoObject.InsertModeOn && mStringCurPos < mLength;
      Replace(mStringCurPos, Overwrites ? 1 : 0, {&Character, 1});
    }
  }

  void OnScanCode(UINT16 ScanCode) {
    switch (ScanCode) {
      case SCAN_UP:
      case SCAN_DOWN: Recall(ScanCode == SCAN_DOWN); break;
      case SCAN_RIGHT: mStringCurPos += mStringCurPos < mLength ? 1 : 0; break;
      case SCAN_LEFT: mStringCurPos -= mStringCurPos > 0 ? 1 : 0; break;
      case SCAN_HOME: mStringCurPos = 0; break;
      case SCAN_END: mStringCurPos = mLength; break;
      case SCAN_INSERT: ShellInfoObject.InsertModeOn = !ShellInfoObject.InsertModeOn; break;
      case SCAN_DELETE: Replace(mStringCurPos, mStringCurPos < mLength ? 1 : 0, {}); break;
      case SCAN_ESC: Replace(0, mLength, {}); break;
      default: break;
    }
  }

  // The history is a ring, entered between its newest line and its oldest.
  void Recall(bool Later) {
    const Vector<Text>& History = ShellInfoObject.LineHistory;
    if (History.empty())
      return;
    const UINTN Newest = History.size() - 1;
    mRecalled = (Later ? mRecalled.value_or(Newest) + 1 : mRecalled.value_or(0) + Newest) % History.size();
    Replace(0, mLength, History[*mRecalled]);
  }

  void Complete() {
    if (mCompletion.Names.empty()) {
      mCompletion = CompleteFileName({mStorage.data(), mLength}).value_or(Completion());
      mNextName = 0;
    }
    if (!mCompletion.Names.empty())
      Replace(mCompletion.Start, mLength - mCompletion.Start,
              mCompletion.Names[mNextName++ % mCompletion.Names.size()]);
  }

  // Every change is made of this one. It takes as much of With as there is room for, and leaves the cursor after it.
  void Replace(UINTN Index, UINTN Count, TextView With) {
    const UINTN OldLength = mLength;
    With = With.substr(0, mStorage.size() - 1 - (OldLength - Count));
    mStringCurPos = Index + With.size();
    mLength = OldLength - Count + With.size();
    CHAR16* const Line = mStorage.data();
    PlatMemCopy(Line + mStringCurPos, Line + Index + Count, (mLength - mStringCurPos) * sizeof(CHAR16));
    PlatMemCopy(Line + Index, With.data(), With.size() * sizeof(CHAR16));

    // Blanks go over the end of a line that has become shorter.
    const UINTN Drawn = std::max(mLength, OldLength);
    std::fill(Line + mLength, Line + Drawn, u' ');
    Line[Drawn] = CHAR_NULL;
    Redraw(Index, Drawn);
    std::fill(Line + mLength, Line + Drawn, CHAR_NULL);
  }

  void Redraw(UINTN From, UINTN To) {
    PlaceCursor(From);
    Write(&mStorage[From]);
    // If that went past the last row, the screen has scrolled and the line's start with it.
    mStartRow = std::min(mStartRow, mTotalRow - 1 - (mStartColumn + To) / mTotalColumn);
  }

  void PlaceCursor(UINTN Index) const {
    const UINTN Cell = mStartColumn + Index;
    mConsole.SetCursorPosition(&mConsole, Cell % mTotalColumn, mStartRow + Cell / mTotalColumn);
  }

  void Write(const CHAR16* Output) const { mConsole.OutputString(&mConsole, Output); }

  void LeaveLine() const {
    PlaceCursor(mLength);
    Write(u"\r\n");
  }

  void ListHistory() const {
    constexpr UINTN kNumberWidth = 5;
    UINTN Number = 0;
    UINTN RowsUsed = 0;
    for (const Text& Line : ShellInfoObject.LineHistory) {
      const UINTN Rows = (Line.size() + kNumberWidth) / mTotalColumn + 1;
      if (RowsUsed + Rows >= mTotalRow) {
        if (!PromptForAnswerHii(PROMPT_ENTER, ShellInfoObject.ShellHiiHandle, CoreText.PressEnter))
          return;
        RowsUsed = 0;
      }
      Write(Format(u"%2d. %s\n", ++Number, Line).CStr());
      RowsUsed += Rows;
    }
  }

  ConsoleLogState& mConsole;
  std::span<CHAR16> mStorage;  // The longest line and its terminator.
  UINTN mLength = 0;
  UINTN mStringCurPos = 0;
  UINTN mTotalColumn = 0;
  UINTN mTotalRow = 0;
  UINTN mStartColumn = 0;  // Where the line's first character is on the screen.
  UINTN mStartRow = 0;
  std::optional<UINTN> mRecalled;
  Completion mCompletion;  // Has names for as long as Tab cycles through them.
  UINTN mNextName = 0;
};

}  // namespace

EFI_STATUS StdInRead(EFI_FILE_PROTOCOL*, UINTN* BufferSize, void* Buffer) {
  constexpr UINTN kLeastSize = 2 * sizeof(CHAR16);
  if (*BufferSize < kLeastSize) {
    *BufferSize = kLeastSize;
    return EFI_BUFFER_TOO_SMALL;
  }
  const std::span Storage(static_cast<CHAR16*>(Buffer), *BufferSize / sizeof(CHAR16));
  const Result<UINTN> Outcome = LineEditor(*ShellInfoObject.ConsoleInfo, Storage).Run();
  const UINTN Length = Outcome.value_or(0);
  Storage[Length] = CHAR_NULL;
  *BufferSize = Length * sizeof(CHAR16);
  return StatusOf(Outcome);
}
