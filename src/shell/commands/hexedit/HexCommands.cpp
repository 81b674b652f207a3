// The hex editor's commands, which the function keys and the Ctrl keys run.
#include "lib/base/Strings.h"
#include "lib/hii/Hii.h"
#include "shell/commands/hexedit/HexEditor.h"
#include "shell/commands/hexedit/Hexedit.h"
#include "shell/library/Numbers.h"
#include "uefi/protocol/SimpleTextOutput.h"

namespace {

constexpr UINTN kOffsetLimit = 8;
constexpr UINTN kNameLimit = 100;
constexpr UINTN kBlockNumberLimit = 16;
constexpr UINTN kBlockCountLimit = 8;
constexpr CHAR16 kLeaveHelp = 23;  // Ctrl-W
constexpr UINTN kBackgroundBits = 0x70;

constexpr TextView kSaveModified = u"Buffer modified. Save (Yes/No/Cancel) ? ";

}  // namespace

// --- Questions

Result<Text> MainHexEditor::AskUntilAnswered(TextView Question, UINTN Limit) {
  for (;;) {
    Text Answer = TRY(AskForText(Question, Limit, mSize));
    if (!Answer.empty())
      return Answer;
  }
}

Result<UINT64> MainHexEditor::AskForNumber(TextView Question, UINTN Limit, bool NonZero) {
  for (;;) {
    const Text Answer = TRY(AskUntilAnswered(Question, Limit));
    if (const auto Number = ParseUint64Text(Answer, kHexadecimal); Number && (!NonZero || *Number != 0))
      return *Number;
  }
}

Result<CHAR16> MainHexEditor::AskYesNoCancel(TextView Question) {
  const Result<CHAR16> Letter = AskForLetter(Question, u"YNC", mSize);
  if (!Letter && Letter.error() == EFI_NOT_READY)
    return u'C';
  return Letter;
}

// A save that left the buffer modified, as a read-only file does, keeps the editor on it.
Result<bool> MainHexEditor::OfferToSave() {
  if (!mBuffer.IsModified())
    return true;
  switch (TRY(AskYesNoCancel(kSaveModified))) {
    case u'Y':
      TRY(mBuffer.SaveHexSource(mBuffer.File().Name));
      DrawTitle();
      return !mBuffer.IsModified();
    case u'N': return true;
    default: return false;
  }
}

EFI_STATUS MainHexEditor::ReloadAfterFailure(const HexSourceRequest& Previous, EFI_STATUS Status) {
  if (Status == EFI_OUT_OF_RESOURCES)
    return Status;
  TRY(mBuffer.LoadHexSource(Previous, /*Recover=*/true));
  return Status;
}

// --- Moving and marking

EFI_STATUS MainHexEditor::RunGoToOffset() {
  const Result<Text> Answer = AskUntilAnswered(u"Go To Offset: ", kOffsetLimit);
  if (!Answer)
    return Answer.error() == EFI_NOT_READY ? EFI_SUCCESS : Answer.error();
  const auto Offset = ParseUint64Text(*Answer, kHexadecimal);
  if (!Offset || *Offset >= mBuffer.CountHexBytes())
    return SetStatusText(u"Invalid Offset");
  mBuffer.MoveToIndex(*Offset);
  return EFI_SUCCESS;
}

EFI_STATUS MainHexEditor::RunSelectStart() {
  const UINT64 Index = mBuffer.CursorIndex() + 1;
  const UINT64 End = mBuffer.SelectionEnd();
  if (mBuffer.IsAtFreeEnd() || (End != 0 && Index > End)) {
    SetStatusText(u"Invalid Block Start");
    return EFI_LOAD_ERROR;
  }
  mBuffer.SetSelection(Index, End);
  return EFI_SUCCESS;
}

EFI_STATUS MainHexEditor::RunSelectEnd() {
  const UINT64 Index = mBuffer.CursorIndex() + 1;
  if (mBuffer.IsAtFreeEnd() || Index < mBuffer.SelectionStart()) {
    SetStatusText(u"Invalid Block End");
    return EFI_LOAD_ERROR;
  }
  mBuffer.SetSelection(mBuffer.SelectionStart(), Index);
  return EFI_SUCCESS;
}

