// The buffer keeps its bytes in one array: every line but the last is full, so line L is simply the bytes from
// (L - 1) x 16, and a typed digit costs the same in a file of sixteen megabytes as in one of a screen.
#include "shell/commands/hexedit/HexBuffer.h"

#include "lib/base/DevicePath.h"
#include "lib/base/Path.h"
#include "lib/base/Strings.h"
#include "shell/commands/editor/StatusBar.h"
#include "shell/core/Paths.h"
#include "shell/library/Binding.h"
#include "shell/library/Files.h"
#include "shell/library/Replacement.h"
#include "uefi/protocol/BlockIo.h"
#include "uefi/protocol/SimpleTextOutput.h"

namespace {

// Holds the bytes of a file, a run of disk blocks or a memory range, edits them and writes them
// back to where they came from. Each reader ends in TakeBytes, which sets the kind that saving
// goes by and resets the cursor and the view. Changes only note what must be drawn, in mRedrawAll
// or mLineToRedraw, and RedrawHexArea draws it and clears both. Lines, columns and screen places
// count from 1, while byte indexes count from 0.
constexpr UINTN kGapColumn = 34;  // The blank between the two halves of a line.
constexpr UINTN kCharacterColumn = 60;
// The sixteen characters stand in columns 60 to 75.
constexpr UINTN kLineWidth = kCharacterColumn + HexBuffer::kBytesPerLine - 1;

// DEL and the C1 controls are no characters: a terminal may act on them.
constexpr CHAR16 ShownCharacter(UINT8 Byte) { return Byte < 0x20 || (Byte >= 0x7F && Byte < 0xA0) ? u'.' : Byte; }

constexpr CHAR16 HexDigit(UINT8 Value) { return u"0123456789ABCDEF"[Value & 0xF]; }

void Put(UINTN Column, UINTN Row, const CHAR16* Cells, UINTN Attribute) {
  gST->ConOut->SetAttribute(gST->ConOut, Attribute);
  // The console counts columns and rows from 0.
  gST->ConOut->SetCursorPosition(gST->ConOut, Column - 1, Row - 1);
  gST->ConOut->OutputString(gST->ConOut, Cells);
}

struct OpenedBlockIo {
  OpenedProtocol<EFI_BLOCK_IO_PROTOCOL> BlockIo;
  const EFI_BLOCK_IO_MEDIA& Media() const { return *BlockIo->Media; }
};

Result<OpenedBlockIo> OpenBlockDevice(TextView Device) {
  // The shell's lookup needs a terminated string, which a view need not be.
  const Text Name = TRY(Text(Device));
  const DevicePathView Path = gShell->GetDevicePathFromMap(Name.CStr());
  // ReadDiskBlocks tells this error from the others and reports it as a device that cannot be
  // found.
  if (!Path)
    return Failure(EFI_INVALID_PARAMETER);
  const LocatedDevice Located = TRY(LocateDevicePath(EFI_BLOCK_IO_PROTOCOL::Guid, Path));
  return OpenedBlockIo{TRY(OpenedProtocol<EFI_BLOCK_IO_PROTOCOL>::Open(Located.Handle, gImageHandle, nullptr,
                                                                       EFI_OPEN_PROTOCOL_GET_PROTOCOL))};
}

// Room for Size bytes at an address that the device can take.
struct AlignedBlocks {
  static Result<AlignedBlocks> OfSize(UINTN Size, UINTN Alignment) {
    // An IoAlign of 0 means no requirement, as 1 does, and would otherwise divide by zero below.
    Alignment = std::max<UINTN>(Alignment, 1);
    if (Size > MAX_UINTN - Alignment)
      return Failure(EFI_OUT_OF_RESOURCES);
    AlignedBlocks Made{TRY(Buffer::OfSize(Size + Alignment)), 0};
    // The negated address modulo the alignment is the distance to the next aligned address: 0x1004
    // with 16 gives 12. This needs a power of two, which UEFI requires of IoAlign. The distance is
    // below Alignment, so Size bytes still fit behind it. Start stays right only while Room keeps
    // its memory at the same address.
    Made.Start = -reinterpret_cast<UINTN>(Made.Room.data()) % Alignment;
    Made.Size = Size;
    return Made;
  }
  ByteSpan Bytes() { return ByteSpan(Room).subspan(Start, Size); }

