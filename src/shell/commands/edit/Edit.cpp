// The text editor's start and end, and its loop: one key at a time, then what the key changed is drawn.
#include "shell/commands/edit/Edit.h"

#include "shell/commands/edit/TextEditor.h"
#include "uefi/protocol/SimpleTextOutput.h"

namespace {

constexpr CHAR16 kLastTyped = 0x7F;

// F1 runs the first row, F2 the second, and so on. The tenth row is labelled F11, which reaches it.
constexpr KeyMenuRow kMenuRows[] = {
    {EditText.GoToLine, RunGoToLine},
    {EditText.SaveFile, RunSaveFile},
    {EditText.Exit, RunEditExit},
    {EditText.Search, RunSearch},
    {EditText.SearchReplace, RunSearchReplace},
    {EditText.CutLine, RunCutLine},
    {EditText.PasteLine, RunPasteLine},
    {EditText.OpenFile, RunOpenFile},
    {EditText.FileType, RunFileType},
    {EditText.FileType, RunFileType},
    {0, nullptr},
};

constexpr ControlKeyTable kControlKeys = [] {
  ControlKeyTable Table{};
  const auto Ctrl = [&](char Letter) -> EditorCommand& { return Table[Letter - 'A' + 1]; };
  Ctrl('E') = RunEditHelp;
  Ctrl('F') = RunSearch;
  Ctrl('G') = RunGoToLine;
  Ctrl('K') = RunCutLine;
  Ctrl('O') = RunOpenFile;
  Ctrl('Q') = RunEditExit;
  Ctrl('R') = RunSearchReplace;
  Ctrl('S') = RunSaveFile;
  Ctrl('T') = RunFileType;
  Ctrl('U') = RunPasteLine;
  return Table;
}();

// The shell has a current directory, or the editor takes the root of the volume of the search path's first directory
// that names one, so that a file name without a map name means something.
void EnsureCurrentDirectory() {
  if (QueryCurrentDirectory() != nullptr)
    return;
  for (TextView Path = BoundedView(QueryShellVariable(u"path")); !Path.empty();) {
    const TextView Directory = TakeUntil(Path, u';');
    const UINTN Root = Directory.find(u":\\");
    if (Root == TextView::npos)
      continue;
    if (const Text Volume(Directory.substr(0, Root + 2)); !EFI_ERROR(Volume.Status()))
      gShell->SetCurDir(nullptr, Volume.CStr());
    return;
  }
}

void ResetBuffer() {
  FreeAllTextLines();
  gTextBuffer.FileName = {};
  static_cast<TextBufferState&>(gTextBuffer) = TextBufferState();
  gTextSnapshot = TextBufferState();
  gTextRedraw = TextRedraw();
  gTextEditor.Clipboard.Reset();
  gTextEditor.ExitRequested = false;
}

// The message of the part that failed, or nothing.
std::optional<EFI_STRING_ID> Initialise() {
  ResetBuffer();
  gTextEditor.StartingAttribute = gST->ConOut->Mode->Attribute;
  const Result<FrameSize> Screen = CurrentFrameSize();
  if (!Screen || EFI_ERROR(SetTitleBarTitle(u"UEFI EDIT")))
    return EditText.TitleBarFailed;
  gTextEditor.Screen = *Screen;
  gTextEditor.Pointer.Locate();
  SetMenuItems(kMenuRows);
  SetControlItems(kControlKeys);
  if (EFI_ERROR(SetStatusText(u"")))
    return EditText.StatusBarFailed;
  Result<Text> Name = MakeNewFileName(u"txt");
  if (!Name)
    return EditText.FileBufferFailed;
  gTextBuffer.FileName = std::move(*Name);
  return std::nullopt;
}

// --- The keys

EFI_STATUS InsertCharacter(CHAR16 Character) {
  TextLine& Line = *gTextBuffer.Current;
  const UINTN Index = gTextBuffer.File.Column - 1;
  if (gTextBuffer.InsertMode || Index >= Line.Size()) {
    // A line without room for the character drops it.
    if (EFI_ERROR(Line.Characters.Insert(std::min(Index, Line.Size()), Character)))
      return EFI_SUCCESS;
  } else {
    Line.Characters[Index] = Character;
  }
  gTextBuffer.Modified = true;
  CursorRightWrap();
  gTextRedraw.Line = true;
  return EFI_SUCCESS;
}

EFI_STATUS DeleteBackwards() {
  const TextPosition At = gTextBuffer.File;
  if (At.Column > 1) {
    DeleteCharAt(*gTextBuffer.Current, At.Column - 1);
    MoveTextCursor(At.Row, At.Column - 1);
    gTextRedraw.Line = true;
  } else {
    TextLine* const Previous = gTextBuffer.Lines.Before(*gTextBuffer.Current);
    if (Previous == nullptr)
      return EFI_SUCCESS;
    TextLine& Joined = *gTextBuffer.Current;
    TRY(Previous->Characters.Reserve(Previous->Size() + Joined.Size()));
    MoveTextCursor(At.Row - 1, Previous->Size() + 1);
    TRY(JoinTextLines(*Previous, Joined));
    gTextRedraw.All = true;
  }
  gTextBuffer.Modified = true;
  return EFI_SUCCESS;
}

EFI_STATUS SplitLine() {
  TextLine& Line = *gTextBuffer.Current;
  const UINTN Index = std::min(gTextBuffer.File.Column - 1, Line.Size());
  Owned<TextLine> Rest = TRY(Make<TextLine>());
  TRY(Rest->Characters.AppendAll(Line.View().substr(Index)));
  Line.Characters.Truncate(Index);
  gTextBuffer.Lines.InsertBefore(gTextBuffer.Lines.After(Line), std::move(Rest));
  MoveTextCursor(gTextBuffer.File.Row + 1, 1);
  gTextBuffer.Modified = true;
  gTextRedraw.All = true;
  return EFI_SUCCESS;
}

EFI_STATUS OnCharacter(CHAR16 Character) {
  if (!MayModify())
    return EFI_SUCCESS;
  if (Character == CHAR_NULL || Character == CHAR_TAB)
    return EFI_SUCCESS;
  if (Character == CHAR_BACKSPACE)
    return DeleteBackwards();
  if (Character == CHAR_CARRIAGE_RETURN || Character == CHAR_LINEFEED)
    return SplitLine();
  if (Character >= u' ' && Character <= kLastTyped)
    return InsertCharacter(Character);
  return SetStatusText(u"Unknown Command");
}

EFI_STATUS DeleteForwards() {
  if (!MayModify())
    return EFI_SUCCESS;
  TextLine& Line = *gTextBuffer.Current;
  if (gTextBuffer.File.Column <= Line.Size()) {
    DeleteCharAt(Line, gTextBuffer.File.Column);
    gTextRedraw.Line = true;
  } else if (TextLine* const Next = gTextBuffer.Lines.After(Line)) {
    TRY(JoinTextLines(Line, *Next));
    gTextRedraw.All = true;
  } else {
    return EFI_SUCCESS;
  }
  gTextBuffer.Modified = true;
  return EFI_SUCCESS;
}

// To the same column of a line above or below, or to its end if it is shorter.
void MoveToLine(UINTN Row) {
  if (const TextLine* const Target = TextLineAt(Row))
    MoveTextCursor(Row, std::min(gTextBuffer.File.Column, Target->Size() + 1));
}

EFI_STATUS OnScanCode(UINT16 ScanCode) {
  const UINTN Row = gTextBuffer.File.Row;
  const UINTN Page = gTextEditor.Screen.AreaRows();
  switch (ScanCode) {
    case SCAN_UP: MoveToLine(Row - (Row > 1)); break;
    case SCAN_DOWN: MoveToLine(Row + (gTextBuffer.Lines.After(*gTextBuffer.Current) != nullptr)); break;
    case SCAN_RIGHT: CursorRightWrap(); break;
    case SCAN_LEFT: CursorLeftWrap(); break;
    case SCAN_HOME: MoveTextCursor(Row, 1); break;
    case SCAN_END: MoveTextCursor(Row, gTextBuffer.Current->Size() + 1); break;
    case SCAN_INSERT: gTextBuffer.InsertMode = !gTextBuffer.InsertMode; break;
    case SCAN_DELETE: return DeleteForwards();
    case SCAN_PAGE_UP: MoveToLine(Row - std::min(Page, Row - 1)); break;
    case SCAN_PAGE_DOWN: MoveToLine(Row + std::min(Page, gTextBuffer.Lines.size() - Row)); break;
    case SCAN_F10: return SetStatusText(u"Unknown Command");
    case SCAN_F11: return RunFunctionKeyItem({SCAN_F10, CHAR_NULL});
    default:
      if (ScanCode >= SCAN_F1 && ScanCode <= SCAN_F12)
        return RunFunctionKeyItem({ScanCode, CHAR_NULL});
      gTextRedraw.Mouse = false;
      return SetStatusText(u"Unknown Command");
  }
  return EFI_SUCCESS;
}

EFI_STATUS OnKey(const EFI_INPUT_KEY& Key) {
  RequestStatusRefresh();
  if (RunControlKeyItem(Key) != EFI_NOT_FOUND)
    return EFI_SUCCESS;
  return Key.ScanCode == SCAN_NULL ? OnCharacter(Key.UnicodeChar) : OnScanCode(Key.ScanCode);
}

// --- The mouse

INTN Clamp(INTN Value, INTN Least, INTN Most) { return std::max(Least, std::min(Value, Most)); }

void OnPointer() {
  const auto Motion = gTextEditor.Pointer.Read(gTextEditor.Screen);
  if (!Motion)
    return;
  TextPosition& Mouse = gTextBuffer.Mouse;
  const FrameSize& Screen = gTextEditor.Screen;
  if (Motion->Columns != 0 || Motion->Rows != 0) {
    Mouse.Column = Clamp(static_cast<INTN>(Mouse.Column) + Motion->Columns, 1, Screen.Columns);
    Mouse.Row = Clamp(static_cast<INTN>(Mouse.Row) + Motion->Rows, 2, Screen.Rows - 1);
    gTextRedraw.Mouse = true;
  }
  if (!Motion->LeftButton)
    return;
  // The click lands on the character under the mouse, wherever the text is scrolled to.
  const UINTN Row = std::min(gTextBuffer.LowVisible.Row + Mouse.Row - 2, gTextBuffer.Lines.size());
  const UINTN Column = std::min(gTextBuffer.LowVisible.Column - 1 + Mouse.Column, TextLineAt(Row)->Size() + 1);
  MoveTextCursor(Row, Column);
  Mouse = gTextBuffer.Display;
  gTextRedraw.Mouse = gTextRedraw.All = true;
  RequestStatusRefresh();
}

// --- The screen

TitleFields Title() {
  return {.FileName = gTextBuffer.FileName.CStr(),
          .Type = gTextBuffer.Type,
          .ReadOnly = gTextBuffer.ReadOnly,
          .Modified = gTextBuffer.Modified};
}

EFI_STATUS RefreshScreen() {
  const TextBufferState& Before = gTextSnapshot;
  if (gTextRedraw.First || gTextBuffer.NameChanges != Before.NameChanges || gTextBuffer.Type != Before.Type ||
      gTextBuffer.Modified != Before.Modified || gTextBuffer.ReadOnly != Before.ReadOnly)
    TRY(DrawTitleBar(Title(), gTextEditor.Screen));
  if (gTextRedraw.First || gTextBuffer.File != Before.File || gTextBuffer.InsertMode != Before.InsertMode)
    RequestStatusRefresh();
  DrawStatusBar(gTextEditor.Screen, gTextBuffer.File.Row, gTextBuffer.File.Column, gTextBuffer.InsertMode);
  TRY(RedrawTextArea());
  gTextRedraw.First = false;
  return EFI_SUCCESS;
}

EFI_STATUS RunLoop() {
  while (!gTextEditor.ExitRequested) {
    SnapshotTextState();
    const std::optional<EFI_INPUT_KEY> Key = TRY(WaitForEditorInput(&gTextEditor.Pointer));
    OnPointer();
    if (Key) {
      const EFI_STATUS Status = OnKey(*Key);
      if (Status == EFI_OUT_OF_RESOURCES)
        return Status;
      if (EFI_ERROR(Status) && StatusText().empty())
        TRY(SetStatusText(u"Disk Error. Try Again"));
    }
    TRY(RefreshScreen());
  }
  return EFI_SUCCESS;
}

EFI_STATUS Edit(const Invocation& Call) {
  SnapshotTextState();
  // A name that no file may have leaves the editor on its own new name.
  if (const CHAR16* const Name = Call[1]; Name != nullptr && SetTextFileName(BoundedView(Name)) == EFI_OUT_OF_RESOURCES)
    return EFI_OUT_OF_RESOURCES;
  const Text Name = TRY(Text(gTextBuffer.FileName.View()));
  TRY(ReadTextFile(Name, /*Recover=*/false));
  TRY(RefreshScreen());
  return RunLoop();
}

}  // namespace

