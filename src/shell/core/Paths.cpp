// Between the shell's names for places and the firmware's device paths.
#include "shell/core/Paths.h"

#include "lib/base/Path.h"
#include "shell/core/Environment.h"
#include "shell/core/ShellState.h"
#include "shell/library/Collation.h"
#include "shell/library/Mappings.h"
#include "uefi/protocol/BlockIo.h"

namespace {

Result<LocatedDevice> LocateVolume(DevicePathView Path) {
  return LocateDevicePath(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid, Path);
}

// The entry for the map name that a path begins with.
MappingEntry* MappingOfPath(TextView Path) { return LookupMapping(Text(MapNameOf(Path)).CStr()); }

Text DirectoryOf(const MappingEntry& Entry) { return Format(u"%s%s", Entry.MapName, Entry.CurrentDirectoryPath); }

EFI_STATUS SetDirectory(MappingEntry& Entry, Text Directory) {
  TRY(Directory);
  if (Directory.View().ends_with(u'\\'))
    Directory.Truncate(Directory.size() - 1);
  Entry.CurrentDirectoryPath = std::move(Directory);
  return EFI_SUCCESS;
}

EFI_STATUS PublishDirectory(const MappingEntry& Entry) {
  if (&Entry != gCurrentMapping)
    return EFI_SUCCESS;
  const Text Directory = TRY(DirectoryOf(Entry));
  return WriteShellVariable(u"cwd", Directory, true);
}

// A bare map name returns to the directory that the mapping was left in.
EFI_STATUS ChangeDirectory(TextView Path) {
  const TextView MapName = MapNameOf(Path);
  MappingEntry* const Entry = MapName.empty() ? gCurrentMapping : MappingOfPath(Path);
  if (Entry == nullptr)
    return EFI_NOT_FOUND;
  if (!Path.ends_with(u':'))
    TRY(SetDirectory(*Entry, Text(Path.substr(MapName.size()))));
  gCurrentMapping = Entry;
  return PublishDirectory(*Entry);
}

}  // namespace

Text MapNamesOf(DevicePathView Device) {
  Text Names;
  for (const MappingEntry& Entry : Mappings())
    if (Entry.Path == Device || CompareDevicePathsAsText(Entry.Path.Raw(), Device.Raw()) == 0)
      Names.AppendFormat(Names.empty() ? u"%s" : u";%s", Entry.MapName);
  return Names;
}

Result<Text> AbsolutePath(TextView Path) {
  if (Path.contains(u':'))
    return Checked(Text(Path));
  const ShellVariableNode* const Current = Mappings().empty() ? nullptr : FindShellVariable(u"cwd");
  if (Current == nullptr || !Current->Value.View().contains(u':'))
    return Failure(EFI_NOT_FOUND);
  if (Path.starts_with(u'\\'))
    return Checked(Format(u"%s%s", MapNameOf(Current->Value), Path));
  return Checked(Format(u"%s\\%s", Current->Value, Path));
}

Result<DevicePath> DevicePathOfFile(TextView Path) {
  const Text Absolute = TRY(AbsolutePath(Path));
  const MappingEntry* const Entry = MappingOfPath(Absolute);
  if (Entry == nullptr)
    return Failure(EFI_NOT_FOUND);
  const EFI_HANDLE Volume = TRY(LocateVolume(Entry->Path)).Handle;
  return PlatFileDevicePath(Volume, Absolute.View().substr(MapNameOf(Absolute).size()));
}

const EFI_DEVICE_PATH_PROTOCOL* ShellProtoGetDevicePathFromMap(const CHAR16* Mapping) {
  if (Mapping == nullptr)
    return nullptr;
  const MappingEntry* const Entry =
      LookupMapping(TextView(Mapping).ends_with(u':') ? Mapping : Format(u"%s:", Mapping).CStr());
  return Entry != nullptr ? Entry->Path.Raw() : nullptr;
}

