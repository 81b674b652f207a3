// map walks the devices and asks the shell for the names of each, so a name whose device has gone is not shown.
#include "shell/commands/level2/Map.h"

#include "lib/base/DevicePathText.h"
#include "lib/hii/Hii.h"
#include "shell/library/Collation.h"
#include "shell/library/ConsistentNames.h"
#include "shell/library/Handles.h"
#include "shell/library/Mappings.h"
#include "uefi/protocol/BlockIo.h"
#include "uefi/protocol/SimpleTextOutput.h"

namespace {

constexpr const CHAR16* kConsistentPatterns[] = {u"HD*", u"CD*", u"FP*", u"F*"};

// Which devices to show, and how.
struct MapView {
  bool Verbose = false;
  bool Consistent = false;
  bool Normal = false;
  const CHAR16* Type = nullptr;
  const CHAR16* Specific = nullptr;
  bool Heading = true;
};

// A device's names with ";" between them, the normal one first; empty when it has none.
TextView MapListOf(DevicePathView Device) {
  const EFI_DEVICE_PATH_PROTOCOL* Path = Device.Raw();
  return BoundedView(gShell->GetMapFromDevicePath(&Path));
}

// The first name that the pattern matches, as a piece of the list; empty when there is none.
TextView FindInMapList(TextView List, const CHAR16* Pattern) {
  while (!List.empty())
    if (const TextView Name = TakeUntil(List, u';'); MatchesPattern(Text(Name).CStr(), Pattern))
      return Name;
  return {};
}

TextView FindConsistentName(TextView List) {
  for (const CHAR16* const Pattern : kConsistentPatterns)
    if (const TextView Name = FindInMapList(List, Pattern); !Name.empty())
      return Name;
  return {};
}

bool HasNormalName(TextView List) {
  while (!List.empty()) {
    const TextView Name = TakeUntil(List, u';');
    const TextView Stem = Name.substr(0, Name.find_last_not_of(u"0123456789:") + 1);
    if (Stem == u"FS" || Stem == u"BLK")
      return true;
  }
  return false;
}

Text WithColon(TextView Name) { return Format(Name.ends_with(u':') ? u"%s" : u"%s:", Name); }

bool IsShown(const MapView& View, TextView List) {
  if (View.Type != nullptr && !FindInMapList(List, View.Type).empty())
    return true;
  if (View.Specific != nullptr)
    return !FindInMapList(List, WithColon(View.Specific).CStr()).empty();
  return (View.Consistent && !FindConsistentName(List).empty()) || (View.Normal && HasNormalName(List));
}

EFI_STRING_ID MediaWordOf(DevicePathView Path) {
  constexpr UINT16 kFloppyProduct = 0x0604;
  for (const DevicePathNode Node : Path) {
    if (Node.Is<HARDDRIVE_DEVICE_PATH>())
      return MapText.HardDisk;
    if (Node.Is<CDROM_DEVICE_PATH>())
      return MapText.CdRom;
    const auto* const Acpi = Node.Type() == ACPI_DEVICE_PATH ? ViewAt<ACPI_HID_DEVICE_PATH>(Node.Bytes()) : nullptr;
    if (Acpi != nullptr && Acpi->HID >> 16 == kFloppyProduct)
      return MapText.Floppy;
  }
  return MapText.UnknownMedia;
}

bool IsRemovable(DevicePathView Path) {
  for (const DevicePathNode Node : Path)
    if (Node.Type() == MESSAGING_DEVICE_PATH)
      return Node.Is<SCSI_DEVICE_PATH>() || Node.Is<USB_DEVICE_PATH>();
  return false;
}

// EFI_NOT_FOUND for a device that the view leaves out.
EFI_STATUS ShowOneMapping(const Invocation& Call, const MapView& View, EFI_HANDLE Handle) {
  const DevicePathView Path = PlatDevicePathFromHandle(Handle);
  const TextView List = MapListOf(Path);
  if (!IsShown(View, List))
    return EFI_NOT_FOUND;

  TextView Rest = List;
  const TextView First = TakeUntil(Rest, u';');
  const TextView Consistent = View.Consistent && !View.Normal ? FindConsistentName(Rest) : TextView();
  const Text Name = TRY(Text(Consistent.empty() ? First : Consistent));
  Text Others;
  for (Rest = List; !Rest.empty();)
    if (const TextView Other = TakeUntil(Rest, u';'); Name != Other)
      TRY(Others.AppendFormat(Others.empty() ? u"%s" : u";%s", Other));
  const Text PathText = TRY(PlatDevicePathToText(Path, {.DisplayOnly = true}));

  if (Call.Has(u"-sfo")) {
    Call.Print(MapText.Record, Name, PathText, View.Consistent ? u"" : Others.CStr());
    return EFI_SUCCESS;
  }
  Call.Print(MapText.Entry, Name, Others, PathText);
  if (View.Verbose) {
    const Text Media = TRY(LookupHiiString(Call.HiiHandle(), MediaWordOf(Path)));
    if (View.Type == nullptr || TextView(View.Type).contains(Media.View()))
      Call.Print(MapText.Details, LookupIndexOfHandle(Handle), Media, IsRemovable(Path) ? u"Yes" : u"No",
                 QueryCurrentDirectory(Name.CStr()));
  }
  return EFI_SUCCESS;
}

// The file systems, and then the block devices that hold none.
Result<HandleList> ListMappableDevices() {
  HandleList Devices = ListHandlesWithProtocol(&EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid);
  for (const EFI_HANDLE Handle : ListHandlesWithProtocol(&EFI_BLOCK_IO_PROTOCOL::Guid))
    if (!HasProtocol(Handle, EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid))
      TRY(Devices.Append(Handle));
  return Devices;
}

SHELL_STATUS ShowMappings(const Invocation& Call, const MapView& View) {
  if (const TextView Kind = BoundedView(View.Type, 2); View.Type && Kind != u"cd" && Kind != u"hd" && Kind != u"fp")
    return Call.InvalidArgument(View.Type);
  if (View.Heading)
    Call.Print(Call.Has(u"-sfo") ? Level2Text.SfoHeader : MapText.Heading, Call.Name());

  bool AnyShown = false;
  for (const EFI_HANDLE Handle : TRY(ListMappableDevices())) {
    if (const EFI_STATUS Status = ShowOneMapping(Call, View, Handle); Status != EFI_NOT_FOUND) {
      TRY(Status);
      AnyShown = true;
    }
  }
  if (AnyShown)
    return SHELL_SUCCESS;

  // The message takes the place of a heading that has nothing under it.
  if (const auto& Cursor = *gST->ConOut->Mode; View.Heading && Cursor.CursorRow > 0)
    MoveCursorTo(Cursor.CursorColumn, Cursor.CursorRow - 1);
  Call.Complain(View.Specific != nullptr ? MapText.NotMapped : Level2Text.NoMapping, View.Specific);
  return SHELL_SUCCESS;
}

SHELL_STATUS ShowChosenMappings(const Invocation& Call) {
  MapView View{
      .Verbose = Call.Has(u"-v"), .Consistent = Call.Has(u"-c"), .Normal = Call.Has(u"-f"), .Specific = Call[1]};
  if (!View.Consistent && !View.Normal && !Call.Has(u"-t"))
    View.Consistent = View.Normal = true;

  TextView Types = BoundedView(Call.Value(u"-t"));
  if (Types.empty())
    return View.Consistent || View.Normal || View.Specific ? ShowMappings(Call, View) : Call.TooFew();
  for (; !Types.empty(); View.Heading = false) {
    const Text Type = TRY(Text(TakeUntil(Types, u',')));
    View.Type = Type.CStr();
    TRY(ShowMappings(Call, View));
  }
  return SHELL_SUCCESS;
}

void RefreshAllMedia() {
  for (const EFI_HANDLE Handle : ListHandlesWithProtocol(&EFI_BLOCK_IO_PROTOCOL::Guid)) {
    auto* const Device = HandleProtocol<EFI_BLOCK_IO_PROTOCOL>(Handle).value_or(nullptr);
    if (Device != nullptr && !Device->Media->LogicalPartition)
      RefreshMedia(*Device);
  }
}

EFI_STATUS NameNewFileSystems() {
  const auto Paths = TRY(SortedDevicePaths(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid));
  const ConsistentMapTable Table = TRY(BuildConsistentMapTable());
  for (const DevicePathView Path : Paths) {
    if (!MapListOf(Path).empty())
      continue;
    // The user may have given the next names to other devices, which must not lose them.
    Text Normal;
    do
      Normal = TRY(NextDefaultMapName(MAPPING_FILE_SYSTEM));
    while (LookupMapping(Normal.CStr()) != nullptr);
    TRY(gShell->SetMap(Path.Raw(), Normal.CStr()));
    if (const auto Consistent = MakeConsistentMapName(Path, Table))
      TRY(gShell->SetMap(Path.Raw(), Consistent->CStr()));
  }
  return EFI_SUCCESS;
}

EFI_STATUS UpdateMappings(const Invocation& Call) {
  RefreshAllMedia();
  if (Call.Has(u"-r"))
    TRY(RebuildMappings());
  return Call.Has(u"-u") ? NameNewFileSystems() : EFI_SUCCESS;
}

SHELL_STATUS DeleteMapping(const Invocation& Call, const CHAR16* Name) {
  if (Name == nullptr)
    return Call.TooFew();
  if (EFI_ERROR(gShell->SetMap(nullptr, Name)))
    return Call.Fail(SHELL_INVALID_PARAMETER, MapText.NotMapped, Name);
  return SHELL_SUCCESS;
}

bool IsAlphanumeric(CHAR16 Character) { return IsDigit(Character) || ToUpper(Character) != ToLower(Character); }

SHELL_STATUS AddMapping(const Invocation& Call, const CHAR16* TypedName, const CHAR16* Target) {
  const EFI_HANDLE Handle = LookupHandleByText(Target);
  if (Handle == nullptr && !TextView(Target).ends_with(u':'))
    return Call.InvalidArgument(Target);
  const Text Name = TRY(WithColon(TypedName));
  if (Name.size() == 1 || !std::all_of(Name.begin(), Name.end() - 1, IsAlphanumeric))
    return Call.InvalidArgument(TypedName);

  const DevicePathView Path = Handle ? PlatDevicePathFromHandle(Handle) : gShell->GetDevicePathFromMap(Target);
  if (!Path && Handle == nullptr)
    return Call.InvalidArgument(Target);
  if (!Path || EFI_ERROR(gShell->SetMap(Path.Raw(), Name.CStr())))
    return Call.Fail(SHELL_DEVICE_ERROR, MapText.NoTarget, Target);
  return SHELL_SUCCESS;
}

}  // namespace

