// Text files as the editor reads and writes them: ASCII, or UCS-2 after a byte-order mark, with each line's own end
// kept, so that a file read and written again without a change comes out byte for byte as it was.
#include "lib/base/Path.h"
#include "lib/base/Reader.h"
#include "shell/commands/edit/TextEditor.h"
#include "shell/core/Paths.h"
#include "shell/library/Binding.h"
#include "shell/library/Replacement.h"
#include "shell/library/Trees.h"

namespace {

// Lines are gathered here and written in few large writes.
constexpr UINTN kWriteCacheSize = 0x200000;

// The message goes to the status bar, where it stays after the command has failed.
Failure Complain(TextView Message, EFI_STATUS Status) {
  const EFI_STATUS Set = SetStatusText(Message);
  return Failure(EFI_ERROR(Set) ? Set : Status);
}

// Creates the file without making the directories above it: a name in a directory that is not there is refused.
Result<ShellFile> CreateFile(const Text& Name, UINT64 Attributes) {
  SHELL_FILE_HANDLE Handle = nullptr;
  TRY(gShell->OpenFileByName(Name.CStr(), &Handle, kOpenOrCreate));
  ShellFile Created(Handle);
  if (Attributes != 0) {
    const auto Info = TRY(GetOpenFileInfo(Handle));
    Info->Attribute = Attributes;
    TRY(SetOpenFileInfo(Handle, *Info));
  }
  return Created;
}

// A name with no file yet is tried by creating the file and deleting it again.
EFI_STATUS ProveNewName(const Text& Name) {
  Result<ShellFile> Probe = CreateFile(Name, 0);
  if (!Probe) {
    switch (Probe.error()) {
      case EFI_WRITE_PROTECTED:
      case EFI_ACCESS_DENIED:
      case EFI_NO_MEDIA:
      case EFI_MEDIA_CHANGED: return Complain(u"Access Denied", Probe.error());
      case EFI_DEVICE_ERROR:
      case EFI_VOLUME_CORRUPTED:
      case EFI_VOLUME_FULL: return Complain(u"Disk Error", Probe.error());
      default: return Complain(u"Invalid File Name or Current-working-directory", Probe.error());
    }
  }
  if (const EFI_STATUS Deleted = Probe->Delete(); Deleted != EFI_SUCCESS)
    return Complain(u"Access Denied", EFI_ERROR(Deleted) ? Deleted : EFI_ACCESS_DENIED);
  return EFI_SUCCESS;
}

struct FileContent {
  Buffer Bytes;
  bool ReadOnly = false;
};

// Nothing when the name has no file yet.
Result<std::optional<FileContent>> ReadContent(const Text& Name) {
  Result<ShellFile> File = OpenFileByPath(Name.CStr());
  if (!File && File.error() == EFI_NOT_FOUND)
    return std::optional<FileContent>();
  if (!File)
    return Complain(u"Read File Failed", EFI_LOAD_ERROR);
  if (!*File)
    return Complain(u"Disk Error", EFI_LOAD_ERROR);
  const auto Info = GetOpenFileInfo(File->Get());
  if (!Info)
    return Complain(u"Read File Failed", EFI_LOAD_ERROR);
  if (IsDirectory(**Info))
    return Complain(u"Directory Can Not Be Edited", EFI_INVALID_PARAMETER);
  Result<Buffer> Bytes = ReadRestOfFile(File->Get());
  if (!Bytes)
    return Complain(u"Read File Failed", EFI_LOAD_ERROR);
  return FileContent{std::move(*Bytes), IsReadOnly(**Info)};
}

// The line end that begins at Index, and how many characters it takes.
template <class Char>
std::pair<LineEnd, UINTN> LineEndAt(std::span<const Char> Content, UINTN Index) {
  const bool Next = Index + 1 < Content.size();
  if (Content[Index] == '\r')
    return Next && Content[Index + 1] == '\n' ? std::pair(LineEnd::CrLf, 2) : std::pair(LineEnd::Cr, 1);
  return Next && Content[Index + 1] == '\r' ? std::pair(LineEnd::LfCr, 2) : std::pair(LineEnd::Lf, 1);
}

Result<TextLine*> AppendLineTo(List<TextLine>& Lines) { return &Lines.Append(TRY(Make<TextLine>())); }

template <class Char>
EFI_STATUS SplitIntoLines(std::span<const Char> Content, List<TextLine>& Lines) {
  for (UINTN Start = 0; Start < Content.size();) {
    const auto End =
        std::find_if(Content.begin() + Start, Content.end(), [](Char C) { return C == '\r' || C == '\n'; });
    TextLine& Line = *TRY(AppendLineTo(Lines));
    TRY(Line.Characters.Resize(End - Content.begin() - Start));
    std::copy(Content.begin() + Start, End, Line.Characters.begin());
    if (End == Content.end())
      return EFI_SUCCESS;
    const auto [Ending, Length] = LineEndAt(Content, End - Content.begin());
    Line.End = Ending;
    Start = End - Content.begin() + Length;
  }
  // The content ended with a line end, and the line after it is empty.
  return Content.empty() ? EFI_SUCCESS : StatusOf(AppendLineTo(Lines));
}

EFI_STATUS TakeName(TextView Name) {
  if (Name == gTextBuffer.FileName.View())
    return EFI_SUCCESS;
  TRY(gTextBuffer.FileName.Assign(Name));
  ++gTextBuffer.NameChanges;
  return EFI_SUCCESS;
}

// The new lines are made beside the old ones, which go only once nothing more can fail: a load that fails, from the
// pool running out as much as from the file, leaves the buffer as it was. Gives the number of lines in the file.
Result<UINTN> LoadContent(TextView Name, const std::optional<FileContent>& Content) {
  ConstByteSpan Bytes = Content ? ConstByteSpan(Content->Bytes) : ConstByteSpan();
  const bool Wide = Bytes.size() >= sizeof(CHAR16) && ReadAt<CHAR16>(Bytes) == kByteOrderMark;
  if (Wide && Bytes.size() % sizeof(CHAR16) != 0)
    return Complain(u"File Format Wrong", EFI_LOAD_ERROR);

  List<TextLine> Lines;
  TRY(Wide ? SplitIntoLines(ViewAsArray<CHAR16>(Bytes.subspan(sizeof(CHAR16))), Lines) : SplitIntoLines(Bytes, Lines));
  const UINTN Count = Lines.size();
  if (Lines.empty())
    TRY(AppendLineTo(Lines));
  TRY(TakeName(Name));

  FreeAllTextLines();
  while (TextLine* const Line = Lines.First())
    gTextBuffer.Lines.Append(Lines.Remove(*Line));
  gTextBuffer.Current = gTextBuffer.Lines.First();
  gTextBuffer.ReadOnly = Content && Content->ReadOnly;
  if (Content)
    gTextBuffer.Type = Wide ? EditorFileType::Ucs2 : EditorFileType::Ascii;
  gTextBuffer.Modified = false;
  return Count;
}

// Gathers the bytes of the lines, and writes the cache whenever it is full: a line longer than the cache is written
// whole, in pieces.
class WriteCache : Pinned {
 public:
  explicit WriteCache(SHELL_FILE_HANDLE File) : mFile(File) {}

