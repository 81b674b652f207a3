// type shows what cannot be printed as ".", so that no file can steer the terminal.
#include "shell/commands/level3/Type.h"

#include "lib/base/Reader.h"
#include "shell/library/FileSearch.h"

namespace {

constexpr UINTN kChunkSize = 4096;

// Previous carries the last character from one chunk to the next.
template <class Char>
EFI_STATUS PrintChunk(std::span<const Char> Chunk, CHAR16 Highest, CHAR16& Previous) {
  Text Shown;
  for (const CHAR16 Character : Chunk) {
    if (Character == u'\n' && Previous != u'\r')
      Shown.Append(u'\r');
    const bool Printable = Character == u'\r' || Character == u'\n' || (Character >= u' ' && Character <= Highest);
    Shown.Append(Printable ? Character : u'.');
    Previous = Character;
  }
  TRY(Shown);
  return WriteToStandardOutput(Shown);
}

EFI_STATUS TypeFile(const Invocation& Call, SHELL_FILE_HANDLE Handle) {
  Buffer Chunk = TRY(Buffer::OfSize(kChunkSize));
  TRY(SetOpenFilePosition(Handle, 0));
  const Finally EndLine([] { WriteToStandardOutput(u"\r\n"); });

  bool Wide = Call.Has(u"-u");
  CHAR16 Previous = 0;
  for (bool First = true;; First = false) {
    const ConstByteSpan Bytes(Chunk.data(), TRY(ReadOpenFile(Handle, Chunk)));
    const bool Marked = ReadAt<CHAR16>(Bytes).value_or(0) == kByteOrderMark;
    Wide |= First && Marked && !Call.Has(u"-a");
    const EFI_STATUS Printed = Wide ? PrintChunk(ViewAsArray<CHAR16>(Bytes).subspan(Marked), MAX_UINT16, Previous)
                                    : PrintChunk(Bytes, u'~', Previous);
    if (IsBreakRequested())
      return EFI_ABORTED;
    if (EFI_ERROR(Printed) || Bytes.size() < kChunkSize)
      return Printed;
  }
}

SHELL_STATUS TypeEntry(const Invocation& Call, const EFI_SHELL_FILE_INFO& Entry) {
  if (EFI_ERROR(Entry.Status))
    return Call.Fail(SHELL_NOT_FOUND, Level3Text.CannotOpen, Entry.FileName);
  if (IsDirectory(*Entry.Info))
    return Call.Fail(SHELL_NOT_FOUND, TypeText.IsDirectory, Entry.FileName);
  const EFI_STATUS Status = TypeFile(Call, Entry.Handle);
  if (Status == EFI_ABORTED)
    return SHELL_ABORTED;
  return EFI_ERROR(Status) ? Call.Fail(SHELL_INVALID_PARAMETER, TypeText.ReadFailed, Entry.FileName) : SHELL_SUCCESS;
}

}  // namespace

SHELL_STATUS CmdType(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  static constexpr OptionSpec kOptions[] = {{u"-a"}, {u"-u"}};
  const Invocation Call(Level3, u"type", kOptions);
  if (!Call)
    return Call.Status();
  if (Call.Has(u"-a") && Call.Has(u"-u"))
    return Call.InvalidArgument(u"-a & -u");
  TRY(Call.CheckCount(1, MAX_UINTN));

  for (const CHAR16* const Pattern : Call.Arguments()) {
    const auto Entries = OpenWildcardFileList(Pattern);
    if (!Entries)
      return Call.Fail(SHELL_NOT_FOUND, Level3Text.CannotOpen, Pattern);
    TRY(Entries->ForEach([&Call](const EFI_SHELL_FILE_INFO& Entry) { return TypeEntry(Call, Entry); }));
  }
  return SHELL_SUCCESS;
}
