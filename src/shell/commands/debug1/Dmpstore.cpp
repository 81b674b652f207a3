// dmpstore takes the names of the whole store before it touches a variable, so that a deletion cannot upset the walk,
// and sets variables from a file only once every record of the file has been checked.
#include "shell/commands/debug1/Dmpstore.h"

#include "lib/base/Variable.h"
#include "lib/hii/Hii.h"
#include "shell/core/Paths.h"
#include "shell/library/Collation.h"
#include "shell/library/Replacement.h"

namespace {

enum class Mode { Display, Delete, Save, Load };

// A record of a save file begins with these; the name, the GUID, the attributes, the data and a CRC-32 of all before
// it follow, with nothing between records.
struct SavedVariableHeader {
  UINT32 NameSize;  // With the terminator.
  UINT32 DataSize;
};
static_assert(sizeof(SavedVariableHeader) == 8);
constexpr UINTN kRecordFrame = sizeof(SavedVariableHeader) + sizeof(EFI_GUID) + 2 * sizeof(UINT32);
static_assert(kRecordFrame == 32);

constexpr UINTN kDumpIndent = 2;

struct NamedVariable {
  Text Name;
  EFI_GUID Vendor;
};

struct LoadedVariable {
  Text Name;
  EFI_GUID Vendor;
  UINT32 Attributes;
  ConstByteSpan Data;  // In the file's bytes.
};

struct Selection {
  const CHAR16* Pattern;           // nullptr for every name.
  std::optional<EFI_GUID> Vendor;  // None for every GUID.

  bool Matches(const CHAR16* Name, const EFI_GUID& Guid) const {
    return (!Vendor || *Vendor == Guid) && (Pattern == nullptr || MatchesPattern(Name, Pattern));
  }
};

Text FormatVariableAttributes(UINT32 Attributes) {
  Text Parts;
  if (Attributes & EFI_VARIABLE_NON_VOLATILE)
    Parts.Append(u"+NV");
  if (Attributes & EFI_VARIABLE_RUNTIME_ACCESS)
    Parts.Append(u"+RT+BS");
  else if (Attributes & EFI_VARIABLE_BOOTSERVICE_ACCESS)
    Parts.Append(u"+BS");
  if (Attributes & EFI_VARIABLE_HARDWARE_ERROR_RECORD)
    Parts.Append(u"+HR");
  if (Attributes & EFI_VARIABLE_AUTHENTICATED_WRITE_ACCESS)
    Parts.Append(u"+AW");
  if (Attributes & EFI_VARIABLE_TIME_BASED_AUTHENTICATED_WRITE_ACCESS)
    Parts.Append(u"+AT");
  return Parts.empty() ? Text(u"Invalid") : std::move(Parts.Erase(0));
}

// A caret or a double quote in a field gets a caret before it.
Text SfoField(TextView Raw) {
  Text Field;
  for (const CHAR16 Character : Raw)
    (Character == u'^' || Character == u'"' ? Field.Append(u'^') : Field).Append(Character);
  return Field;
}

SHELL_STATUS StatusOfFailure(EFI_STATUS Status) {
  switch (Status) {
    case EFI_DEVICE_ERROR: return SHELL_DEVICE_ERROR;
    case EFI_SECURITY_VIOLATION: return SHELL_SECURITY_VIOLATION;
    default: return SHELL_NOT_READY;
  }
}

UINT32 Crc32Of(ConstByteSpan Bytes) {
  UINT32 Crc = 0;
  gBS->CalculateCrc32(Bytes.data(), Bytes.size(), &Crc);
  return Crc;
}

Result<Buffer> BuildRecord(const NamedVariable& Each, UINT32 Attributes, ConstByteSpan Data) {
  const ConstByteSpan Name = Each.Name.BytesWithTerminator();
  Buffer Record;
  TRY(Record.Reserve(kRecordFrame + Name.size() + Data.size()));
  const SavedVariableHeader Header{static_cast<UINT32>(Name.size()), static_cast<UINT32>(Data.size())};
  TRY(Record.AppendAll(BytesOf(Header)));
  TRY(Record.AppendAll(Name));
  TRY(Record.AppendAll(BytesOf(Each.Vendor)));
  TRY(Record.AppendAll(BytesOf(Attributes)));
  TRY(Record.AppendAll(Data));
  const UINT32 Crc = Crc32Of(Record);
  TRY(Record.AppendAll(BytesOf(Crc)));
  return Record;
}

// Any fault in a record is EFI_VOLUME_CORRUPTED.
Result<LoadedVariable> TakeRecord(Reader& Records) {
  const ConstByteSpan Start = Records.Rest();
  const auto Corrupted = [](auto Outcome) {
    return Outcome ? Outcome : decltype(Outcome)(Failure(EFI_VOLUME_CORRUPTED));
  };
  const auto [NameSize, DataSize] = TRY(Corrupted(Records.Read<SavedVariableHeader>()));
  const ConstByteSpan Name = TRY(Corrupted(Records.Take(NameSize)));
  const EFI_GUID Vendor = TRY(Corrupted(Records.Read<EFI_GUID>()));
  const UINT32 Attributes = TRY(Corrupted(Records.Read<UINT32>()));
  const ConstByteSpan Data = TRY(Corrupted(Records.Take(DataSize)));
  const ConstByteSpan Covered = Start.first(Start.size() - Records.Rest().size());
  const UINT32 Crc = TRY(Corrupted(Records.Read<UINT32>()));
  const bool Terminated =
      NameSize >= sizeof(CHAR16) && NameSize % sizeof(CHAR16) == 0 && PlatMemIsZero(Name.last(sizeof(CHAR16)));
  if (!Terminated || Crc32Of(Covered) != Crc)
    return Failure(EFI_VOLUME_CORRUPTED);
  return LoadedVariable{TRY(TextFromBytes(Name)), Vendor, Attributes, Data};
}

class Dmpstore {
 public:
  Dmpstore(const Invocation& Call, Selection Wanted, Mode Doing)
      : mCall(Call), mWanted(Wanted), mMode(Doing), mSfo(Call.Has(u"-sfo")) {}

