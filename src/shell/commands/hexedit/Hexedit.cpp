// hexedit's command line, and the editor's start and end around its loop.
#include "shell/commands/hexedit/Hexedit.h"

#include "lib/base/Protocol.h"
#include "shell/commands/hexedit/HexEditor.h"
#include "shell/library/Print.h"
#include "uefi/protocol/SimpleTextOutput.h"

namespace {

// The running editor, for the commands that the key tables reach.
constinit MainHexEditor* mEditor = nullptr;

// Turns a member command into a plain function whose address a key table can hold. The command is
// a template argument because such a function has no place for an object, so it finds the editor
// through mEditor. That pointer is set only while Editor.Run is at work, and no entry may be
// called outside that time.
template <EFI_STATUS (MainHexEditor::*Command)()>
EFI_STATUS Run() {
  return mEditor->Note((mEditor->*Command)());
}

// The tenth row is F10, and so on down from F1, as the help lines in HexeditText tell the user.
// Moving a row moves its function key, so those lines must change with it.
constexpr KeyMenuRow kMenuRows[] = {
    {HexeditText.GoToOffset, Run<&MainHexEditor::RunGoToOffset>},
    {HexeditText.SaveBuffer, Run<&MainHexEditor::RunSaveBuffer>},
    {HexeditText.Exit, Run<&MainHexEditor::RunHexExit>},
    {HexeditText.SelectStart, Run<&MainHexEditor::RunSelectStart>},
    {HexeditText.SelectEnd, Run<&MainHexEditor::RunSelectEnd>},
    {HexeditText.Cut, Run<&MainHexEditor::RunCutBytes>},
    {HexeditText.Paste, Run<&MainHexEditor::RunPasteBytes>},
    {HexeditText.OpenFile, Run<&MainHexEditor::RunHexOpenFile>},
    {HexeditText.OpenDisk, Run<&MainHexEditor::RunOpenDisk>},
    {HexeditText.OpenMemory, Run<&MainHexEditor::RunOpenMemory>},
    {0, nullptr},
};

// The index is the control character itself: u'G' - u'@' is 0x47 - 0x40 = 7, the code that Ctrl-G
// sends. Letters without a command keep the empty value from Table{}.
constexpr ControlKeyTable kControlKeys = [] {
  ControlKeyTable Table{};
  Table[u'G' - u'@'] = Run<&MainHexEditor::RunGoToOffset>;
  Table[u'S' - u'@'] = Run<&MainHexEditor::RunSaveBuffer>;
  Table[u'Q' - u'@'] = Run<&MainHexEditor::RunHexExit>;
  Table[u'T' - u'@'] = Run<&MainHexEditor::RunSelectStart>;
  Table[u'D' - u'@'] = Run<&MainHexEditor::RunSelectEnd>;
  Table[u'X' - u'@'] = Run<&MainHexEditor::RunCutBytes>;
  Table[u'V' - u'@'] = Run<&MainHexEditor::RunPasteBytes>;
  Table[u'O' - u'@'] = Run<&MainHexEditor::RunHexOpenFile>;
  Table[u'I' - u'@'] = Run<&MainHexEditor::RunOpenDisk>;    // Tab
  Table[u'M' - u'@'] = Run<&MainHexEditor::RunOpenMemory>;  // Enter
  // Help has a control key only: it has no row in kMenuRows.
  Table[u'E' - u'@'] = Run<&MainHexEditor::RunHexHelp>;
  return Table;
}();

// The name stays valid as long as the call, or as Storage.
Result<HexSourceRequest> RequestOfArguments(const Invocation& Call, Text& Storage) {
  const auto Number = [&](UINTN Position, const CHAR16* Flag) -> Result<UINT64> {
    // MAX_UINTN is the parser's sign of failure, so that value itself can't be given as a number.
    const UINTN Value = ParseUintnText(Call[Position]);
    if (Value == MAX_UINTN)
      return Call.MissingValue(Flag);
    return Value;
  };
  // Wanted leaves out the command's own name, which is why the first argument is Call[1].
  const auto Exactly = [&](UINTN Wanted) -> EFI_STATUS {
    if (Call.Count() < Wanted)
      return Call.TooFew();
    return Call.Count() > Wanted ? Call.TooMany() : EFI_SUCCESS;
  };

  // The order of these tests settles mixed flags: -d wins over the other two, and -f wins over -m.
  if (Call.Has(u"-d")) {
    TRY(Exactly(3));
    return HexSourceRequest{HexSource::kDisk, Call[1], TRY(Number(2, u"-d")), TRY(Number(3, u"-d"))};
  }
  if (Call.Has(u"-m") && !Call.Has(u"-f")) {
    TRY(Exactly(2));
    const UINT64 Address = TRY(Number(1, u"-m"));
    const UINT64 Size = TRY(Number(2, u"-m"));
    // Refused here as at the editor's own question, and not cut to 32 bits.
    if (!HexBuffer::IsAddressableRange(Address, 1))
      return Call.InvalidArgument(Call[1]);
    // The address has already passed with a size of 1, so a failure here is the fault of the size,
    // and the message names that argument.
    if (!HexBuffer::IsAddressableRange(Address, Size))
      return Call.InvalidArgument(Call[2]);
    return HexSourceRequest{HexSource::kMemory, {}, Address, Size};
  }
  // With -f the name is required; without a flag it may be left out.
  if (Call.Has(u"-f"))
    TRY(Exactly(1));
  if (Call.Count() > 1)
    return Call.TooMany();
  if (Call.Count() == 0) {
    if (QueryCurrentDirectory() == nullptr)
      return Call.Fail(SHELL_NOT_FOUND, HexeditText.NoCurrentDirectory);
    Storage = TRY(MakeNewFileName(u"bin"));
  } else if (!CheckEditFileName(Call[1])) {
    return Call.InvalidArgument(Call[1]);
  } else {
    Storage = TRY(Text(Call[1]));
  }
  // A name that was given needs a current directory too, not only one made up here.
  if (QueryCurrentDirectory() == nullptr)
    return Call.Fail(SHELL_INVALID_PARAMETER, HexeditText.NoCurrentDirectory);
  return HexSourceRequest{HexSource::kFile, Storage};
}

// What the editor needs before it can draw; each failure names its part.
Result<FrameSize> SetUpEditor(const Invocation& Call, EFI_CPU_IO2_PROTOCOL*& CpuIo) {
  const Result<FrameSize> Size = CurrentFrameSize();
  if (!Size || EFI_ERROR(SetTitleBarTitle(u"UEFI HEXEDIT")))
    return Call.FailPlainly(SHELL_UNSUPPORTED, HexeditText.TitleBarFailed);
  SetMenuItems(kMenuRows);
  SetControlItems(kControlKeys);
  if (EFI_ERROR(SetStatusText(u"")))
    return Call.FailPlainly(SHELL_UNSUPPORTED, HexeditText.StatusBarFailed);
  const Result<EFI_CPU_IO2_PROTOCOL*> Located = LocateProtocol<EFI_CPU_IO2_PROTOCOL>();
  // The CPU I/O protocol has no message of its own: its absence is reported as a failure of the
  // buffer.
  if (!Located || EFI_ERROR(SetPromptText(u"")) || EFI_ERROR(SetPromptLimit(0)))
    return Call.FailPlainly(SHELL_UNSUPPORTED, HexeditText.BufferFailed);
  CpuIo = *Located;
  return *Size;
}

// The attribute comes first, because ClearScreen fills the screen with the background colour set
// at that moment.
void ClearConsole(UINTN Attribute) {
  gST->ConOut->SetAttribute(gST->ConOut, Attribute);
  gST->ConOut->ClearScreen(gST->ConOut);
  gST->ConOut->EnableCursor(gST->ConOut, TRUE);
}

}  // namespace