  Buffer Room;
  UINTN Start = 0, Size = 0;
};

// A new file that does not exist yet is opened as an empty buffer, if the name could be made.
EFI_STATUS ProveNameUsable(TextView Name) {
  const Text Terminated = TRY(Text(Name));
  SHELL_FILE_HANDLE Handle = nullptr;
  TRY(gShell->OpenFileByName(Terminated.CStr(), &Handle, kOpenOrCreate));
  // A failed delete can be reported as a warning, which EFI_ERROR would let pass, so the status is
  // compared with EFI_SUCCESS.
  return ShellFile(Handle).Delete() == EFI_SUCCESS ? EFI_SUCCESS : EFI_ACCESS_DENIED;
}

struct FileContent {
  Buffer Bytes;
  bool ReadOnly = false;
};

Result<FileContent> ReadWholeFile(TextView Name) {
  const Text Terminated = TRY(Text(Name));
  Result<ShellFile> Opened = OpenFileByPath(Terminated.CStr(), kOpenToRead);
  // Only a missing file may become an empty buffer. Other errors go to the caller, so that a file
  // that cannot be read is not taken for a new one.
  if (!Opened && Opened.error() == EFI_NOT_FOUND) {
    TRY(ProveNameUsable(Name));
    return FileContent{};
  }
  if (!Opened)
    return Failure(Opened.error());
  const auto Info = TRY(GetOpenFileInfo(Opened->Get()));
  // A directory can be opened like a file, so it is turned away before the read.
  if (IsDirectory(*Info))
    return Failure(EFI_INVALID_PARAMETER);
  Result<Buffer> Bytes = ReadRestOfFile(Opened->Get());
  if (!Bytes)
    return Failure(Bytes.error() == EFI_OUT_OF_RESOURCES ? EFI_OUT_OF_RESOURCES : EFI_LOAD_ERROR);
  return FileContent{*std::move(Bytes), (Info->Attribute & EFI_FILE_READ_ONLY) != 0};
}

// The old file stays until the new one is whole, under the same name or beside it, also where nothing can be renamed.
EFI_STATUS ReplaceFile(const CHAR16* Name, ConstByteSpan Bytes) {
  Text Path = TRY(AbsolutePath(Name));
  PlatPathCleanUp(Path);
  // This comes before the open, which would otherwise reach the old file under that name.
  Replacement Change = TRY(Replacement::Begin(Path));
  ShellFile New = TRY(OpenFileByPath(Path.CStr(), kOpenOrCreate));
  TRY(WriteOpenFile(New.Get(), Bytes));
  // Flush and close can still report a failed write, so both come before Commit. A failure up to
  // there returns with the change uncommitted.
  TRY(FlushOpenFile(New.Get()));
  TRY(New.Close());
  Change.Commit();
  return EFI_SUCCESS;
}

}  // namespace

FileState StateOfFile(const CHAR16* Name) {
  const Result<ShellFile> Opened = OpenFileByPath(Name, kOpenToRead);
  // Whatever keeps the file from being opened counts as absent, not only a missing name.
  if (!Opened)
    return FileState::kAbsent;
  const auto Info = GetOpenFileInfo(Opened->Get());
  // The file did open, so it exists, and without its attributes it counts as an ordinary one.
  if (!Info)
    return FileState::kFile;
  if (IsDirectory(**Info))
    return FileState::kDirectory;
  return ((*Info)->Attribute & EFI_FILE_READ_ONLY) != 0 ? FileState::kReadOnly : FileState::kFile;
}

HexBuffer::HexBuffer(const FrameSize& Size, Colours Attributes, EFI_CPU_IO2_PROTOCOL* CpuIo)
    : mSize(Size), mColours(Attributes) {
  mMemory.CpuIo = CpuIo;
}

// --- Reading

EFI_STATUS HexBuffer::LoadHexSource(const HexSourceRequest& Request, bool Recover) {
  switch (Request.Kind) {
    case HexSource::kFile: TRY(ReadFileBytes(Request.Name)); break;
    case HexSource::kDisk: TRY(ReadDiskBlocks(Request.Name, Request.Offset, Request.Size)); break;
    case HexSource::kMemory: TRY(ReadMemoryRange(Request.Offset, Request.Size)); break;
    default: return EFI_NOT_FOUND;
  }
  // With Recover the status text and the selection stay as they were.
  if (!Recover) {
    SetStatusText(Format(u"%d Lines Read", LineCount()));
    ClearSelection();
  }
  return EFI_SUCCESS;
}

