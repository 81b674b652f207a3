// The commands of the text editor's menu. Each asks its questions on the prompt line; Esc at any of them leaves the
// buffer as it was.
#include "lib/hii/Hii.h"
#include "shell/commands/debug1/Debug1.h"
#include "shell/commands/edit/Edit.h"
#include "shell/commands/edit/TextEditor.h"
#include "shell/library/Collation.h"
#include "shell/library/Files.h"
#include "shell/library/Trees.h"
#include "uefi/protocol/SimpleTextOutput.h"

namespace {

constexpr UINTN kLineNumberLimit = 6;
constexpr UINTN kSearchLimit = 40;
constexpr UINTN kFileNameLimit = 100;
constexpr CHAR16 kLeaveHelp = 0x17;  // Ctrl-W
constexpr INT32 kBackgroundBits = 0x70;

const FrameSize& Screen() { return gTextEditor.Screen; }

// An answer, or nothing when Esc was pressed.
Result<std::optional<Text>> Ask(TextView Question, UINTN Limit) {
  Result<Text> Answer = AskForText(Question, Limit, Screen());
  if (!Answer && Answer.error() == EFI_NOT_READY)
    return std::optional<Text>();
  return std::optional<Text>(TRY(std::move(Answer)));
}

// One of the letters, or 0 for Esc.
Result<CHAR16> AskLetter(TextView Question, TextView Letters) {
  const Result<CHAR16> Letter = AskForLetter(Question, Letters, Screen());
  if (!Letter && Letter.error() == EFI_NOT_READY)
    return CHAR16{0};
  return Letter;
}

Result<bool> FindNext() { return TRY(AskLetter(u"Find Next (Yes/No) ?", u"YN")) == u'Y'; }

// Finds the text from the cursor on, passing over Skip characters first, and puts the cursor on what it found. There
// is no wrapping round to the top.
bool FindTextForward(TextView Wanted, UINTN Skip) {
  const TextLine* Line = gTextBuffer.Current;
  UINTN From = std::min(gTextBuffer.File.Column - 1 + Skip, Line->Size());
  for (UINTN Row = gTextBuffer.File.Row; Line != nullptr; Line = gTextBuffer.Lines.After(*Line), ++Row, From = 0) {
    const UINTN Found = Line->View().find(Wanted, From);
    if (Found != TextView::npos) {
      MoveTextCursor(Row, Found + 1);
      return true;
    }
  }
  return false;
}

EFI_STATUS ReplaceAt(TextLine& Line, UINTN Index, UINTN Length, TextView With) {
  TRY(Line.Characters.Reserve(Line.Size() - Length + With.size()));
  Line.Characters.Erase(Index, Length);
  return Line.Characters.InsertAll(Index, With);
}

// Each line with a match is made anew in one pass, so that a long line full of matches costs no more than its length.
// The search goes on after each replacement, never into it.
EFI_STATUS ReplaceAll(TextView Wanted, TextView With) {
  UINTN From = gTextBuffer.File.Column - 1;
  for (TextLine* Line = gTextBuffer.Current; Line != nullptr; Line = gTextBuffer.Lines.After(*Line), From = 0) {
    const TextView Old = Line->View();
    UINTN Found = Old.find(Wanted, From);
    if (Found == TextView::npos)
      continue;
    Vector<CHAR16> New;
    UINTN Kept = 0;
    for (; Found != TextView::npos; Found = Old.find(Wanted, Kept)) {
      TRY(New.AppendAll(Old.substr(Kept, Found - Kept)));
      TRY(New.AppendAll(With));
      Kept = Found + Wanted.size();
    }
    TRY(New.AppendAll(Old.substr(Kept)));
    Line->Characters = std::move(New);
    // Should a later line fail, what has changed so far is shown and unsaved.
    gTextBuffer.Modified = gTextRedraw.All = true;
  }
  return EFI_SUCCESS;
}

// Asks whether a modified buffer is to be saved first. False when the user cancelled.
Result<bool> SaveFirst() {
  if (!gTextBuffer.Modified)
    return true;
  switch (TRY(AskLetter(u"File modified. Save (Yes/No/Cancel) ? ", u"YNC"))) {
    case u'Y': {
      const Text Name = TRY(Text(gTextBuffer.FileName.View()));
      TRY(WriteTextFile(Name));
      return true;
    }
    case u'N': return true;
    default: return false;
  }
}

Result<bool> Refuse(TextView Message) {
  TRY(SetStatusText(Message));
  return false;
}

// Whether an existing file may be written over; EFI_NOT_FOUND when there is none.
Result<bool> MayOverwrite(const Text& Name) {
  const Result<ShellFile> Existing = OpenFileByPath(Name.CStr());
  if (!Existing)
    return Existing.error() == EFI_NOT_FOUND ? Failure(EFI_NOT_FOUND) : Refuse(u"Open Failed");
  const auto Info = GetOpenFileInfo(Existing->Get());
  if (!Info)
    return Refuse(u"Access Denied");
  if (IsReadOnly(**Info))
    return Refuse(u"Access Denied - Read Only");
  return TRY(AskLetter(u"File exists. Overwrite (Yes/No/Cancel) ? ", u"YNC")) == u'Y';
}

EFI_STATUS SaveAs(const Text& Name) {
  gTextBuffer.Modified = true;
  return WriteTextFile(Name);
}

}  // namespace