const CHAR16* ShellProtoGetMapFromDevicePath(const EFI_DEVICE_PATH_PROTOCOL** Path) {
  const DevicePathView Device = Path != nullptr ? *Path : nullptr;
  Text Names = Device ? MapNamesOf(Device) : Text();
  if (Names.empty())
    return nullptr;
  *Path = Device.empty() ? *Path : Device.After(Device.Last()).Raw();
  return KeepUntilCommandEnds(std::move(Names));
}

EFI_DEVICE_PATH_PROTOCOL* ShellProtoGetDevicePathFromFilePath(const CHAR16* Path) {
  if (Path == nullptr)
    return nullptr;
  auto Converted = DevicePathOfFile(Path);
  return Converted ? Converted->Release() : nullptr;
}

CHAR16* ShellProtoGetFilePathFromDevicePath(const EFI_DEVICE_PATH_PROTOCOL* Path) {
  const auto Volume = LocateVolume(Path);
  if (!Volume)
    return nullptr;
  const MappingEntry* const Entry = Mappings().Find([&](const MappingEntry& Candidate) {
    const auto Mapped = LocateVolume(Candidate.Path);
    return Mapped && Mapped->Handle == Volume->Handle;
  });
  if (Entry == nullptr)
    return nullptr;

  Text FilePath(Entry->MapName.View());
  for (const DevicePathNode Node : Volume->Rest) {
    const Text Name = Node.FileName();
    if (!Node.Is<FILEPATH_DEVICE_PATH>() || EFI_ERROR(Name.Status()))
      return nullptr;
    if (!FilePath.View().ends_with(u'\\') && !Name.View().starts_with(u'\\'))
      FilePath.Append(u'\\');
    FilePath.Append(Name);
  }
  return FilePath.Release();
}

EFI_STATUS ShellProtoSetMap(const EFI_DEVICE_PATH_PROTOCOL* Path, const CHAR16* Mapping) {
  if (Mapping == nullptr || !TextView(Mapping).ends_with(u':'))
    return EFI_INVALID_PARAMETER;
  MappingEntry* const Old = LookupMapping(Mapping);
  if (Path == nullptr && Old == nullptr)
    return EFI_NOT_FOUND;

  // The old entry goes last: both arguments may lie in it.
  if (Path != nullptr) {
    if (!LocateVolume(Path) && !LocateDevicePath(EFI_BLOCK_IO_PROTOCOL::Guid, Path))
      return EFI_INVALID_PARAMETER;
    TRY(AddMappingEntry(Mapping, Path, false));
    if (Old != nullptr && Old == gCurrentMapping) {
      gCurrentMapping = Mappings().Last();
      gCurrentMapping->CurrentDirectoryPath = std::move(Old->CurrentDirectoryPath);
    }
  }
  if (Old != nullptr)
    RemoveMappingEntry(*Old);
  return EFI_SUCCESS;
}

const CHAR16* ShellProtoGetCurDir(const CHAR16* FileSystemMapping) {
  if (Mappings().empty())
    return nullptr;
  if (FileSystemMapping == nullptr)
    return ShellProtoGetEnv(u"cwd");
  const MappingEntry* const Entry = LookupMapping(FileSystemMapping);
  return Entry != nullptr ? KeepUntilCommandEnds(DirectoryOf(*Entry)) : nullptr;
}

EFI_STATUS ShellProtoSetCurDir(const CHAR16* FileSystem, const CHAR16* Dir) {
  if (Dir == nullptr)
    return EFI_INVALID_PARAMETER;
  if (Mappings().empty())
    return EFI_NOT_FOUND;
  Text Path = TRY(Text(Dir));
  PlatPathCleanUp(Path);
  if (FileSystem == nullptr)
    return ChangeDirectory(Path);

  MappingEntry* const Entry = LookupMapping(FileSystem);
  if (Entry == nullptr || Path.View().contains(u':'))
    return EFI_INVALID_PARAMETER;
  if (!Path.View().starts_with(u'\\'))
    Path.Insert(0, u"\\");
  TRY(SetDirectory(*Entry, std::move(Path)));
  return PublishDirectory(*Entry);
}