// Size counts blocks for a disk and bytes for memory, the same units LoadHexSource takes, so the
// result can be passed back to it to read the source again.
HexSourceRequest HexBuffer::CurrentSource() const {
  switch (mKind) {
    case HexSource::kFile: return {mKind, mFile.Name};
    case HexSource::kDisk: return {mKind, mDisk.Device, mDisk.Offset, mDisk.Blocks};
    case HexSource::kMemory: return {mKind, {}, mMemory.Offset, mMemory.Size};
    default: return {};
  }
}

// For disk and memory this is the size of the range that was read, which typing, inserting and
// deleting do not change. A file's size follows the buffer.
UINT64 HexBuffer::SourceSize() const {
  switch (mKind) {
    case HexSource::kDisk: return mDisk.Blocks * mDisk.BlockSize;
    case HexSource::kMemory: return mMemory.Size;
    default: return mBytes.size();
  }
}

// The readers call this after everything that can fail, so a failed read leaves the old bytes,
// cursor and view in place. The selection is not touched here.
void HexBuffer::TakeBytes(Buffer&& Bytes, HexSource Kind) {
  mBytes = std::move(Bytes);
  mKind = Kind;
  mLine = mColumn = 1;
  mHigh = true;
  mDisplayRow = kFirstRow;
  mLowVisibleLine = 1;
  mMouse = {kFirstRow, kFirstHexColumn};
  mModified = false;
  mRedrawAll = true;
}

EFI_STATUS HexBuffer::SetHexFileName(TextView Name) {
  if (mFile.Name == Name)
    return EFI_SUCCESS;
  mFile.Name = TRY(Text(Name));
  // Snapshots carry this count in place of the name, so a new name shows as a different number. It
  // rises only after the copy has succeeded.
  ++mNameChanges;
  return EFI_SUCCESS;
}

EFI_STATUS HexBuffer::ReadFileBytes(TextView Name) {
  Result<FileContent> Content = ReadWholeFile(Name);
  if (!Content) {
    // Out of memory goes up without a message, because a command that answers it ends the editor.
    if (Content.error() == EFI_OUT_OF_RESOURCES)
      return EFI_OUT_OF_RESOURCES;
    SetStatusText(Format(u"Read error on file %s: %r", Name, Content.error()));
    return EFI_LOAD_ERROR;
  }
  TRY(SetHexFileName(Name));
  mFile.Size = Content->Bytes.size();
  mFile.ReadOnly = Content->ReadOnly;
  TakeBytes(std::move(Content->Bytes), HexSource::kFile);
  return EFI_SUCCESS;
}

EFI_STATUS HexBuffer::ReadDiskBlocks(TextView Device, UINT64 First, UINT64 Count) {
  Result<OpenedBlockIo> Opened = OpenBlockDevice(Device);
  if (!Opened) {
    SetStatusText(Opened.error() == EFI_INVALID_PARAMETER ? u"Cannot Find Device" : u"Read Disk Failed");
    return Opened.error() == EFI_INVALID_PARAMETER ? EFI_INVALID_PARAMETER : EFI_LOAD_ERROR;
  }
  // With LastBlock 99, a First of 90 allows a Count of 10 but not 11. Comparing Count - 1 with the
  // blocks left avoids a sum that could wrap, and the division does the same for the product.
  const EFI_BLOCK_IO_MEDIA& Media = Opened->Media();
  // Neither the last block nor the byte count may wrap.
  if (Count == 0 || First > Media.LastBlock || Count - 1 > Media.LastBlock - First || Media.BlockSize == 0 ||
      Count > MAX_UINTN / Media.BlockSize) {
    SetStatusText(u"Invalid Offset + Size");
    return EFI_LOAD_ERROR;
  }
  Result<AlignedBlocks> Blocks = AlignedBlocks::OfSize(Count * Media.BlockSize, Media.IoAlign);
  // The final buffer and the name are allocated before the read, so nothing after a successful
  // read can run out of memory.
  Result<Buffer> Copy = Blocks ? Buffer::OfSize(Blocks->Size) : Failure(EFI_OUT_OF_RESOURCES);
  Result<Text> Name = Checked(Text(Device));
  if (!Copy || !Name) {
    SetStatusText(u"Read Disk Failed");
    return EFI_OUT_OF_RESOURCES;
  }
  const ByteSpan Into = Blocks->Bytes();
  if (EFI_ERROR(Opened->BlockIo->ReadBlocks(Opened->BlockIo.Get(), Media.MediaId, First, Into.size(), Into.data()))) {
    SetStatusText(u"Read Disk Failed");
    return EFI_LOAD_ERROR;
  }
  // The aligned room has spare bytes around the blocks, so the buffer gets a copy of exactly the
  // blocks.
  std::ranges::copy(Into, Copy->begin());
  if (mDisk.Device != Device)
    ++mNameChanges;
  mDisk = {*std::move(Name), Media.BlockSize, Count, First};
  TakeBytes(*std::move(Copy), HexSource::kDisk);
  return EFI_SUCCESS;
}

