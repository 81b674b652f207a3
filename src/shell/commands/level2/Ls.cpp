// ls shows entries in the volume's own order, with their times in the zone of the platform's clock.
#include "shell/commands/level2/Ls.h"

#include "lib/base/Calendar.h"
#include "lib/base/Path.h"
#include "shell/core/Paths.h"
#include "shell/core/Splitting.h"
#include "shell/library/FileSearch.h"
#include "shell/library/Mappings.h"
#include "shell/library/Trees.h"

namespace {

// An entry is shown when it has all of Required and none of Excluded.
struct AttributeFilter {
  UINT64 Required = 0;
  UINT64 Excluded = 0;
};

Result<AttributeFilter> ReadFilter(const Invocation& Call) {
  if (!Call.Has(u"-a"))
    return AttributeFilter{.Excluded = EFI_FILE_HIDDEN | EFI_FILE_SYSTEM};
  constexpr TextView kLetters = u"adshr";
  constexpr UINT64 kBits[] = {EFI_FILE_ARCHIVE, EFI_FILE_DIRECTORY, EFI_FILE_SYSTEM, EFI_FILE_HIDDEN,
                              EFI_FILE_READ_ONLY};
  AttributeFilter Filter;
  for (const CHAR16 Letter : BoundedView(Call.Value(u"-a"))) {
    const UINTN Index = kLetters.find(ToLower(Letter));
    if (Index == TextView::npos)
      return Call.Fail(SHELL_INVALID_PARAMETER, LsText.InvalidAttribute, Call.Value(u"-a"));
    Filter.Required |= kBits[Index];
  }
  return Filter;
}

// A time that the file system got wrong is shown as it came: carrying a field that is out of its range into the next
// would make a date that looks real, such as 3 March from 31 February.
void ShiftTimeToZone(EFI_TIME& Time, INT16 Zone) {
  if (Time.TimeZone == Zone || Time.TimeZone == EFI_UNSPECIFIED_TIMEZONE || Zone == EFI_UNSPECIFIED_TIMEZONE ||
      !IsValidTime(Time) || !IsTimeZone(Zone))
    return;
  constexpr INT32 kMinutesInDay = 24 * 60;
  INT32 Minutes = ((Time.Day - 1) * 24 + Time.Hour) * 60 + Time.Minute + Time.TimeZone - Zone;  // Into the month.
  while (Minutes < 0) {
    Time.Year -= Time.Month == 1;
    Time.Month = (Time.Month + 10) % 12 + 1;
    Minutes += DaysInMonth(Time.Year, Time.Month) * kMinutesInDay;
  }
  while (Minutes >= DaysInMonth(Time.Year, Time.Month) * kMinutesInDay) {
    Minutes -= DaysInMonth(Time.Year, Time.Month) * kMinutesInDay;
    Time.Year += Time.Month == 12;
    Time.Month = Time.Month % 12 + 1;
  }
  Time.Day = Minutes / kMinutesInDay + 1;
  Time.Hour = Minutes / 60 % 24;
  Time.Minute = Minutes % 60;
}

class Lister {
 public:
  Lister(const Invocation& Call, AttributeFilter Filter, TextView Pattern)
      : mCall(Call), mFilter(Filter), mPattern(Pattern), mSfo(Call.Has(u"-sfo")) {
    EFI_TIME Now;
    if (const EFI_STATUS Status = gRT->GetTime(&Now, nullptr); EFI_ERROR(Status))
      Call.Complain(Level2Text.UefiFunctionFailed, u"gRT->GetTime", Status);
    else
      mZone = Now.TimeZone;
  }

  bool FoundAny() const { return mFoundAny; }

  // A directory is listed before those below it, in their order. Those still to be listed wait on the heap, so any
  // depth takes the same stack.
  SHELL_STATUS ListDirectory(TextView Top) {
    Vector<Text> Waiting;  // The next one last.
    TRY(Waiting.Append(TRY(Text(Top))));
    while (!Waiting.empty()) {
      const Text Directory = Waiting.TakeLast();
      Vector<Text> Below = TRY(ListMatches(Directory));
      TRY(Waiting.Reserve(Waiting.size() + Below.size()));
      while (!Below.empty())
        TRY(Waiting.Append(Below.TakeLast()));
    }
    return SHELL_SUCCESS;
  }