  EFI_STATUS Reserve() { return mBytes.Reserve(kWriteCacheSize); }

  EFI_STATUS Append(ConstByteSpan Bytes) {
    while (!Bytes.empty()) {
      const UINTN Taken = std::min(Bytes.size(), kWriteCacheSize - mBytes.size());
      TRY(mBytes.AppendAll(Bytes.first(Taken)));
      Bytes = Bytes.subspan(Taken);
      if (mBytes.size() == kWriteCacheSize)
        TRY(Flush());
    }
    return EFI_SUCCESS;
  }

  EFI_STATUS AppendText(TextView Characters, EditorFileType Type) {
    if (Type == EditorFileType::Ucs2)
      return Append(BytesOfElements(Characters));
    // Only the low byte of each character goes to an ASCII file.
    UINT8 Narrow[256];
    while (!Characters.empty()) {
      const UINTN Count = std::min(Characters.size(), sizeof Narrow);
      std::ranges::transform(Characters.substr(0, Count), Narrow, [](CHAR16 C) { return static_cast<UINT8>(C); });
      TRY(Append({Narrow, Count}));
      Characters.remove_prefix(Count);
    }
    return EFI_SUCCESS;
  }

  EFI_STATUS Flush() {
    TRY(WriteOpenFile(mFile, mBytes));
    mBytes.Clear();
    return EFI_SUCCESS;
  }

