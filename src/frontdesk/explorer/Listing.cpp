// Reading volumes and directories for the file explorer.
#include "frontdesk/explorer/Listing.h"

#include "frontdesk/common/PageStrings.h"
#include "lib/base/File.h"
#include "lib/base/Path.h"
#include "lib/base/Protocol.h"
#include "lib/base/Strings.h"

namespace {

constexpr TextView kRoot = u"\\";
constexpr TextView kFileType = u".efi";
constexpr UINTN kLongestVolumeCaption = 239;

Result<Text> JoinExplorerPath(TextView Directory, TextView Name) {
  Text Path = TRY(Format(u"%s\\%s", Directory, Name));
  PlatPathCleanUp(Path);
  if (Path != kRoot && Path.View().ends_with(u'\\'))
    Path.Truncate(Path.size() - 1);
  return Path;
}

// A name without an extension passes too, and so does one whose extension is a beginning of the file type.
bool PassesFilter(TextView Name) {
  const UINTN Dot = Name.rfind(u'.');
  return Dot == TextView::npos || Dot == 0 ||
         EqualIgnoringCase(Name.substr(Dot), kFileType.substr(0, Name.size() - Dot));
}

Text VolumeLabel(const File& Root) {
  const auto Label = QuerySized([&](UINTN* Size, UINT8* Info) {
    return Root->GetInfo(Root.Get(), &EFI_FILE_SYSTEM_VOLUME_LABEL_ID, Size, Info);
  });
  if (!Label)
    return Text(u"NO FILE SYSTEM INFO");
  Text Name = TextFromBytes(*Label);
  if (Name.empty())
    Name.Assign(u"NO VOLUME LABEL");
  return Name;
}

}  // namespace

Result<ExplorerMenu> ListVolumes() {
  ExplorerMenu Menu;
  auto Found = LocateHandles(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid);
  if (StatusOf(Found) == EFI_NOT_FOUND)
    return Menu;
  for (const auto Volumes = TRY(std::move(Found)); const EFI_HANDLE Volume : Volumes) {
    const auto Root = File::OpenVolume(Volume);
    if (!Root)
      continue;
    const Text Label = TRY(VolumeLabel(*Root));
    const Text Place = TRY(DevicePathToDisplayText(PlatDevicePathFromHandle(Volume)));
    Text Caption = TRY(Format(u"%s, [%s]", Label, Place));
    Caption.Truncate(std::min(Caption.size(), kLongestVolumeCaption));
    Text Path = TRY(Text(kRoot));
    TRY(Menu.Append({Volume, std::move(Path), std::move(Caption), true}));
  }
  return Menu;
}

Result<ExplorerMenu> ListDirectory(const ExplorerEntry& Directory, UINTN Most) {
  const File Root = TRY(File::OpenVolume(Directory.Volume));
  const File Opened = TRY(File::Open(Root.Get(), Directory.Path.CStr(), kOpenToRead));
  ExplorerMenu Menu;
  for (const bool Directories : {true, false}) {
    TRY(Opened->SetPosition(Opened.Get(), 0));
    while (Menu.size() < Most) {
      // What can be read of a damaged directory may be just what the user needs.
      const auto Info = PlatFileFindNext(Opened.Get());
      if (StatusOf(Info) == EFI_OUT_OF_RESOURCES)
        return Failure(EFI_OUT_OF_RESOURCES);
      if (!Info || !*Info)
        break;
      const TextView Name = (*Info)->FileName;
      const bool IsDirectory = ((*Info)->Attribute & EFI_FILE_DIRECTORY) != 0;
      if (IsDirectory != Directories || (!IsDirectory && !PassesFilter(Name)))
        continue;
      Text Path = TRY(JoinExplorerPath(Directory.Path, Name));
      Text Caption = TRY(Format(IsDirectory ? u"<%s>" : u"%s", Name));
      TRY(Menu.Append({Directory.Volume, std::move(Path), std::move(Caption), IsDirectory}));
    }
  }
  return Menu;
}

EFI_STATUS CreateExplorerItem(const ExplorerEntry& Directory, TextView Name, UINT64 Attributes) {
  const File Root = TRY(File::OpenVolume(Directory.Volume));
  const Text Path = TRY(JoinExplorerPath(Directory.Path, Name));
  return TRY(File::Open(Root.Get(), Path.CStr(), kOpenOrCreate, Attributes)).Close();
}
