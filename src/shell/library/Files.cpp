// Opening, reading and writing files through the bound shell.
#include "shell/library/Files.h"

#include "lib/base/Path.h"
#include "lib/base/Reader.h"
#include "lib/base/Strings.h"
#include "shell/library/OlderShell.h"

namespace {

// Whether it could be made is found out by whoever opens a file in it.
void MakeParentDirectory(const CHAR16* FileName) {
  Text Parent(FileName);
  PlatPathCleanUp(Parent);
  if (PlatPathRemoveLastItem(Parent))
    static_cast<void>(MakeDirectory(Parent.CStr()));
}

EFI_STATUS SetAttributes(SHELL_FILE_HANDLE Handle, UINT64 Attributes) {
  const auto Info = TRY(GetOpenFileInfo(Handle));
  return std::exchange(Info->Attribute, Attributes) != Attributes ? SetOpenFileInfo(Handle, *Info) : EFI_SUCCESS;
}

// Reads the byte order mark if there is one, and gives the position of the first character.
Result<UINT64> DetectEncoding(SHELL_FILE_HANDLE Handle, bool& Ascii) {
  CHAR16 Mark = 0;
  TRY(ReadOpenFile(Handle, BytesOf(Mark)));
  Ascii = Mark != kByteOrderMark;
  return Ascii ? 0 : sizeof Mark;
}

// Appends what precedes a line feed, and gives the number of bytes that the line and its line feed take up.
Result<UINT64> ReadUpToLineFeed(SHELL_FILE_HANDLE Handle, UINTN Width, bool MayReadAhead, Text& Line) {
  UINT8 Chunk[256];
  UINT64 Consumed = 0;
  while (const UINTN Size = TRY(ReadOpenFile(Handle, ByteSpan(Chunk).first(MayReadAhead ? sizeof Chunk : Width)))) {
    for (UINTN Offset = 0; Offset + Width <= Size; Offset += Width) {
      CHAR16 Character = 0;
      PlatMemCopy(&Character, &Chunk[Offset], Width);
      if (Character == u'\n')
        return Consumed + Offset + Width;
      TRY(Line.Append(Character));
    }
    Consumed += Size;
  }
  return Consumed;
}

}  // namespace

bool IsNulDevice(TextView Name) { return EqualIgnoringCase(Name, u"NUL") || EqualIgnoringCase(Name, u"NULL"); }

EFI_STATUS ShellFile::Close() { return *this ? gFileOperations.CloseFile(Release()) : EFI_SUCCESS; }

EFI_STATUS ShellFile::Delete() { return gFileOperations.DeleteFile(Release()); }

Result<ShellFile> OpenFileByPath(const CHAR16* FileName, UINT64 OpenMode, UINT64 Attributes) {
  if (FileName == nullptr)
    return Failure(EFI_INVALID_PARAMETER);
  if (gShell == nullptr)
    return mEfiShellEnvironment2 != nullptr ? OlderOpenFile(FileName, OpenMode, Attributes) : Failure(EFI_UNSUPPORTED);

  const bool Create = (OpenMode & EFI_FILE_MODE_CREATE) != 0;
  if (Create && (Attributes & EFI_FILE_DIRECTORY) != 0)
    return MakeDirectory(FileName);
  if (Create)
    MakeParentDirectory(FileName);

  SHELL_FILE_HANDLE Handle = nullptr;
  TRY(gShell->OpenFileByName(FileName, &Handle, OpenMode));
  ShellFile Opened(Handle);
  if (Create && !IsNulDevice(FileName))
    TRY(SetAttributes(Handle, Attributes));
  return Opened;
}

Result<ShellFile> MakeDirectory(const CHAR16* DirectoryName) {
  if (gShell == nullptr)
    return OpenFileByPath(DirectoryName, kOpenOrCreate, EFI_FILE_DIRECTORY);
  SHELL_FILE_HANDLE Handle = nullptr;
  TRY(gShell->CreateFile(DirectoryName, EFI_FILE_DIRECTORY, &Handle));
  return ShellFile(Handle);
}