SHELL_STATUS CmdHexedit(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  static constexpr OptionSpec kOptions[] = {{u"-f"}, {u"-d"}, {u"-m"}};
  const Invocation Call(Debug1, u"hexedit", kOptions);
  if (!Call)
    return Call.Status();
  // Declared out here because Source may point into its text for as long as the editor runs.
  Text Name;
  const Result<HexSourceRequest> Source = RequestOfArguments(Call, Name);
  if (!Source)
    return ToShellStatus(Source.error());

  // Read before the editor can change the colours, so that each way out can restore them.
  const UINTN Attribute = gST->ConOut->Mode->Attribute;
  EFI_STATUS Status = EFI_SUCCESS;
  Text LastMessage;
  {
    // Declared before Editor and so destroyed after it: the bars outlast the editor that draws
    // with them.
    const EditorBarsInUse Bars;
    EFI_CPU_IO2_PROTOCOL* CpuIo = nullptr;
    const Result<FrameSize> Size = SetUpEditor(Call, CpuIo);
    if (!Size) {
      ClearConsole(Attribute);
      Call.Print(HexeditText.InitFailed);
      Call.Print(HexeditText.UnknownError);
      return SHELL_UNSUPPORTED;
    }
    ClearConsole(Attribute);
    MainHexEditor Editor(*Size, Attribute, CpuIo, Call.HiiHandle());
    mEditor = &Editor;
    Status = Editor.Run(*Source);
    mEditor = nullptr;
    // The text is copied while the bars still exist, and printed once the screen has been cleared.
    // When memory has run out no copy is tried, since it would need memory as well.
    if (Status != EFI_OUT_OF_RESOURCES && !StatusText().empty())
      LastMessage.Append(StatusText()).Append(u"\r\n");
  }
  ClearConsole(Attribute);

  if (!EFI_ERROR(Status))
    return SHELL_SUCCESS;
  // LastMessage.Status() tells of a failed Append, so a message that couldn't be copied is
  // reported as lack of memory and not printed in part.
  if (Status == EFI_OUT_OF_RESOURCES || EFI_ERROR(LastMessage.Status()))
    Call.Complain(Debug1Text.AllocationFailed);
  else if (!LastMessage.empty())
    WriteToStandardOutput(LastMessage);
  else
    Call.Print(HexeditText.UnknownError);
  return SHELL_UNSUPPORTED;
}