  // Display, delete or save; the last variable of the store first. A store that fails part way still has the
  // variables that it gave before handled, and the walk's status is a failure.
  SHELL_STATUS Walk(SHELL_FILE_HANDLE SaveFile) {
    Vector<NamedVariable> Names;
    const SHELL_STATUS Listed = ListStore(Names);
    if (Listed == SHELL_ABORTED)
      return SHELL_ABORTED;
    SHELL_STATUS Status = Listed;
    for (UINTN Index = Names.size(); Index-- > 0;) {
      if (IsBreakRequested())
        return SHELL_ABORTED;
      mFound = true;
      if (const SHELL_STATUS Failed = Visit(Names[Index], SaveFile); Failed != SHELL_SUCCESS)
        Status = Failed;
    }
    mWalkedAll = Listed == SHELL_SUCCESS;
    return Status;
  }

  // A save file takes the place of the old one once it holds every variable that matched and could be read.
  bool SavedWhole() const { return mWalkedAll && mFound && !mWriteFailed; }

  SHELL_STATUS Load(SHELL_FILE_HANDLE File) {
    // A file too large for memory is refused as a damaged one is, and then reported as a lack of memory.
    const Result<Buffer> Bytes = ReadRestOfFile(File);
    Vector<LoadedVariable> Loaded;
    const EFI_STATUS Status = Bytes                                   ? ParseSaveFile(*Bytes, Loaded)
                              : Bytes.error() == EFI_OUT_OF_RESOURCES ? EFI_OUT_OF_RESOURCES
                                                                      : EFI_VOLUME_CORRUPTED;
    if (EFI_ERROR(Status)) {
      mCall.Complain(DmpstoreText.BadFile);
      return ToShellStatus(Status);
    }

    SHELL_STATUS Outcome = SHELL_SUCCESS;
    for (const auto& [Name, Vendor, Attributes, Data] : Loaded) {
      if (!mWanted.Matches(Name.CStr(), Vendor))
        continue;
      mCall.Print(DmpstoreText.Variable, FormatVariableAttributes(Attributes), Vendor, Name, Data.size());
      mFound = true;
      if (const EFI_STATUS Set = WriteVariable(Name.CStr(), Vendor, Attributes, Data); EFI_ERROR(Set)) {
        mCall.Complain(DmpstoreText.SetFailed, Name, Set);
        Outcome = StatusOfFailure(Set);
      }
    }
    return Outcome;
  }

