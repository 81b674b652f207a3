// Both entry points are shown when the firmware has both, the 2.x table first. Each table is walked within its own
// bounds: the 2.x entry point gives the table's length, and the 3.0 table ends with its end-of-table structure.
#include "shell/commands/smbiosview/Smbiosview.h"

#include "lib/base/Vector.h"
#include "shell/commands/smbiosview/Decoder.h"

namespace {

constexpr auto& Say = SmbiosviewText;

// Kept between runs of the command, so that "-a" lasts.
constinit ShowLevel mShowLevel = SHOW_DETAIL;

constexpr UINT8 kAnyType = 254;
constexpr SMBIOS_HANDLE kNoHandle = 0xFFFF;
constexpr UINTN kFormattedAreaIndent = 2;

struct Query {
  UINT8 Type = kAnyType;
  std::optional<SMBIOS_HANDLE> Handle;  // Any handle when empty.
};

// One line of the statistics. A 3.0 table may be longer than 64 KiB, so its offsets are not cut to 16 bits.
struct StatisticsRow {
  UINT32 Index;
  UINT8 Type;
  SMBIOS_HANDLE Handle;
  UINT32 Offset, Length;
};

// The structures under one entry point, which is one of the two kinds.
struct TableView {
  ConstByteSpan Bytes;
  UINTN Count;  // At most this many structures are walked.
  SmbiosVersion Version;
  const SMBIOS_TABLE_ENTRY_POINT* Entry = nullptr;
  const SMBIOS_TABLE_3_0_ENTRY_POINT* Entry64 = nullptr;
};

const CHAR16* LevelName(ShowLevel Level) {
  constexpr const CHAR16* kNames[] = {u"SHOW_NONE", u"SHOW_OUTLINE", u"SHOW_NORMAL", u"SHOW_DETAIL", u"SHOW_ALL"};
  return Level < std::size(kNames) ? kNames[Level] : u"Undefined type";
}

void PrintEntryPoint(const Invocation& Call, const SMBIOS_TABLE_ENTRY_POINT* Entry, ShowLevel Level) {
  if (Entry == nullptr)
    return Call.Print(Say.NullTable);
  if (Level == SHOW_NONE)
    return;
  if (Level >= SHOW_NORMAL) {
    Call.Print(Say.EntryPoint);
    Call.Print(Say.Anchor, std::string_view(Entry->AnchorString, sizeof Entry->AnchorString));
    Call.Print(Say.Checksum, Entry->EntryPointStructureChecksum);
    Call.Print(Say.EntryLength, Entry->EntryPointLength);
    Call.Print(Say.Version, Entry->MajorVersion, Entry->MinorVersion);
    Call.Print(Say.StructureCount, Entry->NumberOfSmbiosStructures);
    Call.Print(Say.LargestStructure, Entry->MaxStructureSize);
    Call.Print(Say.TableAddress, Entry->TableAddress);
    Call.Print(Say.TableLength, Entry->TableLength);
  }
  if (Level >= SHOW_DETAIL) {
    Call.Print(Say.EntryRevision, Entry->EntryPointRevision);
    Call.Print(Say.BcdRevision, Entry->SmbiosBcdRevision);
    Call.Print(Say.IntermediateAnchor,
               std::string_view(Entry->IntermediateAnchorString, sizeof Entry->IntermediateAnchorString));
    Call.Print(Say.IntermediateChecksum, Entry->IntermediateChecksum);
    Call.Print(Say.FormattedArea);
    PrintHexDump(kFormattedAreaIndent, 0, Entry->FormattedArea);
  }
  Print(u"\n");
}

void PrintEntryPoint64(const Invocation& Call, const SMBIOS_TABLE_3_0_ENTRY_POINT* Entry, ShowLevel Level) {
  if (Entry == nullptr)
    return Call.Print(Say.NullTable);
  if (Level == SHOW_NONE)
    return;
  if (Level >= SHOW_NORMAL) {
    Call.Print(Say.EntryPoint64);
    Call.Print(Say.Anchor, std::string_view(Entry->AnchorString, sizeof Entry->AnchorString));
    Call.Print(Say.Checksum, Entry->EntryPointStructureChecksum);
    Call.Print(Say.EntryLength, Entry->EntryPointLength);
    Call.Print(Say.Version, Entry->MajorVersion, Entry->MinorVersion);
    Call.Print(Say.DocumentRevision, Entry->DocRev);
    Call.Print(Say.TableMaximumSize, Entry->TableMaximumSize);
    Call.Print(Say.TableAddress, Entry->TableAddress);
  }
  if (Level >= SHOW_DETAIL)
    Call.Print(Say.EntryRevision, Entry->EntryPointRevision);
  Print(u"\n");
}

void PrintEntryPointOf(const Invocation& Call, const TableView& Table, ShowLevel Level) {
  Table.Entry64 != nullptr ? PrintEntryPoint64(Call, Table.Entry64, Level) : PrintEntryPoint(Call, Table.Entry, Level);
}

// The walk stops where the next structure would carry the handle that means "none".
template <class Visit>
void WalkStructures(const TableView& Table, Visit&& Each) {
  UINTN Index = 0;
  for (const SmbiosStructure Structure : SmbiosTable(Table.Bytes)) {
    if (Index == Table.Count || Structure.Header().Handle == kNoHandle || !Each(Index, Structure))
      return;
    ++Index;
  }
}

Result<Vector<StatisticsRow>> MakeStatistics(const Invocation& Call, const TableView& Table) {
  Vector<StatisticsRow> Rows;
  EFI_STATUS Status = EFI_SUCCESS;
  WalkStructures(Table, [&](UINTN Index, const SmbiosStructure& Structure) {
    Status = Rows.Append({.Index = static_cast<UINT32>(Index + 1),
                          .Type = Structure.Header().Type,
                          .Handle = Structure.Header().Handle,
                          .Offset = static_cast<UINT32>(Structure.Bytes().data() - Table.Bytes.data()),
                          .Length = static_cast<UINT32>(Structure.Bytes().size())});
    return !EFI_ERROR(Status);
  });
  if (EFI_ERROR(Status))
    return Call.FailPlainly(SHELL_NOT_FOUND, Say.OutOfMemory);
  return Rows;
}

void ShowStatistics(const Invocation& Call, const TableView& Table, std::span<const StatisticsRow> Rows) {
  Print(u"\n============================================================\n");
  PrintEntryPointOf(Call, Table, SHOW_DETAIL);
  Print(u"============================================================\n");
  if (Rows.empty())
    Call.Print(Say.NoStatistics);
  for (const StatisticsRow& Row : Rows) {
    Call.Print(Say.RowIndex, Row.Index);
    Call.Print(Say.RowType, Row.Type);
    Call.Print(Say.RowHandle, Row.Handle);
    Call.Print(Say.RowOffset, Row.Offset);
    Call.Print(Say.RowLength, Row.Length);
    Print(u"\n");
  }
}

SHELL_STATUS ShowStructures(const Invocation& Call, const TableView& Table, const Query& Wanted) {
  // Patterns of their own, so that their line ends become the console's.
  constexpr const CHAR16* kRule = u"=========================================================\n";
  constexpr const CHAR16* kSeparator = u"\n=========================================================\n";
  PrintEntryPointOf(Call, Table, mShowLevel);
  Print(kRule);
  Call.Print(Say.Query);
  Wanted.Type == kAnyType ? Call.Print(Say.AnyType) : Call.Print(Say.QueryType, Wanted.Type);
  Wanted.Handle ? Call.Print(Say.QueryHandle, *Wanted.Handle) : Call.Print(Say.AnyHandle);
  Call.Print(Say.ShowType);
  Print(u"%s\n\n", LevelName(mShowLevel));

  bool Broken = false, Found = !Wanted.Handle;
  UINTN Walked = 0;
  WalkStructures(Table, [&](UINTN, const SmbiosStructure& Structure) {
    if (IsBreakRequested()) {
      Broken = true;
      return false;
    }
    const SMBIOS_STRUCTURE& Header = Structure.Header();
    if (!Found && Header.Handle != *Wanted.Handle)
      return true;
    Found = true;
    if (Wanted.Type == kAnyType || Header.Type == Wanted.Type) {
      Print(kSeparator);
      Call.Print(Say.Structure, Header.Type, Header.Handle);
      Call.Print(Say.Place, Walked, Structure.Bytes().size());
      Call.Print(Say.Address, Structure.Bytes().data());
      PrintHexDump(0, 0, Structure.Bytes());
      if (mShowLevel != SHOW_NONE) {
        DecodeSmbiosStructure(Call.HiiHandle(), Structure, mShowLevel, Table.Version);
        Print(u"\n");
      }
    }
    ++Walked;
    return !Wanted.Handle;
  });
  if (Broken)
    return SHELL_NOT_FOUND;
  Print(kSeparator);
  return SHELL_SUCCESS;
}

SHELL_STATUS ShowTable(const Invocation& Call, const TableView& Table, const Query& Wanted) {
  if (Call.Has(u"-s")) {
    const Vector<StatisticsRow> Rows = TRY(MakeStatistics(Call, Table));
    ShowStatistics(Call, Table, Rows);
    return SHELL_SUCCESS;
  }
  return ShowStructures(Call, Table, Wanted);
}

SHELL_STATUS ShowTable32(const Invocation& Call, const SMBIOS_TABLE_ENTRY_POINT& Entry, const Query& Wanted) {
  if (!HasSmbiosAnchor(Entry))
    return Call.FailPlainly(SHELL_NOT_FOUND, Say.Damaged);
  const TableView Table{
      .Bytes = SmbiosTable(Entry).Bytes(),
      .Count = Entry.NumberOfSmbiosStructures,
      .Version = {Entry.MajorVersion, Entry.MinorVersion},
      .Entry = &Entry,
  };
  return ShowTable(Call, Table, Wanted);
}

// This entry point gives only the most the table may take, so the walk to its end-of-table structure measures it;
// a table that does not reach one within that is damaged.
SHELL_STATUS ShowTable64(const Invocation& Call, const SMBIOS_TABLE_3_0_ENTRY_POINT& Entry, const Query& Wanted) {
  if (!HasSmbiosAnchor(Entry))
    return Call.FailPlainly(SHELL_NOT_FOUND, Say.Damaged);
  const SmbiosTable Whole(Entry);
  UINTN Count = 0, Length = 0;
  bool Ended = false;
  for (const SmbiosStructure Structure : Whole) {
    ++Count;
    Length += Structure.Bytes().size();
    Ended = Structure.Header().Type == SMBIOS_TYPE_END_OF_TABLE;
  }
  if (!Ended)
    return Call.FailPlainly(SHELL_NOT_FOUND, Say.Damaged);
  const TableView Table{
      .Bytes = Whole.Bytes().first(Length),
      .Count = Count,
      .Version = {Entry.MajorVersion, Entry.MinorVersion},
      .Entry64 = &Entry,
  };
  return ShowTable(Call, Table, Wanted);
}

}  // namespace

