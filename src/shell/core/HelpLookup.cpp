// The places where a manual page may be, in the order in which they are tried.
#include "shell/core/HelpLookup.h"

#include "lib/base/Protocol.h"
#include "lib/hii/Hii.h"
#include "shell/core/FileOpening.h"
#include "shell/core/ManualPage.h"
#include "shell/core/Paths.h"
#include "shell/core/ShellState.h"
#include "shell/library/FileSearch.h"
#include "shell/library/Registry.h"
#include "uefi/protocol/HiiPackageList.h"

namespace {

constexpr TextView kManExtension = u".man";
constexpr UINTN kLongestFileLine = 511;

// The HII database files each package list under a handle with a device path.
constexpr VendorDevicePath kManDriverPath{.Vendor = {.Guid = "F62CCD0C-2449-453C-8ACB-8CC57CF02A97"_guid}};

Result<Text> PageOfCommand(const CHAR16* Command) {
  if (const BuiltinCommandEntry* const Entry = LookupBuiltinCommand(Command); Entry && Entry->HelpStringId != 0)
    if (auto Page = LookupHiiString(Entry->Set->HiiHandle, Entry->HelpStringId))
      return Page;
  EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL* const Dynamic = LookupDynamicCommand(Command);
  if (Dynamic == nullptr || Dynamic->GetHelp == nullptr)
    return Failure(EFI_NOT_FOUND);
  return Checked(Text::Adopt(Dynamic->GetHelp(Dynamic, "en")));
}

// Along the search path, and then on the device that the shell came from.
Result<ShellFile> OpenManFile(const Text& Name) {
  if (const auto Found = LocateFileViaPath(Name.CStr()))
    if (auto Opened = OpenFileByPath(Found->CStr()))
      return Opened;
  const DevicePath Path = TRY(AppendFileName(ShellInfoObject.ShellImageDevicePath, Name));
  SHELL_FILE_HANDLE Handle = nullptr;
  TRY(OpenByDevicePathNodes(Path.Raw(), &Handle, kOpenToRead, 0));
  return ShellFile(Handle);
}

Result<Text> HelpFromManFile(TextView BaseName, TextView Command, const CHAR16* Sections) {
  const Text Name = TRY(Format(u"%s%s", BaseName, kManExtension));
  const ShellFile ManFile = TRY(OpenManFile(Name));
  bool Ascii = false;
  Text Line;
  const auto NextLine = [&]() -> Result<TextView> {
    Line = TRY(ReadWholeLine(ManFile.Get(), Ascii));
    return TextView(Line.CStr()).substr(0, kLongestFileLine);
  };
  return ReadManualLines(NextLine, Command, Sections);
}

Result<Text> HelpFromPackageList(const EFI_HII_PACKAGE_LIST_HEADER* PackageList, TextView Command,
                                 const CHAR16* Sections) {
  const auto Driver = TRY(InstalledProtocol::Install<EFI_DEVICE_PATH_PROTOCOL>(nullptr, kManDriverPath.Raw()));
  EFI_HII_HANDLE HiiHandle = nullptr;
  TRY(gHiiDatabase->NewPackageList(gHiiDatabase, PackageList, Driver.Handle(), &HiiHandle));
  const PublishedPackageList Strings(HiiHandle);
  for (EFI_STRING_ID Id = 1; Id < MAX_UINT16; ++Id) {
    const auto Page = LookupHiiString(Strings, Id);
    if (!Page)
      break;
    if (auto Help = ReadManualText(*Page, Command, Sections))
      return Help;
  }
  return Failure(EFI_NOT_FOUND);
}

// The image is loaded for its strings and never started.
Result<Text> HelpFromImage(TextView BaseName, TextView Command, const CHAR16* Sections) {
  const Text Name = TRY(Format(u"%s.efi", BaseName));
  const Text Found = TRY(LocateFileViaPath(Name.CStr()));
  const DevicePath Path = TRY(DevicePathOfFile(Found));
  EFI_HANDLE Image = nullptr;
  // An image that fails a security check is loaded all the same.
  const Finally Unload([&] {
    if (Image != nullptr)
      gBS->UnloadImage(Image);
  });
  TRY(gBS->LoadImage(FALSE, gImageHandle, Path.Raw(), nullptr, 0, &Image));
  return HelpFromPackageList(
      TRY(HandleProtocol<EFI_HII_PACKAGE_LIST_HEADER>(Image, EFI_HII_PACKAGE_LIST_PROTOCOL_GUID)), Command, Sections);
}

Result<Text> FindHelp(TextView ManFileName, const CHAR16* Command, const CHAR16* Sections) {
  if (const auto Page = PageOfCommand(Command))
    return ReadManualText(*Page, Command, Sections);
  if (ManFileName.ends_with(kManExtension))
    ManFileName.remove_suffix(kManExtension.size());
  if (auto Help = HelpFromManFile(ManFileName, Command, Sections))
    return Help;
  return HelpFromImage(ManFileName, Command, Sections);
}

}  // namespace

EFI_STATUS ExtractManualPage(const CHAR16* ManFileName, const CHAR16* Command, const CHAR16* Sections,
                             CHAR16** HelpText) {
  if (ManFileName == nullptr || Command == nullptr || HelpText == nullptr)
    return EFI_INVALID_PARAMETER;
  *HelpText = nullptr;
  *HelpText = TRY(FindHelp(ManFileName, Command, Sections)).Release();
  return EFI_SUCCESS;
}