  // Nothing that matched is a failure of its own, unless the user stopped the search.
  SHELL_STATUS Finish(SHELL_STATUS Status) const {
    if (mFound || Status == SHELL_ABORTED)
      return Status;
    if (Status == SHELL_OUT_OF_RESOURCES)
      return mCall.Fail(SHELL_OUT_OF_RESOURCES, Debug1Text.AllocationFailed);
    const CHAR16* const Name = mWanted.Pattern;
    const EFI_GUID* const Vendor = mWanted.Vendor ? &*mWanted.Vendor : nullptr;
    if (Name != nullptr && Vendor != nullptr)
      mCall.Complain(DmpstoreText.NoneWithGuidAndName, *Vendor, Name);
    else if (Name != nullptr)
      mSfo ? mCall.Print(DmpstoreText.SfoNoneWithName, SfoField(BoundedView(Name)))
           : mCall.Complain(DmpstoreText.NoneWithName, Name);
    else if (Vendor != nullptr)
      mSfo ? mCall.Print(DmpstoreText.SfoNoneWithGuid, *Vendor) : mCall.Complain(DmpstoreText.NoneWithGuid, *Vendor);
    else
      mSfo ? mCall.Print(DmpstoreText.SfoNoneFound) : mCall.Complain(DmpstoreText.NoneFound);
    return SHELL_NOT_FOUND;
  }

 private:
  // The names that match, in the store's order.
  SHELL_STATUS ListStore(Vector<NamedVariable>& Names) const {
    for (VariableWalk Store;;) {
      if (IsBreakRequested())
        return SHELL_ABORTED;
      const EFI_STATUS Status = Store.Next();
      if (Status == EFI_NOT_FOUND)
        return SHELL_SUCCESS;
      if (EFI_ERROR(Status))
        return SHELL_DEVICE_ERROR;
      if (!mWanted.Matches(Store.Name(), Store.Vendor()))
        continue;
      Text Name(BoundedView(Store.Name()));
      if (EFI_ERROR(Name.Status()) || EFI_ERROR(Names.Append({std::move(Name), Store.Vendor()})))
        return SHELL_DEVICE_ERROR;
    }
  }

  SHELL_STATUS Visit(const NamedVariable& Each, SHELL_FILE_HANDLE SaveFile) {
    UINT32 Attributes = 0;
    const Result<Buffer> Data = PlatVariableReadAlloc(Each.Name.CStr(), Each.Vendor, &Attributes);
    EFI_STATUS Status = StatusOf(Data);
    if (mMode == Mode::Delete)
      Status = Delete(Each, Attributes);
    else if (Data && !Data->empty())
      Status = mMode == Mode::Save ? Save(Each, Attributes, *Data, SaveFile) : Show(Each, Attributes, *Data);
    return EFI_ERROR(Status) ? StatusOfFailure(Status) : SHELL_SUCCESS;
  }

  EFI_STATUS Show(const NamedVariable& Each, UINT32 Attributes, ConstByteSpan Data) const {
    if (mSfo)
      return PrintSfoRecord(Each, Attributes, Data);
    const CHAR16* GuidName = nullptr;
    if (!EFI_ERROR(gShell->GetGuidName(&Each.Vendor, &GuidName)) && GuidName != nullptr)
      mCall.Print(DmpstoreText.NamedVariable, FormatVariableAttributes(Attributes), GuidName, Each.Name, Data.size());
    else
      mCall.Print(DmpstoreText.Variable, FormatVariableAttributes(Attributes), Each.Vendor, Each.Name, Data.size());
    PrintHexDump(kDumpIndent, 0, Data);
    return EFI_SUCCESS;
  }

