// comp keeps a few bytes of each file from where they part, and after each shown difference looks in them for the
// point where the files agree again, so that one inserted byte does not make every later byte a difference.
#include "shell/commands/debug1/Comp.h"

#include "lib/hii/Hii.h"
#include "shell/library/FileSearch.h"

namespace {

constexpr UINT64 kDefaultDifferences = 10;
constexpr UINTN kDefaultDumpSize = 4;
constexpr UINTN kChunkSize = 64 * 1024;
constexpr UINTN kStepsBetweenBreakChecks = 4096;

// A file read a chunk at a time and taken a byte at a time.
class FileBytes {
 public:
  FileBytes(ShellFile File, Buffer Chunk) : mFile(std::move(File)), mChunk(std::move(Chunk)) {}

  // The bytes read but not taken. Empty only at the end of the file. A failed read is not tried again.
  Result<ConstByteSpan> Pending() {
    if (mNext == mFilled && !mAtEnd && !EFI_ERROR(mStatus)) {
      const Result<UINTN> Filled = ReadOpenFile(mFile.Get(), mChunk);
      mStatus = StatusOf(Filled);
      mFilled = Filled.value_or(0);
      mNext = 0;
      mAtEnd = mFilled == 0;
    }
    TRY(mStatus);
    return ConstByteSpan(mChunk).subspan(mNext, mFilled - mNext);
  }
  void Skip(UINTN Count) { mNext += Count; }

  // Nothing at the end of the file.
  Result<std::optional<UINT8>> Take() {
    const ConstByteSpan Rest = TRY(Pending());
    if (Rest.empty())
      return std::nullopt;
    Skip(1);
    return Rest[0];
  }

 private:
  ShellFile mFile;
  Buffer mChunk;
  UINTN mNext = 0, mFilled = 0;
  bool mAtEnd = false;
  EFI_STATUS mStatus = EFI_SUCCESS;
};

// The bytes of one file from where the current difference began.
struct Dump {
  Buffer Bytes;
  UINTN Fill = 0;

  void Store(std::optional<UINT8> Byte) {
    if (Byte)
      Bytes[Fill++] = *Byte;
  }
  std::optional<UINT8> At(UINTN Index) const { return Index < Fill ? std::optional(Bytes[Index]) : std::nullopt; }
  void Drop(UINTN Count) {
    const UINTN Kept = Fill > Count ? Fill - Count : 0;
    PlatMemCopy(Bytes.data(), Bytes.data() + Fill - Kept, Kept);
    PlatMemZero(Bytes.data() + Kept, Bytes.size() - Kept);
    Fill = Kept;
  }
};

struct ComparedFile {
  const CHAR16* Tag;
  Text Name;
  std::optional<FileBytes> Bytes;
  UINT64 Size = 0;
  Dump Held;
};

enum class Place { Outside, Inside, AfterShown };

class Comparison {
 public:
  Comparison(const Invocation& Call, ComparedFile (&Files)[2], UINT64 MostDifferences, UINTN DumpSize)
      : mCall(Call), mFirst(Files[0]), mSecond(Files[1]), mMostDifferences(MostDifferences), mDumpSize(DumpSize) {}

  SHELL_STATUS Run() {
    for (UINT64 Step = 0; mShown < mMostDifferences; ++Step) {
      if (Step % kStepsBetweenBreakChecks == 0 && IsBreakRequested())
        return SHELL_ABORTED;
      if (mPlace == Place::Outside)
        TRY(SkipEqualBytes());
      const std::optional<UINT8> First = TRY(Take(mFirst));
      const std::optional<UINT8> Second = TRY(Take(mSecond));
      ++mPosition;
      const bool BothEnded = !First && !Second;
      if ((BothEnded && mFirst.Held.Fill == 0 && mSecond.Held.Fill == 0) ||
          (mPlace == Place::AfterShown && (!First || !Second)))
        break;
      Advance(First, Second);
      if (mFirst.Held.Fill == mDumpSize || mSecond.Held.Fill == mDumpSize || BothEnded) {
        ShowDifference();
        if (IsBreakRequested())
          return SHELL_ABORTED;
        if (mFirst.Held.Fill == 0 || mSecond.Held.Fill == 0)
          break;
        Resynchronise();
      }
    }
    mCall.Print(mShown == 0 ? CompText.NoDifferences : CompText.Differences);
    return SHELL_SUCCESS;
  }

 private:
  Result<std::optional<UINT8>> Take(ComparedFile& File) {
    const auto Byte = File.Bytes->Take();
    if (!Byte)
      return mCall.Fail(SHELL_DEVICE_ERROR, Debug1Text.ReadError, File.Name);
    return *Byte;
  }

  // Where both files agree there is nothing to keep, so whole runs are passed over at once.
  EFI_STATUS SkipEqualBytes() {
    for (;;) {
      if (IsBreakRequested())
        return EFI_ABORTED;
      const auto First = mFirst.Bytes->Pending(), Second = mSecond.Bytes->Pending();
      if (!First || !Second)
        return EFI_SUCCESS;  // Take reports it.
      const UINTN Length = std::min(First->size(), Second->size());
      const UINTN Equal =
          std::mismatch(First->begin(), First->begin() + Length, Second->begin()).first - First->begin();
      mFirst.Bytes->Skip(Equal);
      mSecond.Bytes->Skip(Equal);
      mPosition += Equal;
      if (Equal < Length || Length == 0)
        return EFI_SUCCESS;
    }
  }

