// parse takes its records from standard input when that holds any, and otherwise from a file.
#include "shell/commands/level2/Parse.h"

#include "lib/base/Reader.h"
#include "lib/base/Strings.h"
#include "shell/library/Files.h"

namespace {

constexpr const CHAR16* kStandardInput = u">i";
constexpr TextView kSectionMark = u"ShellCommand,";
constexpr TextView kSeparator = u",\"";
constexpr UINTN kEveryRecord = MAX_UINTN;

struct Query {
  TextView Table;
  UINTN Column;
  UINTN Record;
  UINTN Section;
  bool FromStandardInput;
};

// The console has no position, so this never waits for a key.
bool HasPipedInput() {
  const auto Input = OpenFileByPath(kStandardInput);
  if (!Input)
    return false;
  const auto Position = GetOpenFilePosition(Input->Get());
  CHAR16 First = 0;
  return Position && ReadOpenFile(Input->Get(), BytesOf(First)) == sizeof First &&
         !EFI_ERROR(SetOpenFilePosition(Input->Get(), *Position));
}

// Input that comes through "<a" or from a variable is UCS-2 without a byte-order mark, and its size and position do
// not tell how much it yields. So it is read to its end, and known by the high byte of its first character.
Result<Text> ReadAllText(SHELL_FILE_HANDLE Input) {
  Buffer Bytes;
  UINT8 Chunk[1024];
  while (const UINTN Size = TRY(ReadOpenFile(Input, Chunk)))
    TRY(Bytes.AppendAll({Chunk, Size}));
  const Result<CHAR16> First = ReadAt<CHAR16>(Bytes);
  if (First == kByteOrderMark)
    return Checked(TextFromBytes(ConstByteSpan(Bytes).subspan(sizeof kByteOrderMark)));
  if (First && *First <= MAX_UINT8)
    return Checked(TextFromBytes(Bytes));
  return Checked(PlatAsciiToStr({reinterpret_cast<const CHAR8*>(Bytes.data()), Bytes.size()}));
}

Text Unquoted(TextView Field) {
  SkipSpaces(Field);
  TakePrefix(Field, u"\"");
  Field.remove_suffix(Field.ends_with(u'"') ? 1 : 0);
  Text Plain;
  for (; !Field.empty(); Field.remove_prefix(1)) {
    Field.remove_prefix(Field.starts_with(u"^^") || Field.starts_with(u"^\"") ? 1 : 0);
    Plain.Append(Field.front());
  }
  return Plain;
}

// A record that lacks just the wanted column is an error; a shorter one is passed over.
SHELL_STATUS PrintColumn(const Invocation& Call, TextView Record, UINTN Column) {
  for (; Column > 1; --Column) {
    const UINTN Comma = Record.find(kSeparator);
    if (Comma == TextView::npos)
      return Column == 2 ? Call.MissingValue(u"Column Index") : SHELL_SUCCESS;
    Record.remove_prefix(Comma + 1);
  }
  if (Column == 1)
    Print(u"%s\r\n", TRY(Unquoted(Record.substr(0, Record.find(kSeparator)))));
  return SHELL_SUCCESS;
}

SHELL_STATUS PrintColumns(const Invocation& Call, TextView Input, const Query& Wanted) {
  SHELL_STATUS Status = SHELL_SUCCESS;
  UINTN Section = 0;
  UINTN Record = 0;
  while (!Input.empty()) {
    if (IsBreakRequested())
      return SHELL_ABORTED;
    TextView Line = TakeUntil(Input, u'\n');
    Line = Line.substr(0, Line.find_last_not_of(u'\r') + 1);
    Section += Line.starts_with(kSectionMark) ? 1 : 0;
    if (Section > Wanted.Section || (Line.empty() && (Section == Wanted.Section || Wanted.FromStandardInput)))
      break;
    if (Section < Wanted.Section || Line.starts_with(kSectionMark) || !Line.starts_with(Wanted.Table))
      continue;
    if (++Record == Wanted.Record || Wanted.Record == kEveryRecord)
      if (const SHELL_STATUS Printed = PrintColumn(Call, Line, Wanted.Column); Printed != SHELL_SUCCESS)
        Status = Printed;
  }
  return Status;
}

}  // namespace

SHELL_STATUS CmdParse(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  static constexpr OptionSpec kOptions[] = {{u"-i", OPTION_VALUE}, {u"-s", OPTION_VALUE}};
  const Invocation Call(Level2, u"parse", kOptions);
  if (!Call)
    return Call.Status();

  const bool Piped = HasPipedInput();
  const UINTN Count = Piped ? 2 : 3;
  TRY(Call.CheckCount(Count, Count));
  const auto NumberAfter = [&](const CHAR16* Option, UINTN Default) {
    return Call.Value(Option) != nullptr ? ParseUintnText(Call.Value(Option)) : Default;
  };
  const Query Wanted{.Table = Call[Count - 1],
                     .Column = ParseUintnText(Call[Count]),
                     .Record = NumberAfter(u"-i", kEveryRecord),
                     .Section = NumberAfter(u"-s", 1),
                     .FromStandardInput = Piped};

  const CHAR16* const Name = Piped ? kStandardInput : Call[1];
  const auto Input = OpenFileByPath(Name);
  if (!Input)
    return Call.Fail(SHELL_NOT_FOUND, Level2Text.CannotOpen, Name);
  if (const auto Info = GetOpenFileInfo(Input->Get()); Info && IsDirectory(**Info))
    return Call.Fail(SHELL_NOT_FOUND, ParseText.NotFile, Name);
  const Result<Text> Records = ReadAllText(Input->Get());
  if (!Records)
    return Call.Fail(ToShellStatus(Records.error()), Level2Text.FileError, Name, Records.error());
  return PrintColumns(Call, *Records, Wanted);
}