  // The record is written as it stands, piece by piece, since one print would cut a large variable short.
  EFI_STATUS PrintSfoRecord(const NamedVariable& Each, UINT32 Attributes, ConstByteSpan Data) const {
    constexpr UINTN kBytesAtOnce = 2048;
    const Text Pattern = TRY(LookupHiiString(mCall.HiiHandle(), DmpstoreText.SfoVariable));
    const UINTN DataField = Pattern.View().rfind(u"%s");
    if (DataField == TextView::npos)
      return EFI_DEVICE_ERROR;
    Text Piece;
    Piece.AppendFormat(Pattern.View().substr(0, DataField), SfoField(Each.Name), Each.Vendor, Attributes, Data.size());
    for (ConstByteSpan Rest = Data;;) {
      TRY(Piece);
      TRY(WriteToStandardOutput(Piece));
      Piece.Clear();
      if (Rest.empty())
        break;
      const ConstByteSpan Part = Rest.first(std::min(kBytesAtOnce, Rest.size()));
      Rest = Rest.subspan(Part.size());
      for (const UINT8 Byte : Part)
        Piece.AppendFormat(u"%02x", Byte);
    }
    Piece.AppendFormat(Pattern.View().substr(DataField + 2));
    TRY(Piece);
    return WriteToStandardOutput(Piece);
  }

  EFI_STATUS Save(const NamedVariable& Each, UINT32 Attributes, ConstByteSpan Data, SHELL_FILE_HANDLE File) {
    mCall.Print(DmpstoreText.Variable, FormatVariableAttributes(Attributes), Each.Vendor, Each.Name, Data.size());
    const Result<Buffer> Record = BuildRecord(Each, Attributes, Data);
    const bool Written = Record && !EFI_ERROR(WriteOpenFile(File, *Record));
    mWriteFailed |= !Written;
    return Written ? EFI_SUCCESS : EFI_DEVICE_ERROR;
  }

  EFI_STATUS Delete(const NamedVariable& Each, UINT32 Attributes) const {
    const EFI_STATUS Status = gRT->SetVariable(Each.Name.CStr(), &Each.Vendor, Attributes, 0, nullptr);
    if (!mSfo)
      mCall.Print(DmpstoreText.Deleted, Each.Vendor, Each.Name, Status);
    else if (!EFI_ERROR(Status))
      mCall.Print(DmpstoreText.SfoDeleted, SfoField(Each.Name), Each.Vendor);
    return Status;
  }

  static EFI_STATUS ParseSaveFile(ConstByteSpan Bytes, Vector<LoadedVariable>& Loaded) {
    for (Reader Records(Bytes); !Records.AtEnd();)
      TRY(Loaded.Append(TRY(TakeRecord(Records))));
    return EFI_SUCCESS;
  }