  // A byte that one file has and the other lacks differs from it, even when it is 0.
  void Advance(std::optional<UINT8> First, std::optional<UINT8> Second) {
    switch (mPlace) {
      case Place::Outside:
        if (First == Second)
          return;
        mPlace = Place::Inside;
        mStart = mPosition;
        [[fallthrough]];
      case Place::Inside:
        mFirst.Held.Store(First);
        mSecond.Held.Store(Second);
        return;
      case Place::AfterShown:
        if (First == Second)
          mPlace = Place::Outside;
        return;
    }
  }

  void ShowDifference() {
    mCall.Print(CompText.Heading, ++mShown);
    const Result<Text> BytePattern = LookupHiiString(mCall.HiiHandle(), CompText.DumpByte);
    for (const ComparedFile* File : {&mFirst, &mSecond}) {
      const ConstByteSpan Bytes = ConstByteSpan(File->Held.Bytes).first(File->Held.Fill);
      mCall.Print(CompText.DumpStart, File->Tag, File->Name, mStart);
      Text Line;
      for (const UINT8 Byte : Bytes)
        Line.AppendFormat(BytePattern ? BytePattern->View() : TextView(), Byte);
      WriteToStandardOutput(Line);
      if (Bytes.size() < mDumpSize)
        mCall.Print(CompText.EndOfFile);
      Line.Assign(u"    *");
      for (const UINT8 Byte : Bytes)
        Line.Append(Byte >= ' ' && Byte <= '~' ? CHAR16{Byte} : u'.');
      WriteToStandardOutput(Line.Append(u"*\r\n"));
    }
  }

  // Drops what has been shown, up to where the files differ again, if they do within the bytes held.
  void Resynchronise() {
    const Dump& First = mFirst.Held;
    const Dump& Second = mSecond.Held;
    UINTN Drop = 1;
    while (Drop < First.Fill && Drop < Second.Fill && First.At(Drop) != Second.At(Drop))
      ++Drop;
    if (Drop == First.Fill || Drop == Second.Fill) {
      mPlace = Place::AfterShown;
    } else {
      const UINTN Longer = std::max(First.Fill, Second.Fill);
      while (Drop < Longer && First.At(Drop) == Second.At(Drop))
        ++Drop;
      mPlace = Drop < Longer ? Place::Inside : Place::Outside;
      if (mPlace == Place::Inside)
        mStart += Drop;
    }
    mFirst.Held.Drop(Drop);
    mSecond.Held.Drop(Drop);
  }

  const Invocation& mCall;
  ComparedFile& mFirst;
  ComparedFile& mSecond;
  const UINT64 mMostDifferences;
  const UINTN mDumpSize;
  UINT64 mShown = 0;
  UINT64 mPosition = 0;  // Of the byte last taken, counted from 1.
  UINT64 mStart = 0;     // Of the difference being held.
  Place mPlace = Place::Outside;
};

SHELL_STATUS OpenComparedFile(const Invocation& Call, const CHAR16* Typed, ComparedFile& File) {
  Result<Text> Found = LocateFileViaPath(Typed);
  if (!Found)
    return Call.Fail(SHELL_NOT_FOUND, Debug1Text.FileNotFound, Typed);
  Result<ShellFile> Opened = OpenFileByPath(Found->CStr(), kOpenToRead);
  const Result<UINT64> Size = Opened ? GetOpenFileSize(Opened->Get()) : Result<UINT64>(Failure(Opened.error()));
  if (!Size)
    return Call.Fail(SHELL_NOT_FOUND, Debug1Text.CannotOpen, Typed);
  Buffer Chunk = TRY(Buffer::OfSize(kChunkSize));
  File.Name = std::move(*Found);
  File.Bytes = FileBytes(std::move(*Opened), std::move(Chunk));
  File.Size = *Size;
  return SHELL_SUCCESS;
}

// A count of differences, or a dump size: a decimal number other than 0.
Result<UINT64> ReadCount(const Invocation& Call, const CHAR16* Option, bool AllowsAll) {
  const CHAR16* const Typed = TRY(Call.CheckedValue(Option));
  if (Typed == nullptr)
    return 0;
  const TextView Word = BoundedView(Typed);
  if (AllowsAll && EqualIgnoringCase(Word, u"all"))
    return MAX_UINT64;
  const Result<UINT64> Count = ParseUint64Text(Word);
  if (!std::ranges::all_of(Word, IsDigit) || !Count || *Count == 0)
    return Call.Fail(SHELL_INVALID_PARAMETER, Debug1Text.BadValue, Typed, Option);
  return *Count;
}

}  // namespace

SHELL_STATUS CmdComp(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  static constexpr OptionSpec kOptions[] = {{u"-n", OPTION_VALUE}, {u"-s", OPTION_VALUE}};
  const Invocation Call(Debug1, u"comp", kOptions, {.Least = 2, .Most = 2});
  if (!Call)
    return Call.Status();

  ComparedFile Files[2] = {{.Tag = u"File1"}, {.Tag = u"File2"}};
  const SHELL_STATUS First = OpenComparedFile(Call, Call[1], Files[0]);
  const SHELL_STATUS Second = OpenComparedFile(Call, Call[2], Files[1]);
  TRY(First);
  TRY(Second);

  const UINT64 Differences = TRY(ReadCount(Call, u"-n", /*AllowsAll=*/true));
  const UINT64 TypedDumpSize = TRY(ReadCount(Call, u"-s", /*AllowsAll=*/false));
  const UINT64 DumpSize =
      TypedDumpSize != 0 ? std::min(TypedDumpSize, std::max(Files[0].Size, Files[1].Size)) : kDefaultDumpSize;
  for (ComparedFile& File : Files)
    TRY(File.Held.Bytes.Resize(DumpSize));
  Comparison Run(Call, Files, Differences != 0 ? Differences : kDefaultDifferences, DumpSize);
  return Run.Run();
}