EFI_STATUS RunGoToLine() {
  const auto Answer = TRY(Ask(u"Go To Line: ", kLineNumberLimit));
  if (!Answer || Answer->empty())
    return EFI_SUCCESS;
  const UINTN Line = ParseUintnText(*Answer);
  if (Line == 0 || Line > gTextBuffer.Lines.size())
    return SetStatusText(u"No Such Line");
  MoveTextCursor(Line, 1);
  return EFI_SUCCESS;
}

EFI_STATUS RunSearch() {
  const auto Wanted = TRY(Ask(u"Enter Search String: ", kSearchLimit));
  if (!Wanted || Wanted->empty())
    return EFI_SUCCESS;
  for (UINTN Skip = 0; FindTextForward(*Wanted, Skip); Skip = Wanted->size()) {
    TRY(RefreshEditingArea());
    if (!TRY(FindNext()))
      return EFI_SUCCESS;
  }
  return SetStatusText(u"Search String Not Found");
}

EFI_STATUS RunSearchReplace() {
  const auto Wanted = TRY(Ask(u"Enter Search String: ", kSearchLimit));
  if (!Wanted || Wanted->empty())
    return EFI_SUCCESS;
  const auto With = TRY(Ask(u"Replace With: ", kSearchLimit));
  if (!With)
    return EFI_SUCCESS;

  for (UINTN Skip = 0;;) {
    if (!FindTextForward(*Wanted, Skip))
      return SetStatusText(u"Search String Not Found");
    TRY(RefreshEditingArea());
    switch (TRY(AskLetter(u"Replace (Yes/No/All/Cancel) ?", u"YNAC"))) {
      case u'Y':
        if (!MayModify())
          return EFI_SUCCESS;
        TRY(ReplaceAt(*gTextBuffer.Current, gTextBuffer.File.Column - 1, Wanted->size(), *With));
        gTextBuffer.Modified = true;
        gTextRedraw.Line = true;
        TRY(RefreshEditingArea());
        Skip = std::max<UINTN>(With->size(), 1);
        break;
      case u'N': Skip = Wanted->size(); break;
      case u'A':
        if (!MayModify())
          return EFI_SUCCESS;
        return ReplaceAll(*Wanted, *With);
      default: return EFI_SUCCESS;
    }
    if (!TRY(FindNext()))
      return EFI_SUCCESS;
  }
}

EFI_STATUS RunCutLine() {
  if (!MayModify()) {
    gTextEditor.Clipboard.Reset();
    return EFI_SUCCESS;
  }
  TextLine& Line = *gTextBuffer.Current;
  const bool IsLast = gTextBuffer.Lines.After(Line) == nullptr;
  if (IsLast && Line.Size() == 0)
    return SetStatusText(u"Nothing to Cut");
  if (IsLast)
    TRY(AppendTextLine());
  gTextBuffer.Current = gTextBuffer.Lines.After(Line);
  gTextEditor.Clipboard = gTextBuffer.Lines.Remove(Line);
  MoveTextCursor(gTextBuffer.File.Row, 1);
  gTextBuffer.Modified = true;
  gTextRedraw.All = true;
  return EFI_SUCCESS;
}