EFI_STATUS MainHexEditor::RunCutBytes() {
  const UINT64 Start = mBuffer.SelectionStart(), End = mBuffer.SelectionEnd();
  if (Start == 0 || End == 0)
    return SetStatusText(u"No Block is Selected");
  TRY(mBuffer.DeleteHexBytes(Start - 1, End - Start + 1, &mClipBoard));
  mBuffer.MarkModified();
  mBuffer.ClearSelection();
  return EFI_SUCCESS;
}

EFI_STATUS MainHexEditor::RunPasteBytes() {
  if (mClipBoard.empty())
    return SetStatusText(u"Nothing to Paste");
  const UINTN Index = mBuffer.CursorIndex();
  TRY(mBuffer.InsertHexBytes(Index, mClipBoard));
  mBuffer.MoveToIndex(Index + mClipBoard.size());
  mBuffer.MarkModified();
  return EFI_SUCCESS;
}

// --- Saving and leaving

EFI_STATUS MainHexEditor::WriteFileAs(TextView Name) {
  const EFI_STATUS Status = mBuffer.SaveHexSource(Name);
  return EFI_ERROR(Status) && Status != EFI_OUT_OF_RESOURCES ? EFI_LOAD_ERROR : Status;
}

EFI_STATUS MainHexEditor::RunSaveBuffer() {
  if (mBuffer.Kind() != HexSource::kFile) {
    if (!mBuffer.IsModified())
      return EFI_SUCCESS;
    if (TRY(AskYesNoCancel(u"Dangerous to save disk/mem buffer. Save (Yes/No/Cancel) ? ")) != u'Y')
      return EFI_SUCCESS;
    const EFI_STATUS Status = mBuffer.SaveHexSource({});
    if (EFI_ERROR(Status))
      SetStatusText(u"BufferSave: Problems Writing");
    return Status;
  }

  const Text& Own = mBuffer.File().Name;
  Result<Text> Answer = AskForText(TRY(SaveQuestion(Own)), kNameLimit, mSize);
  if (!Answer)
    return Answer.error() == EFI_NOT_READY ? EFI_SUCCESS : Answer.error();
  Text Name = *std::move(Answer);
  if (Name.empty())
    TRY(Name.Assign(Own));
  if (!CheckEditFileName(Name))
    return SetStatusText(u"Invalid File Name");

  if (EqualIgnoringCase(Name, Own))
    return mBuffer.File().ReadOnly ? SetStatusText(u"Access Denied") : WriteFileAs(Name);
  switch (StateOfFile(Name.CStr())) {
    case FileState::kAbsent: return WriteFileAs(Name);
    case FileState::kReadOnly: return SetStatusText(u"Access Denied");
    default:
      if (TRY(AskYesNoCancel(u"File exists. Overwrite (Yes/No/Cancel) ? ")) != u'Y')
        return EFI_SUCCESS;
      return WriteFileAs(Name);
  }
}

EFI_STATUS MainHexEditor::RunHexExit() {
  if (mBuffer.IsModified()) {
    switch (TRY(AskYesNoCancel(kSaveModified))) {
      case u'Y':
        TRY(mBuffer.SaveHexSource(mBuffer.File().Name));
        if (mBuffer.IsModified())
          return EFI_SUCCESS;
        break;
      case u'N': break;
      default: return EFI_SUCCESS;
    }
  }
  mExit = true;
  return EFI_SUCCESS;
}

// --- Opening

EFI_STATUS MainHexEditor::RunHexOpenFile() {
  if (!TRY(OfferToSave()))
    return EFI_SUCCESS;
  const HexSourceRequest Previous = mBuffer.CurrentSource();
  const Text Keep = TRY(Text(Previous.Name));
  const HexSourceRequest Reload = {Previous.Kind, Keep, Previous.Offset, Previous.Size};

  const Result<Text> Name = AskUntilAnswered(u"File Name to Open: ", kNameLimit);
  if (!Name) {
    if (Name.error() != EFI_NOT_READY)
      return Name.error();
    return mBuffer.LoadHexSource(Reload, /*Recover=*/true);
  }
  if (!CheckEditFileName(*Name)) {
    TRY(mBuffer.LoadHexSource(Reload, /*Recover=*/true));
    return SetStatusText(u"Invalid File Name");
  }
  if (const EFI_STATUS Status = mBuffer.LoadHexSource({HexSource::kFile, *Name}, false); EFI_ERROR(Status))
    return ReloadAfterFailure(Reload, Status == EFI_OUT_OF_RESOURCES ? Status : EFI_LOAD_ERROR);
  return EFI_SUCCESS;
}