EFI_STATUS HexBuffer::ReadMemoryRange(UINT64 Address, UINT64 Size) {
  if (!IsAddressableRange(Address, Size)) {
    SetStatusText(u"Invalid parameter");
    return EFI_LOAD_ERROR;
  }
  Result<Buffer> Bytes = Buffer::OfSize(Size);
  if (!Bytes) {
    SetStatusText(u"Read Memory Failed");
    return EFI_OUT_OF_RESOURCES;
  }
  // The access is one byte wide, so Size is also the count and the address needs no alignment.
  if (mMemory.CpuIo == nullptr ||
      EFI_ERROR(mMemory.CpuIo->Mem.Read(mMemory.CpuIo, EfiCpuIoWidthUint8, Address, Size, Bytes->data()))) {
    SetStatusText(u"Memory Specified Not Accessible");
    return EFI_LOAD_ERROR;
  }
  // Offset and size change only after the read has worked, so SaveMemory keeps writing to the
  // range whose bytes are shown.
  mMemory.Offset = Address;
  mMemory.Size = Size;
  TakeBytes(*std::move(Bytes), HexSource::kMemory);
  return EFI_SUCCESS;
}

// --- Writing

EFI_STATUS HexBuffer::SaveHexSource(TextView FileName) {
  // A file goes on to SaveFile even when nothing changed, since the name may be a new one. Disk
  // and memory have one place to go, so without a change there is nothing to write.
  switch (mKind) {
    case HexSource::kFile: return SaveFile(FileName);
    case HexSource::kDisk: return mModified ? SaveDisk() : EFI_SUCCESS;
    case HexSource::kMemory: return mModified ? SaveMemory() : EFI_SUCCESS;
    default: return EFI_NOT_FOUND;
  }
}

Result<Buffer> HexBuffer::BytesOfSize(UINT64 Size) const {
  if (Size > MAX_UINTN)
    return Failure(EFI_OUT_OF_RESOURCES);
  Buffer Bytes = TRY(Buffer::OfSize(Size));
  // A buffer that grew is cut and one that shrank fills only the front, so the write covers
  // exactly the range that was read.
  std::ranges::copy(ConstByteSpan(mBytes).first(std::min<UINTN>(Size, mBytes.size())), Bytes.begin());
  return Bytes;
}

EFI_STATUS HexBuffer::SaveMemory() {
  Buffer Bytes = TRY(BytesOfSize(mMemory.Size));
  if (mMemory.CpuIo == nullptr || EFI_ERROR(mMemory.CpuIo->Mem.Write(mMemory.CpuIo, EfiCpuIoWidthUint8, mMemory.Offset,
                                                                     Bytes.size(), Bytes.data())))
    return EFI_LOAD_ERROR;
  mModified = false;
  return EFI_SUCCESS;
}

EFI_STATUS HexBuffer::SaveDisk() {
  Result<OpenedBlockIo> Opened = OpenBlockDevice(mDisk.Device);
  if (!Opened)
    return EFI_INVALID_PARAMETER;
  const EFI_BLOCK_IO_MEDIA& Media = Opened->Media();
  // The product cannot wrap, because ReadDiskBlocks checked it before it stored the two factors.
  const UINT64 Size = mDisk.Blocks * mDisk.BlockSize;
  AlignedBlocks Blocks = TRY(AlignedBlocks::OfSize(Size, Media.IoAlign));
  const ByteSpan Into = Blocks.Bytes();
  std::ranges::copy(ConstByteSpan(mBytes).first(std::min<UINTN>(Size, mBytes.size())), Into.begin());
  if (EFI_ERROR(Opened->BlockIo->WriteBlocks(Opened->BlockIo.Get(), Media.MediaId, mDisk.Offset, Size, Into.data())))
    return EFI_LOAD_ERROR;
  mModified = false;
  return EFI_SUCCESS;
}