 private:
  // What cannot be read holds nothing.
  static Result<FileList> Matches(TextView Directory, TextView Pattern) {
    auto Found = OpenWildcardFileList(TRY(JoinPath(Directory, Pattern)).CStr());
    if (Found || Found.error() == EFI_OUT_OF_RESOURCES)
      return Found;
    return FileList();
  }

  static Result<Vector<Text>> SubdirectoriesIn(const FileList& Entries) {
    Vector<Text> Paths;
    for (const EFI_SHELL_FILE_INFO& Entry : Entries)
      if (IsDirectory(*Entry.Info) && !IsDotEntry(Entry.FileName))
        TRY(Paths.Append(TRY(Text(Entry.FullName))));
    return Paths;
  }

  // Gives the directories to be listed next, which with "-r" are all those in this one, whatever the pattern. When the
  // pattern is "*" they are among the entries listed, so the directory is read once.
  Result<Vector<Text>> ListMatches(TextView Directory) {
    const FileList Entries = TRY(Matches(Directory, mPattern));
    TRY(PrintMatches(Directory, Entries));
    if (!mCall.Has(u"-r"))
      return Vector<Text>();
    if (mPattern == u"*")
      return SubdirectoriesIn(Entries);
    return SubdirectoriesIn(TRY(Matches(Directory, u"*")));
  }

  SHELL_STATUS PrintMatches(TextView Directory, const FileList& Entries) {
    if (Entries.empty())
      return IsBreakRequested() ? SHELL_ABORTED : SHELL_SUCCESS;
    if (mSfo && !std::exchange(mVolumeShown, true))
      PrintVolumeRecord(Entries.front().FullName);

    UINT64 Files = 0, Bytes = 0, Directories = 0;
    for (const EFI_SHELL_FILE_INFO& Entry : Entries) {
      if (IsBreakRequested())
        return SHELL_ABORTED;
      EFI_FILE_INFO& Info = *Entry.Info;
      if ((Info.Attribute & (mFilter.Required | mFilter.Excluded)) != mFilter.Required)
        continue;
      for (EFI_TIME* Time : {&Info.CreateTime, &Info.LastAccessTime, &Info.ModificationTime})
        ShiftTimeToZone(*Time, mZone);
      if (!mSfo && Files + Directories == 0) {
        MoveCursorToLineStart();
        mCall.Print(LsText.Heading, TRY(JoinPath(Directory, {})));
      }
      mSfo ? PrintFileRecord(Entry) : PrintLine(Entry);
      ++(IsDirectory(Info) ? Directories : Files);
      Bytes += IsDirectory(Info) ? 0 : Info.FileSize;
      mFoundAny = true;
    }
    if (!mSfo)
      mCall.Print(LsText.Totals, Files, Bytes, Directories);
    return SHELL_SUCCESS;
  }

  void PrintLine(const EFI_SHELL_FILE_INFO& Entry) const {
    const EFI_FILE_INFO& Info = *Entry.Info;
    mCall.Print(LsText.LineStart, Info.ModificationTime, IsDirectory(Info) ? u"<DIR>" : u"",
                IsReadOnly(Info) ? u'r' : u' ', Info.FileSize);
    const bool IsProgram = HasExtension(Entry.FileName, u".efi") || HasExtension(Entry.FileName, u".nsh");
    mCall.Print(IsDirectory(Info) ? LsText.DirectoryName
                : IsProgram       ? LsText.ProgramName
                                  : LsText.FileName,
                Entry.FileName);
  }