bool MayModify() {
  if (!gTextBuffer.ReadOnly)
    return true;
  SetStatusText(u"Read Only File Can Not Be Modified");
  return false;
}

EFI_STATUS RefreshEditingArea() {
  if (gTextBuffer.NameChanges != gTextSnapshot.NameChanges || gTextBuffer.Modified != gTextSnapshot.Modified ||
      gTextBuffer.Type != gTextSnapshot.Type)
    TRY(DrawTitleBar(Title(), gTextEditor.Screen));
  TRY(RedrawTextArea());
  SnapshotTextState();
  return EFI_SUCCESS;
}

SHELL_STATUS CmdEdit(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  const Invocation Call(Debug1, u"edit", EmptyOptionTable, {.Most = 1});
  if (!Call)
    return Call.Status();
  EnsureCurrentDirectory();

  // The screen is the editor's: nothing may pause it for a page.
  const bool Paged = gShell->GetPageBreak();
  gShell->DisablePageBreak();
  const Finally RestorePaging([Paged] {
    if (Paged)
      gShell->EnablePageBreak();
  });

  EFI_STATUS Status = EFI_SUCCESS;
  Text LastMessage;
  {
    const EditorBarsInUse Bars;
    const Finally FreeBuffer(ResetBuffer);
    if (const auto Failed = Initialise()) {
      Call.Print(*Failed);
      gST->ConOut->ClearScreen(gST->ConOut);
      gST->ConOut->EnableCursor(gST->ConOut, TRUE);
      Call.Print(EditText.StartFailed);
      return SHELL_SUCCESS;
    }
    gST->ConOut->ClearScreen(gST->ConOut);
    gST->ConOut->EnableCursor(gST->ConOut, TRUE);
    Status = Edit(Call);
    if (Status != EFI_OUT_OF_RESOURCES)
      LastMessage.Assign(StatusText());
  }
  gST->ConOut->SetAttribute(gST->ConOut, gTextEditor.StartingAttribute);
  gST->ConOut->ClearScreen(gST->ConOut);

  if (Status == EFI_OUT_OF_RESOURCES)
    Call.Complain(Debug1Text.AllocationFailed);
  else if (EFI_ERROR(Status) && !LastMessage.empty() && !EFI_ERROR(LastMessage.Status()))
    Call.Print(EditText.Failed, LastMessage);
  else if (EFI_ERROR(Status))
    Call.Print(EditText.UnknownError);
  return SHELL_SUCCESS;
}