EFI_STATUS RunPasteLine() {
  if (!gTextEditor.Clipboard)
    return SetStatusText(u"No Line to Paste");
  if (!MayModify())
    return EFI_SUCCESS;
  Owned<TextLine> Copy = TRY(CopyTextLine(*gTextEditor.Clipboard));
  gTextBuffer.Current = &gTextBuffer.Lines.InsertBefore(gTextBuffer.Current, std::move(Copy));
  MoveTextCursor(gTextBuffer.File.Row, 1);
  gTextBuffer.Modified = true;
  gTextRedraw.All = true;
  return EFI_SUCCESS;
}

EFI_STATUS RunFileType() {
  if (!MayModify())
    return EFI_SUCCESS;
  gTextBuffer.Type = gTextBuffer.Type == EditorFileType::Ascii ? EditorFileType::Ucs2 : EditorFileType::Ascii;
  gTextBuffer.Modified = true;
  return EFI_SUCCESS;
}

EFI_STATUS RunSaveFile() {
  const auto Answer = TRY(Ask(TRY(SaveQuestion(gTextBuffer.FileName)), kFileNameLimit));
  if (!Answer)
    return EFI_SUCCESS;
  const Text Name = TRY(Text(Answer->empty() ? gTextBuffer.FileName.View() : Answer->View()));
  if (!CheckEditFileName(Name))
    return SetStatusText(u"Invalid File Name");
  if (CompareTextIgnoringCase(Name.CStr(), gTextBuffer.FileName.CStr()) == 0)
    return gTextBuffer.ReadOnly ? SetStatusText(u"Access Denied") : SaveAs(Name);
  const Result<bool> Overwrite = MayOverwrite(Name);
  if (!Overwrite && Overwrite.error() == EFI_NOT_FOUND)
    return SaveAs(Name);
  TRY(Overwrite);
  return *Overwrite ? SaveAs(Name) : EFI_SUCCESS;
}

EFI_STATUS RunEditExit() {
  if (!gTextBuffer.Modified) {
    gTextEditor.ExitRequested = true;
    return EFI_SUCCESS;
  }
  gTextEditor.ExitRequested = TRY(SaveFirst());
  return EFI_SUCCESS;
}

EFI_STATUS RunOpenFile() {
  if (!TRY(SaveFirst()))
    return EFI_SUCCESS;
  Text Name;
  while (Name.empty()) {
    auto Answer = TRY(Ask(u"File Name to Open: ", kFileNameLimit));
    if (!Answer)
      return EFI_SUCCESS;
    Name = std::move(*Answer);
  }
  const Text Current = TRY(Text(gTextBuffer.FileName.View()));
  if (!CheckEditFileName(Name)) {
    TRY(ReadTextFile(Current, /*Recover=*/true));
    return SetStatusText(u"Invalid File Name");
  }
  if (EFI_ERROR(ReadTextFile(Name, /*Recover=*/false))) {
    TRY(ReadTextFile(Current, /*Recover=*/true));
    return EFI_LOAD_ERROR;
  }
  return EFI_SUCCESS;
}

EFI_STATUS RunEditHelp() {
  static constexpr EFI_STRING_ID kRows[] = {
      EditText.HelpTitle,         EditText.HelpBlank,    EditText.HelpHeading,   EditText.HelpRule,
      EditText.HelpGoToLine,      EditText.HelpSaveFile, EditText.HelpExit,      EditText.HelpSearch,
      EditText.HelpSearchReplace, EditText.HelpCutLine,  EditText.HelpPasteLine, EditText.HelpOpenFile,
      EditText.HelpFileType,      EditText.HelpBlank,    EditText.HelpLeave,     EditText.HelpBlank,
      EditText.HelpBlank,         EditText.HelpBlank,    EditText.HelpBlank,     EditText.HelpBlank,
      EditText.HelpBlank,         EditText.HelpBlank,    EditText.HelpRule,
  };
  const INT32 Attribute = gST->ConOut->Mode->Attribute;
  gST->ConOut->SetAttribute(gST->ConOut, (Attribute & kBackgroundBits) | EFI_YELLOW);
  for (UINTN Row = 1; Row < Screen().LastRow(); ++Row) {
    BlankScreenRow(Row, Screen());
    if (Row - 1 < std::size(kRows))
      if (const Result<Text> Shown = LookupHiiString(Debug1.HiiHandle, kRows[Row - 1]))
        PutTextAt(0, Row, *Shown, Screen());
  }
  gST->ConOut->SetAttribute(gST->ConOut, Attribute);
  while (TRY(WaitForEditorKey()).UnicodeChar != kLeaveHelp) {
  }
  gTextRedraw.All = true;
  return EFI_SUCCESS;
}