EFI_STATUS HexBuffer::SaveFile(TextView Name) {
  const Text Terminated = TRY(Text(Name));
  const FileState State = StateOfFile(Terminated.CStr());
  // An unchanged file is skipped only while it still exists: one that has since gone is written
  // again. A read-only file succeeds with just a message, and mModified stays set.
  if (Name == mFile.Name.View() && State != FileState::kAbsent) {
    if (!mModified)
      return EFI_SUCCESS;
    if (State == FileState::kReadOnly) {
      SetStatusText(u"Read Only File Can Not Be Saved");
      return EFI_SUCCESS;
    }
  }
  if (State == FileState::kDirectory) {
    SetStatusText(u"Directory Can Not Be Saved");
    return EFI_LOAD_ERROR;
  }
  if (const EFI_STATUS Status = ReplaceFile(Terminated.CStr(), mBytes); EFI_ERROR(Status)) {
    if (Status == EFI_OUT_OF_RESOURCES)
      return Status;
    SetStatusText(u"Write File Failed");
    return EFI_LOAD_ERROR;
  }
  // Cleared only after the replacement has succeeded, so a failed save still counts as unsaved.
  mModified = false;
  SetStatusText(Format(u"%d Lines Wrote", LineCount()));
  // A name that differs only in case is the same file and keeps its old spelling.
  if (!EqualIgnoringCase(Name, mFile.Name))
    TRY(SetHexFileName(Name));
  mFile.ReadOnly = false;
  mFile.Size = mBytes.size();
  return EFI_SUCCESS;
}

// --- Changing the bytes

UINTN HexBuffer::BytesOnLine(UINTN Line) const {
  const UINTN Start = (Line - 1) * kBytesPerLine;
  return Start >= mBytes.size() ? 0 : std::min(kBytesPerLine, mBytes.size() - Start);
}

EFI_STATUS HexBuffer::DeleteHexBytes(UINTN Start, UINTN Count, Buffer* Removed) {
  // Count is tested first so that the subtraction cannot wrap, and Start + Count, which could, is
  // never formed.
  if (Count > mBytes.size() || Start > mBytes.size() - Count)
    return EFI_LOAD_ERROR;
  if (mBytes.empty())
    return EFI_SUCCESS;
  // The copy is made before the erase, so running out of memory here leaves the buffer unchanged.
  if (Removed != nullptr) {
    Removed->Clear();
    TRY(Removed->AppendAll(ConstByteSpan(mBytes).subspan(Start, Count)));
  }
  // Cursor and line count are taken before the erase, as both depend on the old bytes.
  const UINTN Cursor = CursorIndex();
  const UINTN Lines = LineCount();
  const bool LastLineBefore = mLine == Lines;
  mBytes.Erase(Start, Count);
  // With 4 bytes deleted at 10, a cursor at 5 stays, one at 12 goes to 10 and one at 20 goes to
  // 16.
  const UINTN Moved = Cursor < Start ? Cursor : Cursor < Start + Count ? Start : Cursor - Count;
  MoveToIndex(std::min(Moved, mBytes.size()));
  // A change that leaves every line before it in place and no line after it, nor takes a line away, redraws only its
  // own line.
  if (LastLineBefore && LineCount() == Lines && mLine == Lines && Start / kBytesPerLine + 1 == mLine)
    mLineToRedraw = mLine;
  else
    mRedrawAll = true;
  return EFI_SUCCESS;
}

// The cursor stays where it is and mModified is not set. SaveHexSource skips disk and memory while
// that flag is clear, so a caller that inserts must see to both; DeleteHexBytes leaves the flag
// alone too.
EFI_STATUS HexBuffer::InsertHexBytes(UINTN Index, ConstByteSpan Bytes) {
  const UINTN Lines = LineCount();
  TRY(mBytes.InsertAll(Index, Bytes));
  if (LineCount() == Lines && mLine == Lines)
    mLineToRedraw = mLine;
  else
    mRedrawAll = true;
  return EFI_SUCCESS;
}