  // A volume that does not answer gets a record all the same.
  void PrintVolumeRecord(TextView Path) const {
    const auto Root = OpenFileByPath(Format(u"%s\\", MapNameOf(Path)).CStr());
    const auto Answer = Root ? GetFileSystemInfo(AsFileProtocol(Root->Get())) : Failure(Root.error());
    constexpr EFI_FILE_SYSTEM_INFO kUnknown{};
    const EFI_FILE_SYSTEM_INFO& Volume = Answer ? **Answer : kUnknown;
    MoveCursorToLineStart();
    mCall.Print(Level2Text.SfoHeader, mCall.Name());
    mCall.Print(LsText.VolumeRecord, SfoField(Answer ? Volume.VolumeLabel : u""), Volume.VolumeSize,
                Volume.ReadOnly ? u"TRUE" : u"FALSE", Volume.FreeSpace, Volume.BlockSize);
  }

  void PrintFileRecord(const EFI_SHELL_FILE_INFO& Entry) const {
    const EFI_FILE_INFO& Info = *Entry.Info;
    const auto Letter = [&Info](UINT64 Bit, TextView Name) { return (Info.Attribute & Bit) != 0 ? Name : u""; };
    const EFI_TIME &Made = Info.CreateTime, &Read = Info.LastAccessTime, &Changed = Info.ModificationTime;
    MoveCursorToLineStart();
    mCall.Print(LsText.FileRecord, SfoField(Entry.FullName), Info.FileSize, Info.PhysicalSize,
                Letter(EFI_FILE_ARCHIVE, u"a"), Letter(EFI_FILE_DIRECTORY, u"d"), Letter(EFI_FILE_HIDDEN, u"h"),
                Letter(EFI_FILE_READ_ONLY, u"r"), Letter(EFI_FILE_SYSTEM, u"s"),       //
                Made.Hour, Made.Minute, Made.Second, Made.Day, Made.Month, Made.Year,  //
                Read.Hour, Read.Minute, Read.Second, Read.Day, Read.Month, Read.Year,  //
                Changed.Hour, Changed.Minute, Changed.Second, Changed.Day, Changed.Month, Changed.Year);
  }

  // A caret must not escape the field's closing quote.
  static Text SfoField(TextView Raw) { return CopyWithReplacement(Raw, u"^", u"^^"); }

  const Invocation& mCall;
  const AttributeFilter mFilter;
  const TextView mPattern;
  const bool mSfo;
  INT16 mZone = EFI_UNSPECIFIED_TIMEZONE;
  bool mVolumeShown = false;
  bool mFoundAny = false;
};

}  // namespace

SHELL_STATUS CmdLs(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  static constexpr OptionSpec kOptions[] = {{u"-r"}, {u"-a", OPTION_PREFIX}, {u"-sfo"}};
  const Invocation Call(Level2, u"ls", kOptions, {.Most = 1});
  if (!Call)
    return Call.Status();
  const AttributeFilter Filter = TRY(ReadFilter(Call));

  Text Directory = TRY(Text(Call.Count() != 0 ? Call[1] : u"*"));
  PlatPathCleanUp(Directory);
  if (MapNameOf(Directory).empty() && QueryCurrentDirectory() == nullptr)
    return Call.Fail(SHELL_NOT_FOUND, Level2Text.NoCurrentDirectory);
  const Text Whole = TRY(AbsolutePath(Directory));
  TRY(Directory.Assign(Whole));
  const bool HasPattern = !IsExistingDirectory(Whole.CStr()) && PlatPathRemoveLastItem(Directory);

  Lister Listing(Call, Filter, HasPattern ? Whole.View().substr(Directory.size()) : u"*");
  const SHELL_STATUS Status = Listing.ListDirectory(Directory);
  if (Status == SHELL_SUCCESS && !Listing.FoundAny())
    return Call.Fail(SHELL_NOT_FOUND, LsText.NotFound, Directory);
  if (Status == SHELL_OUT_OF_RESOURCES)
    Call.Complain(Level2Text.AllocationFailed);
  else if (Status != SHELL_SUCCESS && Status != SHELL_ABORTED)
    Call.Complain(Level2Text.InvalidArgument, Directory);
  return Status;
}
