// One pass of the hex editor's loop is one key or one movement of the mouse: run it, then draw what it changed.
#include "shell/commands/hexedit/HexEditor.h"

#include "lib/base/Strings.h"

namespace {

constexpr UINTN kHalfLine = HexBuffer::kBytesPerLine / 2;
constexpr UINTN kGapColumn = 34;

}  // namespace

MainHexEditor::MainHexEditor(const FrameSize& Size, UINTN Attribute, EFI_CPU_IO2_PROTOCOL* CpuIo,
                             EFI_HII_HANDLE Strings)
    : mSize(Size),
      mAttribute(Attribute),
      mStrings(Strings),
      mBuffer(Size, {Attribute, ReversedAttribute(Attribute)}, CpuIo) {
  mPointer.Locate();
  mBuffer.SetHasPointer(mPointer.InUse());
}

EFI_STATUS MainHexEditor::Run(const HexSourceRequest& Source) {
  HexSnapshot Before = mBuffer.SnapshotHexState();
  TRY(mBuffer.LoadHexSource(Source, /*Recover=*/false));
  Refresh(Before);
  while (!mExit && !mOutOfResources) {
    Before = mBuffer.SnapshotHexState();
    const std::optional<EFI_INPUT_KEY> Key = TRY(WaitForEditorInput(&mPointer));
    if (const auto Motion = mPointer.Read(mSize))
      FollowPointer(*Motion);
    if (Key) {
      RequestStatusRefresh();
      Dispatch(*Key);
    }
    CheckLength(Before);
    Refresh(Before);
  }
  return mOutOfResources ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
}

void MainHexEditor::Dispatch(const EFI_INPUT_KEY& Key) {
  EFI_STATUS Status = RunControlKeyItem(Key);
  if (Status == EFI_NOT_FOUND) {
    if (Key.ScanCode <= SCAN_PAGE_DOWN)
      Status = EditingKey(Key);
    else if (Key.ScanCode <= SCAN_F12)
      Status = Note(RunFunctionKeyItem(Key));
    else
      Status = SetStatusText(u"Unknown Command");
  }
  if (EFI_ERROR(Status) && Status != EFI_OUT_OF_RESOURCES && StatusText().empty())
    SetStatusText(u"Disk Error. Try Again");
}

// --- Editing keys

EFI_STATUS MainHexEditor::EditingKey(const EFI_INPUT_KEY& Key) {
  const UINTN Line = mBuffer.Line(), Column = mBuffer.Column();
  const bool High = mBuffer.IsHigh();
  const UINTN LastLine = mBuffer.LineCount();
  switch (Key.ScanCode) {
    case SCAN_NULL: return Note(CharacterKey(Key.UnicodeChar));
    case SCAN_UP:
      if (Line > 1)
        mBuffer.MoveHexCursor(Line - 1, Column, High);
      return EFI_SUCCESS;
    case SCAN_DOWN:
      if (Line < LastLine)
        MoveVertically(Line + 1);
      return EFI_SUCCESS;
    case SCAN_RIGHT:
      if (mBuffer.IsAtFreeEnd())
        return EFI_SUCCESS;
      if (Column < HexBuffer::kBytesPerLine)
        mBuffer.MoveHexCursor(Line, Column + 1, true);
      else if (Line < LastLine)
        mBuffer.MoveHexCursor(Line + 1, 1, true);
      return EFI_SUCCESS;
    case SCAN_LEFT:
      if (Column > 1)
        mBuffer.MoveHexCursor(Line, Column - 1, true);
      else if (Line > 1)
        mBuffer.MoveHexCursor(Line - 1, HexBuffer::kBytesPerLine, true);
      else
        mBuffer.MoveHexCursor(Line, Column, true);
      return EFI_SUCCESS;
    case SCAN_HOME: mBuffer.MoveHexCursor(Line, 1, true); return EFI_SUCCESS;
    case SCAN_END: {
      const UINTN Bytes = mBuffer.BytesOnLine(Line);
      Bytes == HexBuffer::kBytesPerLine ? mBuffer.MoveHexCursor(Line, Bytes, false)
                                        : mBuffer.MoveHexCursor(Line, Bytes + 1, true);
      return EFI_SUCCESS;
    }
    case SCAN_DELETE:
      if (mBuffer.IsAtFreeEnd())
        return EFI_SUCCESS;
      mBuffer.MarkModified();
      return Note(mBuffer.DeleteHexBytes(mBuffer.CursorIndex(), 1));
    case SCAN_PAGE_UP:
      mBuffer.MoveHexCursor(Line - std::min(mSize.AreaRows(), Line - 1), Column, High);
      return EFI_SUCCESS;
    case SCAN_PAGE_DOWN: MoveVertically(Line + std::min(mSize.AreaRows(), LastLine - Line)); return EFI_SUCCESS;
    default: return SetStatusText(u"Unknown Command");
  }
}