EFI_STATUS MainHexEditor::RunOpenDisk() {
  if (!TRY(OfferToSave()))
    return EFI_SUCCESS;
  Result<Text> Device = AskUntilAnswered(u"Block Device to Open: ", kNameLimit);
  Result<UINT64> First =
      Device ? AskForNumber(u"First Block No.: ", kBlockNumberLimit, false) : Failure(Device.error());
  Result<UINT64> Count = First ? AskForNumber(u"Number of Blocks: ", kBlockCountLimit, true) : Failure(First.error());
  if (!Count)
    return Count.error() == EFI_NOT_READY ? EFI_SUCCESS : Count.error();

  const HexSourceRequest Previous = mBuffer.CurrentSource();
  const Text Keep = TRY(Text(Previous.Name));
  const EFI_STATUS Status = mBuffer.LoadHexSource({HexSource::kDisk, *Device, *First, *Count}, false);
  if (EFI_ERROR(Status))
    return ReloadAfterFailure({Previous.Kind, Keep, Previous.Offset, Previous.Size},
                              Status == EFI_OUT_OF_RESOURCES ? Status : EFI_NOT_FOUND);
  return EFI_SUCCESS;
}

EFI_STATUS MainHexEditor::RunOpenMemory() {
  if (!TRY(OfferToSave()))
    return EFI_SUCCESS;
  Result<UINT64> Offset = AskForNumber(u"Starting Offset: ", kOffsetLimit, false);
  Result<UINT64> Size = Offset ? AskForNumber(u"Buffer Size: ", kOffsetLimit, true) : Failure(Offset.error());
  if (!Size)
    return Size.error() == EFI_NOT_READY ? EFI_SUCCESS : Size.error();
  if (!HexBuffer::IsAddressableRange(*Offset, *Size)) {
    SetStatusText(u"Invalid parameter");
    return EFI_LOAD_ERROR;
  }

  const HexSourceRequest Previous = mBuffer.CurrentSource();
  const Text Keep = TRY(Text(Previous.Name));
  const EFI_STATUS Status = mBuffer.LoadHexSource({HexSource::kMemory, {}, *Offset, *Size}, false);
  if (EFI_ERROR(Status)) {
    if (Status == EFI_OUT_OF_RESOURCES)
      return Status;
    SetStatusText(u"Read Device Error!");
    return ReloadAfterFailure({Previous.Kind, Keep, Previous.Offset, Previous.Size}, EFI_NOT_FOUND);
  }
  return EFI_SUCCESS;
}

// --- Help

EFI_STATUS MainHexEditor::RunHexHelp() {
  constexpr EFI_STRING_ID kBlank = HexeditText.HelpBlank, kRule = HexeditText.HelpRule;
  constexpr EFI_STRING_ID kPage[] = {
      HexeditText.HelpTitle,
      HexeditText.HelpBlank,
      HexeditText.HelpHeading,
      kRule,
      HexeditText.HelpGoTo,
      HexeditText.HelpSave,
      HexeditText.HelpExit,
      HexeditText.HelpSelectStart,
      HexeditText.HelpSelectEnd,
      HexeditText.HelpCut,
      HexeditText.HelpPaste,
      HexeditText.HelpOpenFile,
      HexeditText.HelpOpenDisk,
      HexeditText.HelpOpenMemory,
      kBlank,
      HexeditText.HelpLeave,
      kBlank,
      kBlank,
      kBlank,
      kBlank,
      kBlank,
      kBlank,
      kRule,
  };
  // Each row is filled to the last column but one, where the console would go on to the next row.
  gST->ConOut->SetAttribute(gST->ConOut, (mAttribute & kBackgroundBits) | EFI_YELLOW);
  for (UINTN Row = 1; Row < mSize.LastRow(); ++Row) {
    Text Shown = Row - 1 < std::size(kPage) ? TRY(LookupHiiString(mStrings, kPage[Row - 1])) : Text();
    Shown.Truncate(mSize.Columns - 1).Append(u' ', mSize.Columns - 1 - std::min(Shown.size(), mSize.Columns - 1));
    PutTextAt(0, Row, TRY(std::move(Shown)), mSize);
  }
  gST->ConOut->SetAttribute(gST->ConOut, mAttribute);
  while (TRY(WaitForEditorKey()).UnicodeChar != kLeaveHelp) {
  }
  mBuffer.RequestFullRedraw();
  return EFI_SUCCESS;
}
