// The list of map names, and how every device gets its own.
#include "shell/library/Mappings.h"

#include "lib/base/Protocol.h"
#include "lib/base/Strings.h"
#include "shell/library/Binding.h"
#include "shell/library/Collation.h"
#include "shell/library/ConsistentNames.h"
#include "uefi/protocol/BlockIo.h"

MappingEntry* gCurrentMapping;

namespace {

constinit List<MappingEntry> mMappings;
UINTN mFileSystemCount;
UINTN mBlockDeviceCount;

EFI_STATUS AddToSearchPath(TextView MapName) {
  Text SearchPath(BoundedView(QueryShellVariable(u"path")));
  if (!SearchPath.empty())
    SearchPath.Append(u';');
  TRY(SearchPath.AppendFormat(u"%s\\efi\\tools\\;%s\\efi\\boot\\;%s\\", MapName, MapName, MapName));
  return gShell->SetEnv(u"path", SearchPath.CStr(), TRUE);
}

EFI_STATUS AddDefaultName(MappingKind Kind, DevicePathView Path) {
  const Text Name = TRY(NextDefaultMapName(Kind));
  return AddMappingEntry(Name, Path, Kind == MAPPING_FILE_SYSTEM);
}

EFI_STATUS MapFileSystems() {
  const auto Paths = TRY(SortedDevicePaths(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid));
  const ConsistentMapTable Table = TRY(BuildConsistentMapTable());
  for (const DevicePathView Path : Paths) {
    TRY(AddDefaultName(MAPPING_FILE_SYSTEM, Path));
    if (const auto Name = MakeConsistentMapName(Path, Table))
      TRY(AddMappingEntry(*Name, Path, false));
  }
  return EFI_SUCCESS;
}

// "cwd" outlasts a rebuild, and a nested shell inherits it: either way its mapping becomes the current one.
EFI_STATUS AdoptCurrentDirectory(bool HadCurrentMapping) {
  const TextView Directory = BoundedView(QueryShellVariable(u"cwd"));
  const Text MapName = TRY(Text(MapNameOf(Directory)));
  if (MapName.empty())
    return HadCurrentMapping && !Directory.empty() ? EFI_UNSUPPORTED : EFI_SUCCESS;
  gCurrentMapping = LookupMapping(MapName.CStr());
  if (gCurrentMapping != nullptr)
    TRY(gCurrentMapping->CurrentDirectoryPath.Assign(Directory.substr(MapName.size())));
  return EFI_SUCCESS;
}

}  // namespace

const List<MappingEntry>& Mappings() { return mMappings; }

EFI_STATUS AddMappingEntry(TextView Name, DevicePathView Path, bool UpdatePath) {
  auto Entry = TRY(Make<MappingEntry>());
  Entry->MapName = TRY(Text(Name));
  Entry->Path = TRY(PlatDevicePathDuplicate(Path));
  mMappings.Append(std::move(Entry));
  // A variable store without room for a longer "path" must not cost the device its name.
  if (UpdatePath)
    AddToSearchPath(Name);
  return EFI_SUCCESS;
}

void RemoveMappingEntry(MappingEntry& Entry) {
  if (&Entry == gCurrentMapping)
    gCurrentMapping = nullptr;
  mMappings.Remove(Entry);
}

void FreeMappings() {
  gCurrentMapping = nullptr;
  mMappings.Clear();
  mFileSystemCount = mBlockDeviceCount = 0;
}

MappingEntry* LookupMapping(const CHAR16* MapName) {
  return mMappings.Find([MapName](const MappingEntry& Entry) { return SameName(Entry.MapName.CStr(), MapName); });
}

Text NextDefaultMapName(MappingKind Kind) {
  return Kind == MAPPING_FILE_SYSTEM ? Format(u"FS%d:", mFileSystemCount++) : Format(u"BLK%d:", mBlockDeviceCount++);
}

Result<Vector<const EFI_DEVICE_PATH_PROTOCOL*>> SortedDevicePaths(const EFI_GUID& Protocol) {
  Vector<const EFI_DEVICE_PATH_PROTOCOL*> Paths;
  auto Handles = LocateHandles(Protocol);
  if (StatusOf(Handles) == EFI_NOT_FOUND)
    return Paths;
  for (const EFI_HANDLE Handle : TRY(std::move(Handles)))
    if (const DevicePathView Path = PlatDevicePathFromHandle(Handle))
      TRY(Paths.Append(Path.Raw()));
  SortDevicePathArray(Paths);
  return Paths;
}

EFI_STATUS RebuildMappings() {
  const bool HadCurrentMapping = gCurrentMapping != nullptr;
  FreeMappings();
  gShell->SetEnv(u"path", u"", TRUE);
  TRY(MapFileSystems());
  for (const DevicePathView Path : TRY(SortedDevicePaths(EFI_BLOCK_IO_PROTOCOL::Guid)))
    TRY(AddDefaultName(MAPPING_BLOCK_IO, Path));
  TRY(AdoptCurrentDirectory(HadCurrentMapping));
  return mMappings.empty() ? EFI_NOT_FOUND : EFI_SUCCESS;
}

// A read makes the driver notice a change of medium. It is of a whole block, since a read of nothing hangs a virtio
// disk.
EFI_STATUS RefreshMedia(EFI_BLOCK_IO_PROTOCOL& Device) {
  const UINTN Size = Device.Media->BlockSize;
  const UINTN Alignment = std::max<UINTN>(Device.Media->IoAlign, 1);
  Buffer Room = TRY(Buffer::OfSize(Size + Alignment));
  const UINTN Padding = -reinterpret_cast<UINTN>(Room.data()) % Alignment;
  return Device.ReadBlocks(&Device, Device.Media->MediaId, 0, Size, Room.data() + Padding);
}
