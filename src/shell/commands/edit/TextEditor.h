// The text editor's state, shared by its files: the file buffer with its lines and cursor, what the screen shows,
// and the editor around it. One editor runs at a time, so each is a single module-wide record.
#pragma once

#include "lib/base/List.h"
#include "shell/commands/editor/Editor.h"

// How a line ended in the file. A line without one of its own is written with the end of the line before it.
enum class LineEnd : UINT8 { None = 0, Lf = 1, Cr = 2, CrLf = 3, LfCr = 4 };

struct TextLine {
  Vector<CHAR16> Characters;  // Any character at all, NUL included: the file's bytes come back as they were.
  LineEnd End = LineEnd::None;
  LIST_ENTRY Link{};

  UINTN Size() const { return Characters.size(); }
  TextView View() const { return {Characters.data(), Characters.size()}; }
};

// Rows and columns count from 1. The editing area begins at screen row 2.
struct TextPosition {
  UINTN Row = 1;
  UINTN Column = 1;
  bool operator==(const TextPosition&) const = default;
};

// What is compared before and after each key, to tell what must be drawn again.
struct TextBufferState {
  EditorFileType Type = EditorFileType::Ucs2;
  TextPosition Display{2, 1};     // The cursor on the screen,
  TextPosition File{1, 1};        // and in the file.
  TextPosition Mouse{2, 1};       // On the screen.
  TextPosition LowVisible{1, 1};  // The line and column shown at the top left of the editing area.
  bool Modified = false;
  bool InsertMode = true;
  bool ReadOnly = false;
  UINTN NameChanges = 0;  // Counts the names the buffer has had.

  bool operator==(const TextBufferState&) const = default;
};

struct TextBuffer : TextBufferState {
  Text FileName;
  List<TextLine> Lines;
  TextLine* Current = nullptr;  // The line at the file position.
};

struct TextRedraw {
  bool All = false;
  bool Line = false;  // the current line alone
  bool Mouse = false;
  bool First = true;  // the first draw after the start
};

struct MainTextEditor {
  FrameSize Screen;
  INT32 StartingAttribute = 0;
  Owned<TextLine> Clipboard;
  EditorPointer Pointer;
  bool ExitRequested = false;
};

extern TextBuffer gTextBuffer;
extern TextBufferState gTextSnapshot;
extern TextRedraw gTextRedraw;
extern MainTextEditor gTextEditor;

// --- The file

// Loads a file, or starts empty under a name that has no file yet. Recover, after a failed open, reloads the file
// that was there before and says nothing of it.
EFI_STATUS ReadTextFile(TextView Name, bool Recover);
// The old file stays until the new content is whole on the volume.
EFI_STATUS WriteTextFile(TextView Name);
// EFI_INVALID_PARAMETER for a name that no file may have.
EFI_STATUS SetTextFileName(TextView Name);

// --- Lines

Result<TextLine*> AppendTextLine();
// The next line's characters go to the end of the line, and the next line goes.
EFI_STATUS JoinTextLines(TextLine& Line, TextLine& Next);
// Position counts from 1.
void DeleteCharAt(TextLine& Line, UINTN Position);
void FreeAllTextLines();
Result<Owned<TextLine>> CopyTextLine(const TextLine& Line);

// nullptr when the list ends first.
TextLine* StepLinesBack(UINTN Count, TextLine* From);
TextLine* StepLinesForward(UINTN Count, TextLine* From);
// The line of that number, found from the cursor's line.
TextLine* TextLineAt(UINTN Row);

// --- The cursor, which the screen follows

void MoveTextCursor(UINTN Line, UINTN Column);
void CursorRightWrap();
void CursorLeftWrap();

// --- The screen

void SnapshotTextState();
EFI_STATUS RedrawTextArea();
void PlaceTextCursor();
// Draws what a command has changed so far while it goes on asking: the title and the editing area.
EFI_STATUS RefreshEditingArea();

// --- The editor

// The menu's commands, and the keys that edit.
EFI_STATUS RunGoToLine();
EFI_STATUS RunSaveFile();
EFI_STATUS RunEditExit();
EFI_STATUS RunSearch();
EFI_STATUS RunSearchReplace();
EFI_STATUS RunCutLine();
EFI_STATUS RunPasteLine();
EFI_STATUS RunOpenFile();
EFI_STATUS RunFileType();
EFI_STATUS RunEditHelp();

// Sets the read-only message when the buffer may not change, and tells whether it may.
bool MayModify();