SHELL_STATUS CmdMap(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  static constexpr OptionSpec kOptions[] = {
      {u"-d", OPTION_VALUE},  {u"-r"}, {u"-v"}, {u"-c"}, {u"-f"}, {u"-u"}, {u"-t", OPTION_VALUE},
      {u"-sfo", OPTION_VALUE}};
  const Invocation Call(Level2, u"map", kOptions, {.Most = 2});
  if (!Call)
    return Call.Status();

  const bool Surveys = Call.Has(u"-r") || Call.Has(u"-c") || Call.Has(u"-f") || Call.Has(u"-u") || Call.Has(u"-t");
  if (Call.Has(u"-d")) {
    if (Surveys || Call.Has(u"-v"))
      return Call.Fail(SHELL_INVALID_PARAMETER, Level2Text.ParametersConflict);
    return DeleteMapping(Call, Call.Value(u"-d"));
  }
  if (Surveys)
    if (const EFI_STATUS Status = UpdateMappings(Call); EFI_ERROR(Status))
      return Call.Fail(SHELL_UNSUPPORTED, Level2Text.Status, Status);
  if (Surveys || Call.Count() == 0)
    return ShowChosenMappings(Call);
  if (Call.Count() == 2)
    TRY(AddMapping(Call, Call[1], Call[2]));
  return ShowMappings(Call, {.Specific = Call[1]});
}