EFI_STATUS HexBuffer::TypeHexDigit(UINT8 Digit) {
  mLineToRedraw = mLine;
  mModified = true;
  const UINTN Index = CursorIndex();
  // Behind the last byte a digit starts a new byte: 7 appends 0x07 and leaves the cursor on its
  // low half, where a following 5 makes it 0x75.
  if (Index >= mBytes.size()) {
    TRY(mBytes.Append(Digit));
    if (mColumn == kBytesPerLine)
      mRedrawAll = true;  // The line filled up, and an empty one follows.
    MoveHexCursor(mLine, mColumn, false);
    return EFI_SUCCESS;
  }
  // Digits shift in from the right: over 0x3A, a 7 on the high half gives 0xA7, and a 5 after it
  // gives 0x75.
  mBytes[Index] = static_cast<UINT8>(mBytes[Index] << 4 | Digit);
  if (mHigh) {
    MoveHexCursor(mLine, mColumn, false);
  } else if (mColumn < kBytesPerLine) {
    MoveHexCursor(mLine, mColumn + 1, true);
  } else {
    if (mLine == LineCount() - 1 && BytesOnLine(mLine + 1) == 0)
      mRedrawAll = true;
    MoveHexCursor(mLine + 1, 1, true);
  }
  return EFI_SUCCESS;
}

// --- The cursor

UINTN HexBuffer::DisplayColumn(UINTN Column, bool High) {
  // Each byte takes two digits and a blank, and the second half of the line stands one cell
  // further right. The low digit of byte 8 is at kFirstHexColumn + 22 and the high digit of byte 9
  // at + 25.
  return kFirstHexColumn + 3 * (Column - 1) + (Column > kBytesPerLine / 2 ? 1 : 0) + (High ? 0 : 1);
}

void HexBuffer::MoveHexCursor(UINTN Line, UINTN Column, bool High) {
  const UINTN LastVisible = mLowVisibleLine + AreaRows() - 1;
  if (Line < mLowVisibleLine) {
    // Near the start there are too few lines above to keep the row, so the cursor moves up the
    // screen instead.
    if (Line < mDisplayRow - 1)
      mDisplayRow = Line + 1;
  } else if (Line <= LastVisible) {
    mDisplayRow = Line - mLowVisibleLine + kFirstRow;
  }
  // The drawing code turns rows into lines by this same relation, so the three values must change
  // together.
  mLowVisibleLine = Line - (mDisplayRow - kFirstRow);
  mLine = Line;
  mColumn = Column;
  mHigh = High;
}

void HexBuffer::MoveToIndex(UINTN Index, bool High) {
  MoveHexCursor(Index / kBytesPerLine + 1, Index % kBytesPerLine + 1, High);
}

std::optional<HexBuffer::ByteUnder> HexBuffer::MapColumnToByte(UINTN ScreenColumn) {
  if (ScreenColumn < kFirstHexColumn || ScreenColumn == kGapColumn || ScreenColumn > kLastHexColumn)
    return std::nullopt;
  // This undoes DisplayColumn: kFirstHexColumn + 25 lies behind the gap, gives offset 24 and so
  // the high digit of byte 9. A remainder of 2 is the blank after a byte.
  const UINTN Offset = ScreenColumn - kFirstHexColumn - (ScreenColumn > kGapColumn ? 1 : 0);
  if (Offset % 3 == 2)
    return std::nullopt;
  return ByteUnder{Offset / 3 + 1, Offset % 3 == 0};
}

// --- The selection

void HexBuffer::SetSelection(UINT64 Start, UINT64 End) {
  // Start and End are byte positions counted from 1, both included, and 0 stands for an end that
  // is not set. Setting the same selection again causes no redraw.
  if (Start != mSelectionStart || End != mSelectionEnd)
    mRedrawAll = true;
  mSelectionStart = Start;
  mSelectionEnd = End;
}