EFI_STATUS DeleteFileIfPresent(const CHAR16* FileName) {
  Result<ShellFile> Present = OpenFileByPath(FileName, kOpenToWrite);
  if (!Present)
    return Present.error() == EFI_NOT_FOUND ? EFI_SUCCESS : Present.error();
  const EFI_STATUS Status = Present->Delete();
  return Status == EFI_WARN_DELETE_FAILURE ? EFI_ACCESS_DENIED : Status;
}

Result<UINTN> ReadOpenFile(SHELL_FILE_HANDLE Handle, ByteSpan Destination) {
  UINTN Size = Destination.size();
  TRY(gFileOperations.ReadFile(Handle, &Size, Destination.data()));
  return std::min(Size, Destination.size());
}

Result<Buffer> ReadRestOfFile(SHELL_FILE_HANDLE Handle) {
  const UINT64 Size = TRY(GetOpenFileSize(Handle));
  Buffer Content = TRY(Buffer::OfSize(Size - std::min(Size, TRY(GetOpenFilePosition(Handle)))));
  for (ByteSpan Rest = Content; !Rest.empty();) {
    const UINTN Count = TRY(ReadOpenFile(Handle, Rest));
    if (Count == 0)
      return Failure(EFI_END_OF_FILE);
    Rest = Rest.subspan(Count);
  }
  return Content;
}

EFI_STATUS WriteOpenFile(SHELL_FILE_HANDLE Handle, ConstByteSpan Source) {
  UINTN Size = Source.size();
  TRY(gFileOperations.WriteFile(Handle, &Size, Source.data()));
  return Size < Source.size() ? EFI_VOLUME_FULL : EFI_SUCCESS;
}

EFI_STATUS FlushOpenFile(SHELL_FILE_HANDLE Handle) { return gFileOperations.FlushFile(Handle); }

Result<Owned<EFI_FILE_INFO>> GetOpenFileInfo(SHELL_FILE_HANDLE Handle) {
  Owned<EFI_FILE_INFO> Info(gFileOperations.GetFileInfo(Handle));
  if (!Info)
    return Failure(EFI_DEVICE_ERROR);
  return Info;
}

EFI_STATUS SetOpenFileInfo(SHELL_FILE_HANDLE Handle, const EFI_FILE_INFO& Info) {
  return gFileOperations.SetFileInfo(Handle, &Info);
}

Result<UINT64> GetOpenFileSize(SHELL_FILE_HANDLE Handle) {
  UINT64 Size = 0;
  TRY(gFileOperations.GetFileSize(Handle, &Size));
  return Size;
}

Result<UINT64> GetOpenFilePosition(SHELL_FILE_HANDLE Handle) {
  UINT64 Position = 0;
  TRY(gFileOperations.GetFilePosition(Handle, &Position));
  return Position;
}

EFI_STATUS SetOpenFilePosition(SHELL_FILE_HANDLE Handle, UINT64 Position) {
  return gFileOperations.SetFilePosition(Handle, Position);
}

bool IsAtEndOfFile(SHELL_FILE_HANDLE Handle) {
  const Result<UINT64> Position = GetOpenFilePosition(Handle);
  const auto Info = GetOpenFileInfo(Handle);
  return Position && Info && *Position >= (*Info)->FileSize;
}

Result<Text> ReadWholeLine(SHELL_FILE_HANDLE Handle, bool& Ascii) {
  // Where the position can be put back, the line is read in chunks; elsewhere one character at a time.
  Result<UINT64> Start = GetOpenFilePosition(Handle);
  if (Start == UINT64{0})
    Start = TRY(DetectEncoding(Handle, Ascii));
  const bool MayReadAhead = Start && !EFI_ERROR(SetOpenFilePosition(Handle, *Start));

  Text Line;
  const UINT64 Consumed = TRY(ReadUpToLineFeed(Handle, Ascii ? sizeof(CHAR8) : sizeof(CHAR16), MayReadAhead, Line));
  if (Consumed == 0)
    return Failure(EFI_END_OF_FILE);
  if (MayReadAhead)
    TRY(SetOpenFilePosition(Handle, *Start + Consumed));

  Line.Truncate(TextView(Line.CStr()).find_last_not_of(u'\r') + 1);
  return Line;
}
