// The bytes that hexedit works on, where they came from, and how they stand on the screen: sixteen to a line, each
// line as its offset, its bytes in hexadecimal and the same bytes as characters.
#pragma once

#include "lib/base/Text.h"
#include "shell/commands/editor/Frame.h"
#include "uefi/protocol/CpuIo2.h"

// The numbers are the title bar's kinds of buffer.
enum class HexSource : UINT8 { kNone = 0, kDisk = 3, kMemory = 4, kFile = 5 };

// What to open: a file by Name, Blocks blocks of the device Name from block Offset, or Size bytes of memory at Offset.
struct HexSourceRequest {
  HexSource Kind = HexSource::kNone;
  TextView Name;
  UINT64 Offset = 0;
  UINT64 Size = 0;
};

struct FileImage {
  Text Name;
  UINT64 Size = 0;
  bool ReadOnly = false;
};

struct DiskImage {
  Text Device;
  UINT32 BlockSize = 0;
  UINT64 Blocks = 0;
  UINT64 Offset = 0;  // The first block.
};

struct MemImage {
  EFI_CPU_IO2_PROTOCOL* CpuIo = nullptr;
  UINT64 Offset = 0;  // The physical address.
  UINT64 Size = 0;
};

// A place on the screen; rows and columns count from 1.
struct ScreenPlace {
  UINTN Row = 0, Column = 0;
  bool operator==(const ScreenPlace&) const = default;
};

// What the editor compares after each key to know what to draw again.
struct HexSnapshot {
  HexSource Kind;
  UINTN NameChanges;
  UINT64 Offset, Size;
  bool ReadOnly, Modified;
  UINTN Line, Column;
  bool High;
  UINTN LowVisibleLine;
  ScreenPlace Mouse;
  UINT64 SelectionStart, SelectionEnd;
  bool operator==(const HexSnapshot&) const = default;
};

enum class FileState { kAbsent, kFile, kReadOnly, kDirectory };
// A name that cannot be opened for reading counts as absent.
FileState StateOfFile(const CHAR16* Name);

class HexBuffer {
 public:
  static constexpr UINTN kBytesPerLine = 16;
  static constexpr UINTN kFirstHexColumn = 10;
  static constexpr UINTN kLastHexColumn = 57;
  static constexpr UINTN kFirstRow = 2;

  // Memory is edited through 32-bit addresses: the whole range must lie below 4 GiB.
  static constexpr bool IsAddressableRange(UINT64 Address, UINT64 Size) {
    constexpr UINT64 kHighestAddress = MAX_UINT32;
    return Size != 0 && Address <= kHighestAddress && Size - 1 <= kHighestAddress - Address;
  }

  struct Colours {
    UINTN Normal, Swapped;
  };

  // The lines stand on rows 2 to Size.Rows - 1. Normal is the console's attribute, and Swapped that of the bars.
  HexBuffer(const FrameSize& Size, Colours Attributes, EFI_CPU_IO2_PROTOCOL* CpuIo);

  // --- The sources. Each failure sets the status text and leaves the buffer as it was.

  EFI_STATUS LoadHexSource(const HexSourceRequest& Request, bool Recover);
  // A request for the source that the buffer now has, to reload it after a failed open.
  HexSourceRequest CurrentSource() const;
  // FileName is for a file buffer: the name to save under, which may be another than its own.
  EFI_STATUS SaveHexSource(TextView FileName);

  HexSource Kind() const { return mKind; }
  const FileImage& File() const { return mFile; }
  const DiskImage& Disk() const { return mDisk; }
  const MemImage& Memory() const { return mMemory; }
  // The number of bytes that a disk or memory buffer must keep.
  UINT64 SourceSize() const;

  // --- The bytes

  UINTN CountHexBytes() const { return mBytes.size(); }
  UINTN LineCount() const { return mBytes.size() / kBytesPerLine + 1; }
  bool IsModified() const { return mModified; }
  void MarkModified() { mModified = true; }