bool HexBuffer::IsCellSelected(UINTN Row, UINTN ScreenColumn) const {
  if (mSelectionStart == 0 || mSelectionEnd == 0)
    return false;
  const UINT64 Line = Row + mLowVisibleLine - kFirstRow;
  const UINT64 FirstLine = (mSelectionStart - 1) / kBytesPerLine + 1;
  const UINT64 LastLine = (mSelectionEnd - 1) / kBytesPerLine + 1;
  if (Line < FirstLine || Line > LastLine)
    return false;
  // The blanks between selected bytes count as selected, which makes the selected cells of a row
  // the single run that DrawHexLine expects.
  const UINTN From =
      Line == FirstLine ? DisplayColumn((mSelectionStart - 1) % kBytesPerLine + 1, true) : kFirstHexColumn;
  const UINTN To = Line == LastLine ? DisplayColumn((mSelectionEnd - 1) % kBytesPerLine + 1, false)
                                    : DisplayColumn(kBytesPerLine, false);
  return ScreenColumn >= From && ScreenColumn <= To;
}

void HexBuffer::MoveMouse(ScreenPlace To) { mMouse = To; }

// --- Drawing

HexSnapshot HexBuffer::SnapshotHexState() const {
  const UINT64 Offset = mKind == HexSource::kDisk ? mDisk.Offset : mKind == HexSource::kMemory ? mMemory.Offset : 0;
  return {mKind,   mNameChanges, Offset,          SourceSize(), mFile.ReadOnly,  mModified,    mLine,
          mColumn, mHigh,        mLowVisibleLine, mMouse,       mSelectionStart, mSelectionEnd};
}

// From Column to the last column but one: a console moves to the next row after it writes in the last.
void HexBuffer::BlankFrom(UINTN Column, UINTN Row) const {
  static constexpr TextView kBlanks = u"                                                                ";
  CHAR16 Piece[kBlanks.size() + 1];
  for (; Column < mSize.Columns; Column += kBlanks.size()) {
    // The last piece is shorter and ends one column before the edge. A Column at or beyond the
    // edge draws nothing.
    const UINTN Count = std::min(kBlanks.size(), mSize.Columns - Column);
    std::ranges::copy(kBlanks.substr(0, Count), Piece);
    Piece[Count] = 0;
    Put(Column, Row, Piece, mColours.Normal);
  }
}

// The offset, the hexadecimal column with the selection in swapped colours, then the characters.
void HexBuffer::DrawHexLine(UINTN Line, UINTN Row, bool Dragging) const {
  // Screen column C is Cells[C - 1], and the extra cell holds the terminator.
  CHAR16 Cells[kLineWidth + 1];
  std::ranges::fill(Cells, u' ');
  Cells[kLineWidth] = 0;
  const UINTN Start = (Line - 1) * kBytesPerLine;
  for (UINTN Digit = 0; Digit < 8; ++Digit)
    Cells[Digit] = HexDigit(static_cast<UINT8>(Start >> (4 * (7 - Digit))));
  // Line may not be beyond LineCount(), or Start could lie behind the end of the bytes. An empty
  // last line gives an empty span and shows only its offset.
  const ConstByteSpan Bytes = ConstByteSpan(mBytes).subspan(Start, BytesOnLine(Line));
  for (UINTN Index = 0; Index < Bytes.size(); ++Index) {
    const UINTN Column = DisplayColumn(Index + 1, true) - 1;
    Cells[Column] = HexDigit(Bytes[Index] >> 4);
    Cells[Column + 1] = HexDigit(Bytes[Index]);
    Cells[kCharacterColumn - 1 + Index] = ShownCharacter(Bytes[Index]);
  }

  // The selected cells of one row are one run.
  UINTN From = 0, To = 0;
  for (UINTN Column = kFirstHexColumn; Column <= kLastHexColumn; ++Column)
    if (IsCellSelected(Row, Column)) {
      // Columns count from 1, so 0 can stand for no selected cell yet.
      From = From == 0 ? Column : From;
      To = Column;
    }
  // Dragging changes only colours in the hexadecimal part, so the offset and the characters are
  // not drawn again.
  const UINTN First = Dragging ? kFirstHexColumn : 1;
  // A narrow screen shows what fits, and the console never wraps.
  const UINTN Last = std::min(Dragging ? kLastHexColumn + 1 : kLineWidth, mSize.Columns - 1);
  const auto PutRun = [&](UINTN RunFrom, UINTN RunTo, UINTN Attribute) {
    RunTo = std::min(RunTo, Last);
    if (RunFrom > RunTo)
      return;
    // The run is ended in place by a terminator on the cell behind it. That cell is the first of
    // the next run, so it must be put back.
    const CHAR16 Kept = std::exchange(Cells[RunTo], 0);
    Put(RunFrom, Row, Cells + RunFrom - 1, Attribute);
    Cells[RunTo] = Kept;
  };
  if (From == 0) {
    PutRun(First, Last, mColours.Normal);
  } else {
    PutRun(First, From - 1, mColours.Normal);
    PutRun(From, To, mColours.Swapped);
    PutRun(To + 1, Last, mColours.Normal);
  }
  // Whatever stood beyond the line, such as the help, goes.
  if (!Dragging)
    BlankFrom(kLineWidth + 1, Row);
}