SHELL_STATUS CmdSmbiosview(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  static constexpr OptionSpec kOptions[] = {{u"-t", OPTION_VALUE}, {u"-h", OPTION_VALUE}, {u"-s"}, {u"-a"}};
  const Invocation Call(Debug1, u"smbiosview", kOptions, {.Most = 0});
  if (!Call)
    return Call.Status();
  const CHAR16* const Type = TRY(Call.CheckedValue(u"-t"));
  const CHAR16* const Handle = TRY(Call.CheckedValue(u"-h"));
  if (std::ranges::count_if(kOptions, [&](const OptionSpec& Option) { return Call.Has(Option.Name); }) > 1)
    return Call.TooMany();

  const auto* Entry =
      static_cast<const SMBIOS_TABLE_ENTRY_POINT*>(PlatConfigTableLookup(SMBIOS_TABLE_ENTRY_POINT::Guid));
  const auto* Entry64 =
      static_cast<const SMBIOS_TABLE_3_0_ENTRY_POINT*>(PlatConfigTableLookup(SMBIOS_TABLE_3_0_ENTRY_POINT::Guid));
  if (Entry == nullptr && Entry64 == nullptr)
    return Call.FailPlainly(SHELL_NOT_FOUND, Say.NoTable);

  Query Wanted;
  if (Type != nullptr)
    Wanted.Type = static_cast<UINT8>(ParseUintnText(Type));
  if (Handle != nullptr)
    Wanted.Handle = static_cast<SMBIOS_HANDLE>(ParseUintnText(Handle));
  if (Call.Has(u"-a"))
    mShowLevel = SHOW_ALL;

  if (Entry != nullptr)
    TRY(ShowTable32(Call, *Entry, Wanted));
  if (Entry64 != nullptr)
    TRY(ShowTable64(Call, *Entry64, Wanted));
  return SHELL_SUCCESS;
}