 private:
  const SHELL_FILE_HANDLE mFile;
  Buffer mBytes;
};

TextView LineEndText(LineEnd End) {
  switch (End) {
    case LineEnd::Lf: return u"\n";
    case LineEnd::Cr: return u"\r";
    case LineEnd::LfCr: return u"\n\r";
    case LineEnd::None:
    case LineEnd::CrLf: break;
  }
  return u"\r\n";
}

EFI_STATUS WriteLines(SHELL_FILE_HANDLE File) {
  WriteCache Cache(File);
  TRY(Cache.Reserve());
  const EditorFileType Type = gTextBuffer.Type;
  if (Type == EditorFileType::Ucs2)
    TRY(Cache.AppendText({&kByteOrderMark, 1}, Type));
  LineEnd Current = LineEnd::CrLf;
  for (const TextLine& Line : gTextBuffer.Lines) {
    if (Line.End != LineEnd::None)
      Current = Line.End;
    TRY(Cache.AppendText(Line.View(), Type));
    if (&Line != gTextBuffer.Lines.Last())
      TRY(Cache.AppendText(LineEndText(Current), Type));
  }
  return Cache.Flush();
}

// The attributes that the new file keeps from the old one. EFI_NOT_FOUND when there is no old one.
Result<UINT64> OldAttributes(const Text& Path) {
  const ShellFile Old = TRY(OpenFileByPath(Path.CStr()));
  const auto Info = TRY(GetOpenFileInfo(Old.Get()));
  if (IsDirectory(*Info))
    return Failure(EFI_INVALID_PARAMETER);
  return Info->Attribute & ~EFI_FILE_READ_ONLY;
}

EFI_STATUS WriteNewFile(const Text& Path, UINT64 Attributes) {
  Result<ShellFile> File = CreateFile(Path, Attributes);
  if (!File)
    return Complain(u"Create File Failed", EFI_LOAD_ERROR);
  if (EFI_ERROR(WriteLines(File->Get())) || EFI_ERROR(FlushOpenFile(File->Get())) || EFI_ERROR(File->Close()))
    return Complain(u"Write File Failed", EFI_LOAD_ERROR);
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS SetTextFileName(TextView Name) {
  if (!CheckEditFileName(Name))
    return EFI_INVALID_PARAMETER;
  return TakeName(Name);
}

EFI_STATUS ReadTextFile(TextView Name, bool Recover) {
  const Text Path = TRY(Text(Name));
  const std::optional<FileContent> Content = TRY(ReadContent(Path));
  if (!Content)
    TRY(ProveNewName(Path));
  const UINTN Count = TRY(LoadContent(Name, Content));

  gTextBuffer.Display = {2, 1};
  gTextBuffer.LowVisible = {1, 1};
  gTextBuffer.File = {1, 1};
  gTextBuffer.Mouse = {2, 1};
  gTextRedraw.All = true;
  return Recover ? EFI_SUCCESS : SetStatusText(TRY(Format(u"%d Lines Read", Count)));
}

EFI_STATUS WriteTextFile(TextView Name) {
  const bool OwnName = Name == gTextBuffer.FileName.View();
  if (OwnName && !gTextBuffer.Modified)
    return EFI_SUCCESS;
  if (OwnName && gTextBuffer.ReadOnly)
    return SetStatusText(u"Read Only File Can Not Be Saved");

  Result<Text> Path = AbsolutePath(Name);
  if (!Path)
    return Complain(u"Create File Failed", EFI_LOAD_ERROR);
  PlatPathCleanUp(*Path);
  const Result<UINT64> Attributes = OldAttributes(*Path);
  if (!Attributes && Attributes.error() == EFI_INVALID_PARAMETER)
    return Complain(u"Directory Can Not Be Saved", EFI_LOAD_ERROR);

  // The old file is set aside until the new one is whole; if anything fails, it comes back.
  Result<Replacement> Change = Replacement::Begin(*Path);
  if (!Change)
    return Complain(u"Write File Failed", EFI_LOAD_ERROR);
  TRY(WriteNewFile(*Path, Attributes.value_or(0)));
  Text NewName;
  if (!OwnName && EFI_ERROR(StatusOf(NewName.Assign(Name))))
    return EFI_OUT_OF_RESOURCES;
  Change->Commit();

  if (!OwnName) {
    gTextBuffer.FileName = std::move(NewName);
    ++gTextBuffer.NameChanges;
  }
  gTextBuffer.Modified = false;
  gTextBuffer.ReadOnly = false;
  return SetStatusText(TRY(Format(u"%d Lines Wrote", gTextBuffer.Lines.size())));
}