// Down and Page Down keep the byte and digit, except on a last line too short for them.
void MainHexEditor::MoveVertically(UINTN Line) {
  const UINTN Bytes = mBuffer.BytesOnLine(Line);
  if (Bytes < mBuffer.Column())
    mBuffer.MoveHexCursor(Line, Bytes + 1, true);
  else
    mBuffer.MoveHexCursor(Line, mBuffer.Column(), mBuffer.IsHigh());
}

EFI_STATUS MainHexEditor::CharacterKey(CHAR16 Character) {
  constexpr CHAR16 kLastTyped = 0x7F;
  if (const auto Digit = HexDigitValue(Character))
    return mBuffer.TypeHexDigit(*Digit);
  if (Character == CHAR_BACKSPACE) {
    if (mBuffer.CursorIndex() == 0)
      return EFI_SUCCESS;
    mBuffer.MarkModified();
    return mBuffer.DeleteHexBytes(mBuffer.CursorIndex() - 1, 1);
  }
  if (Character == CHAR_NULL || Character == CHAR_TAB || Character == CHAR_LINEFEED ||
      Character == CHAR_CARRIAGE_RETURN || (Character >= u' ' && Character <= kLastTyped))
    return EFI_SUCCESS;
  return SetStatusText(u"Unknown Command");
}

// --- The mouse

void MainHexEditor::FollowPointer(const EditorPointer::Motion& Motion) {
  const ScreenPlace Mouse = mBuffer.Mouse();
  const auto Clamp = [](UINTN At, INTN By, UINTN Least, UINTN Most) {
    const INT64 Moved = static_cast<INT64>(At) + By;
    return static_cast<UINTN>(std::clamp<INT64>(Moved, static_cast<INT64>(Least), static_cast<INT64>(Most)));
  };
  mBuffer.MoveMouse({Clamp(Mouse.Row, Motion.Rows, HexBuffer::kFirstRow, mSize.Rows - 1),
                     Clamp(Mouse.Column, Motion.Columns, HexBuffer::kFirstHexColumn, HexBuffer::kLastHexColumn)});
  if (Motion.LeftButton) {
    const bool Pressed = !mButtonDown;
    const bool Moved = Mouse != mBuffer.Mouse();
    PointAt(/*Dragging=*/!Pressed && (Moved || mDragging));
    const UINT64 Under = mBuffer.CursorIndex() + 1;
    if (Pressed) {
      mDragOrigin = Under;
    } else if (Moved) {
      mDragging = true;
      mBuffer.SetSelection(mDragOrigin, Under >= mDragOrigin ? Under : 0);
    }
    mButtonDown = true;
    return;
  }
  if (mButtonDown && mDragging) {
    if (mBuffer.SelectionEnd() < mBuffer.SelectionStart())
      mBuffer.ClearSelection();
    if (mBuffer.CountHexBytes() == 0)
      mBuffer.SetSelection(0, mBuffer.SelectionEnd());
  }
  mButtonDown = mDragging = false;
}