void HexBuffer::DrawCell(ScreenPlace Cell, bool UnderMouse) const {
  const UINTN Line = Cell.Row + mLowVisibleLine - kFirstRow;
  // A character in the last column would move the console to the next row.
  if (Cell.Column >= mSize.Columns)
    return;
  CHAR16 Shown[2] = {u' ', 0};
  // A gap, or a place behind the line's last byte, has no digit and is drawn as a blank.
  if (const auto Under = MapColumnToByte(Cell.Column); Under && Under->Column <= BytesOnLine(Line)) {
    const UINT8 Byte = mBytes[(Line - 1) * kBytesPerLine + Under->Column - 1];
    Shown[0] = HexDigit(Under->High ? Byte >> 4 : Byte);
  }
  const bool Swapped = UnderMouse || IsCellSelected(Cell.Row, Cell.Column);
  Put(Cell.Column, Cell.Row, Shown, Swapped ? mColours.Swapped : mColours.Normal);
}

void HexBuffer::DrawHexMouseCells(const HexSnapshot& Before) const {
  if (!mHasPointer)
    return;
  // The old cell is drawn first to take away the mouse's colours, and only when it lies in the
  // editing area, so the bars are not overwritten.
  if (Before.Mouse != mMouse && Before.Mouse.Row >= kFirstRow && Before.Mouse.Row < mSize.Rows)
    DrawCell(Before.Mouse, false);
  DrawCell(mMouse, true);
}

void HexBuffer::RedrawHexArea(const HexSnapshot& Before, bool Dragging) {
  const bool SameView = Before.LowVisibleLine == mLowVisibleLine;
  // The short way needs the same view and the same start, since otherwise lines outside the moved
  // end would change as well.
  if (Dragging && SameView && mSelectionStart != 0 && Before.SelectionStart == mSelectionStart) {
    // Only the lines between the old end of the selection and the new one change.
    const UINT64 OldEnd = Before.SelectionEnd != 0 ? Before.SelectionEnd : mSelectionStart;
    const UINT64 NewEnd = mSelectionEnd != 0 ? mSelectionEnd : mSelectionStart;
    const UINT64 FirstLine = (std::min(OldEnd, NewEnd) - 1) / kBytesPerLine + 1;
    const UINT64 LastLine = (std::max(OldEnd, NewEnd) - 1) / kBytesPerLine + 1;
    for (UINTN Row = kFirstRow; Row < mSize.Rows; ++Row)
      if (const UINTN Line = Row + mLowVisibleLine - kFirstRow; Line >= FirstLine && Line <= LastLine)
        DrawHexLine(Line, Row, true);
  } else if (mRedrawAll || !SameView) {
    for (UINTN Row = kFirstRow; Row < mSize.Rows; ++Row) {
      const UINTN Line = Row + mLowVisibleLine - kFirstRow;
      Line <= LineCount() ? DrawHexLine(Line, Row, false) : BlankFrom(1, Row);
    }
  } else if (mLineToRedraw != 0) {
    // The view has not moved when this is reached, so the line's row follows from the first
    // visible line.
    DrawHexLine(mLineToRedraw, mLineToRedraw - mLowVisibleLine + kFirstRow, false);
  }
  // Drawn after the lines, which would otherwise paint over the mouse's cell.
  DrawHexMouseCells(Before);
  gST->ConOut->SetAttribute(gST->ConOut, mColours.Normal);
  // Drawing moves the console's cursor, so it is put in its place last.
  PlaceHexCursor();
  mRedrawAll = false;
  mLineToRedraw = 0;
}

void HexBuffer::PlaceHexCursor() const {
  const ScreenPlace Cursor = Display();
  gST->ConOut->SetCursorPosition(gST->ConOut, Cursor.Column - 1, Cursor.Row - 1);
}