  const Invocation& mCall;
  const Selection mWanted;
  const Mode mMode;
  const bool mSfo;
  bool mFound = false;
  bool mWalkedAll = false;
  bool mWriteFailed = false;
};

SHELL_STATUS CheckConflicts(const Invocation& Call) {
  const auto Conflict = [&](const CHAR16* First, const CHAR16* Second) {
    return Call.Fail(SHELL_INVALID_PARAMETER, Debug1Text.FlagsConflict, First, Second);
  };
  const bool UsesFile = Call.Has(u"-s") || Call.Has(u"-l");
  if (Call.Has(u"-all") && Call.Has(u"-guid"))
    return Conflict(u"-all", u"-guid");
  if (Call.Has(u"-s") && Call.Has(u"-l"))
    return Conflict(u"-l", u"-s");
  if (UsesFile && Call.Has(u"-d"))
    return Conflict(u"-l or -s", u"-d");
  if (UsesFile && Call.Has(u"-sfo"))
    return Conflict(u"-l or -s", u"-sfo");
  return SHELL_SUCCESS;
}

Result<Selection> ReadSelection(const Invocation& Call) {
  Selection Wanted{.Pattern = Call[1], .Vendor = EFI_GLOBAL_VARIABLE};
  if (Call.Has(u"-all"))
    Wanted.Vendor.reset();
  if (const std::optional<EFI_GUID> Vendor = TRY(GuidOption(Call)))
    Wanted.Vendor = *Vendor;
  return Wanted;
}

Mode ReadMode(const Invocation& Call) {
  if (Call.Has(u"-d"))
    return Mode::Delete;
  if (Call.Has(u"-s"))
    return Mode::Save;
  return Call.Has(u"-l") ? Mode::Load : Mode::Display;
}

// The old file stays until the new one is whole.
Result<ShellFile> CreateSaveFile(const Invocation& Call, const CHAR16* Name, std::optional<Replacement>& Old) {
  const auto CannotOpen = [&] { return Call.Fail(SHELL_INVALID_PARAMETER, Debug1Text.CannotOpen, Name); };
  const Result<ShellFile> Existing = OpenFileByPath(Name, kOpenToWrite);
  if (Existing) {
    const Result<Owned<EFI_FILE_INFO>> Info = GetOpenFileInfo(Existing->Get());
    if (!Info)
      return CannotOpen();
    if (IsDirectory(**Info))
      return Call.Fail(SHELL_INVALID_PARAMETER, Debug1Text.IsDirectory, Name);
  } else if (Existing.error() != EFI_NOT_FOUND) {
    return CannotOpen();
  }

  const Result<Text> Path = AbsolutePath(BoundedView(Name));
  Result<Replacement> Begun = Path ? Replacement::Begin(*Path) : Failure(Path.error());
  if (!Begun)
    return Existing ? Call.Fail(SHELL_INVALID_PARAMETER, Debug1Text.CannotDelete, Name) : CannotOpen();
  Old.emplace(std::move(*Begun));
  Result<ShellFile> Created = OpenFileByPath(Name, kOpenOrCreate);
  return Created ? std::move(Created) : CannotOpen();
}

Result<ShellFile> OpenLoadFile(const Invocation& Call, const CHAR16* Name) {
  Result<ShellFile> File = OpenFileByPath(Name, kOpenToRead);
  if (!File)
    return Call.Fail(SHELL_INVALID_PARAMETER, Debug1Text.CannotOpen, Name);
  const Result<Owned<EFI_FILE_INFO>> Info = GetOpenFileInfo(File->Get());
  if (!Info)
    return Call.Fail(SHELL_DEVICE_ERROR, Debug1Text.CannotOpen, Name);
  if (IsDirectory(**Info))
    return Call.Fail(SHELL_INVALID_PARAMETER, Debug1Text.IsDirectory, Name);
  return File;
}

}  // namespace

SHELL_STATUS CmdDmpstore(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  static constexpr OptionSpec kOptions[] = {{u"-d"},   {u"-l", OPTION_VALUE},    {u"-s", OPTION_VALUE},
                                            {u"-all"}, {u"-guid", OPTION_VALUE}, {u"-sfo"}};
  const Invocation Call(Debug1, u"dmpstore", kOptions, {.Most = 1});
  if (!Call)
    return Call.Status();
  TRY(CheckConflicts(Call));
  const Selection Wanted = TRY(ReadSelection(Call));
  const Mode Doing = ReadMode(Call);

  std::optional<Replacement> OldSaveFile;  // Outlives the new one, which must be closed first.
  ShellFile File;
  if (Doing == Mode::Save || Doing == Mode::Load) {
    const CHAR16* const Option = Doing == Mode::Save ? u"-s" : u"-l";
    const CHAR16* const Name = TRY(Call.CheckedValue(Option));
    File = Doing == Mode::Save ? TRY(CreateSaveFile(Call, Name, OldSaveFile)) : TRY(OpenLoadFile(Call, Name));
    Call.Print(Doing == Mode::Save ? DmpstoreText.Saving : DmpstoreText.Loading, Name);
  } else if (Call.Has(u"-sfo")) {
    Call.Print(Debug1Text.SfoHeader, Call.Name());
  }

  Dmpstore Store(Call, Wanted, Doing);
  const SHELL_STATUS Status = Store.Finish(Doing == Mode::Load ? Store.Load(File.Get()) : Store.Walk(File.Get()));
  if (OldSaveFile && Store.SavedWhole() && !EFI_ERROR(File.Close()))
    OldSaveFile->Commit();
  return Status;
}