// The cursor goes to the byte under the mouse; a blank between two bytes belongs to the next one.
void MainHexEditor::PointAt(bool Dragging) {
  const ScreenPlace Mouse = mBuffer.Mouse();
  UINTN Column = kHalfLine + 1;
  if (const auto Under = HexBuffer::MapColumnToByte(Mouse.Column))
    Column = Under->Column;
  else if (Mouse.Column != kGapColumn)
    Column = (Mouse.Column - HexBuffer::kFirstHexColumn - (Mouse.Column > kGapColumn ? 1 : 0)) / 3 + 2;
  const bool High = HexBuffer::MapColumnToByte(Mouse.Column).value_or(HexBuffer::ByteUnder{0, true}).High;

  const INT64 Wanted =
      static_cast<INT64>(mBuffer.Line()) + static_cast<INT64>(Mouse.Row) - static_cast<INT64>(mBuffer.Display().Row);
  const UINTN Line = static_cast<UINTN>(std::clamp<INT64>(Wanted, 1, static_cast<INT64>(mBuffer.LineCount())));
  const UINTN Bytes = mBuffer.BytesOnLine(Line);
  if (Column <= Bytes)
    mBuffer.MoveHexCursor(Line, Column, High);
  else if (!Dragging)
    mBuffer.MoveHexCursor(Line, Bytes + 1, true);
  else if (Bytes != 0)
    mBuffer.MoveHexCursor(Line, Bytes, false);
  else if (Line == 1)
    mBuffer.MoveHexCursor(Line, 1, true);
  else
    mBuffer.MoveHexCursor(Line - 1, HexBuffer::kBytesPerLine, false);
}

// --- After each key

void MainHexEditor::CheckLength(const HexSnapshot& Before) {
  const HexSource Kind = mBuffer.Kind();
  if (Kind != Before.Kind || (Kind != HexSource::kDisk && Kind != HexSource::kMemory)) {
    mLengthDiffered = false;
    return;
  }
  const bool Differs = mBuffer.CountHexBytes() != mBuffer.SourceSize();
  if (Differs && !mLengthDiffered)
    SetStatusText(u"Disk/Mem Buffer Length should not be changed");
  mLengthDiffered = Differs;
}

void MainHexEditor::DrawTitle() {
  const HexSource Kind = mBuffer.Kind();
  TitleFields Fields{.Type = static_cast<EditorFileType>(Kind), .Modified = mBuffer.IsModified()};
  switch (Kind) {
    case HexSource::kFile:
      Fields.FileName = mBuffer.File().Name.CStr();
      Fields.ReadOnly = mBuffer.File().ReadOnly;
      break;
    case HexSource::kDisk:
      Fields.FileName = mBuffer.Disk().Device.CStr();
      Fields.Offset = mBuffer.Disk().Offset;
      Fields.Size = mBuffer.Disk().Blocks;
      break;
    default:
      Fields.Offset = mBuffer.Memory().Offset;
      Fields.Size = mBuffer.Memory().Size;
      break;
  }
  Note(DrawTitleBar(Fields, mSize));
}

void MainHexEditor::Refresh(const HexSnapshot& Before) {
  const HexSnapshot Now = mBuffer.SnapshotHexState();
  if (mFirstDraw || Now.Kind != Before.Kind || Now.NameChanges != Before.NameChanges || Now.Offset != Before.Offset ||
      Now.Size != Before.Size || Now.ReadOnly != Before.ReadOnly || Now.Modified != Before.Modified)
    DrawTitle();
  if (mFirstDraw || Now.Line != Before.Line || Now.Column != Before.Column || Now.High != Before.High)
    RequestStatusRefresh();
  DrawStatusBar(mSize, kNoPosition, kNoPosition, /*InsertMode=*/false);
  mBuffer.RedrawHexArea(mFirstDraw ? HexSnapshot{} : Before, mDragging);
  mFirstDraw = false;
}