  // EFI_LOAD_ERROR when there are fewer than Count bytes from Start (counted from 0). Removed, if not nullptr,
  // receives them.
  EFI_STATUS DeleteHexBytes(UINTN Start, UINTN Count, Buffer* Removed = nullptr);
  // Puts Bytes before the byte at Index.
  EFI_STATUS InsertHexBytes(UINTN Index, ConstByteSpan Bytes);
  // Shifts a digit into the byte under the cursor, or appends a byte at the free end, and moves on.
  EFI_STATUS TypeHexDigit(UINT8 Digit);

  // --- The cursor: a line from 1, a byte of it from 1 to 16, and which of its two digits.

  UINTN Line() const { return mLine; }
  UINTN Column() const { return mColumn; }
  bool IsHigh() const { return mHigh; }
  // The index of the byte under the cursor, from 0. It is the byte count on the free end position.
  UINTN CursorIndex() const { return (mLine - 1) * kBytesPerLine + mColumn - 1; }
  bool IsAtFreeEnd() const { return CursorIndex() >= mBytes.size(); }
  UINTN BytesOnLine(UINTN Line) const;
  ScreenPlace Display() const { return {mDisplayRow, DisplayColumn(mColumn, mHigh)}; }
  UINTN AreaRows() const { return mSize.AreaRows(); }

  void MoveHexCursor(UINTN Line, UINTN Column, bool High);
  void MoveToIndex(UINTN Index, bool High = true);

  // The byte and digit under a screen column: nothing for the blanks.
  struct ByteUnder {
    UINTN Column;
    bool High;
  };
  static std::optional<ByteUnder> MapColumnToByte(UINTN ScreenColumn);
  static UINTN DisplayColumn(UINTN Column, bool High);

  // --- The selection, as byte indices from 1; 0 is unset.

  UINT64 SelectionStart() const { return mSelectionStart; }
  UINT64 SelectionEnd() const { return mSelectionEnd; }
  void SetSelection(UINT64 Start, UINT64 End);
  void ClearSelection() { SetSelection(0, 0); }
  bool IsCellSelected(UINTN Row, UINTN ScreenColumn) const;

  // --- The mouse, which the editor moves.

  ScreenPlace Mouse() const { return mMouse; }
  void MoveMouse(ScreenPlace To);
  void SetHasPointer(bool HasPointer) { mHasPointer = HasPointer; }

  // --- Drawing

  HexSnapshot SnapshotHexState() const;
  void RequestFullRedraw() { mRedrawAll = true; }
  // Draws what changed since the snapshot. While Dragging, only the rows that the selection's end crossed.
  void RedrawHexArea(const HexSnapshot& Before, bool Dragging = false);
  void PlaceHexCursor() const;

 private:
  EFI_STATUS ReadFileBytes(TextView Name);
  EFI_STATUS ReadDiskBlocks(TextView Device, UINT64 First, UINT64 Count);
  EFI_STATUS ReadMemoryRange(UINT64 Address, UINT64 Size);
  void TakeBytes(Buffer&& Bytes, HexSource Kind);
  EFI_STATUS SetHexFileName(TextView Name);

  EFI_STATUS SaveFile(TextView Name);
  EFI_STATUS SaveDisk();
  EFI_STATUS SaveMemory();
  // The bytes padded with zeros or cut to Size, as a memory range wants them.
  Result<Buffer> BytesOfSize(UINT64 Size) const;

  void DrawHexLine(UINTN Line, UINTN Row, bool Dragging) const;
  void BlankFrom(UINTN Column, UINTN Row) const;
  void DrawHexMouseCells(const HexSnapshot& Before) const;
  void DrawCell(ScreenPlace Cell, bool UnderMouse) const;

  FrameSize mSize;
  Colours mColours;

  HexSource mKind = HexSource::kNone;
  FileImage mFile;
  DiskImage mDisk;
  MemImage mMemory;
  UINTN mNameChanges = 0;  // For the title bar, which shows the name.

  Buffer mBytes;
  bool mModified = false;

  UINTN mLine = 1, mColumn = 1;
  bool mHigh = true;
  UINTN mDisplayRow = kFirstRow;
  UINTN mLowVisibleLine = 1;

  UINT64 mSelectionStart = 0, mSelectionEnd = 0;
  ScreenPlace mMouse = {kFirstRow, kFirstHexColumn};
  bool mHasPointer = false;

  bool mRedrawAll = true;
  UINTN mLineToRedraw = 0;  // 0 for none
};
