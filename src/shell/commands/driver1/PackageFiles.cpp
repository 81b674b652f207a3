// A package list belongs to the device whose path it holds; that is how a file's lists find their places again.
#include "shell/commands/driver1/PackageFiles.h"

#include "lib/base/DevicePathText.h"
#include "lib/hii/Hii.h"
#include "lib/hii/Packages.h"
#include "shell/commands/driver1/Drvcfg.h"
#include "shell/library/Collation.h"
#include "shell/library/Files.h"
#include "shell/library/Handles.h"
#include "uefi/protocol/HiiConfigAccess.h"

namespace {

struct DeviceList {
  HiiPackageList List;
  DevicePathView Path;
};

// One entry for each device path package. It fails unless every list, package, form and path is whole.
Result<Vector<DeviceList>> DeviceListsOf(ConstByteSpan Lists) {
  Vector<DeviceList> Found;
  for (const HiiPackageList List : TRY(PackageListsOf(Lists))) {
    for (const HiiPackage Package : TRY(PackagesOf(List.Bytes))) {
      if (Package.Type() == EFI_HII_PACKAGE_FORMS)
        TRY(OpcodesOf(Package.Data()));
      if (Package.Type() == EFI_HII_PACKAGE_DEVICE_PATH)
        TRY(Found.Append({List, TRY(DevicePathView::FromBytes(Package.Data()))}));
    }
  }
  return Found;
}

Result<bool> HoldsPath(EFI_HII_HANDLE HiiHandle, DevicePathView Path) {
  const Buffer Exported = TRY(ExportPackageList(HiiHandle));
  return std::ranges::any_of(TRY(DeviceListsOf(Exported)), [&](const DeviceList& Device) {
    return CompareDevicePathsAsText(Device.Path.Raw(), Path.Raw()) == 0;
  });
}

Result<EFI_HII_HANDLE> LookupHiiHandleByPath(DevicePathView Path) {
  const auto ListOwners = [](UINTN* Size, EFI_HII_HANDLE* Handles) {
    return gHiiDatabase->ListPackageLists(gHiiDatabase, EFI_HII_PACKAGE_DEVICE_PATH, nullptr, Size, Handles);
  };
  for (const EFI_HII_HANDLE HiiHandle : TRY(QuerySized<EFI_HII_HANDLE>(ListOwners)))
    if (HoldsPath(HiiHandle, Path).value_or(false))
      return HiiHandle;
  return Failure(EFI_NOT_FOUND);
}

// nullptr, which is every list, for no controller. It reports a failure itself.
Result<EFI_HII_HANDLE> GetControllerHiiHandle(const Invocation& Call, EFI_HANDLE Controller) {
  if (!LocateProtocol<EFI_HII_DATABASE_PROTOCOL>())
    return Call.Fail(SHELL_NOT_FOUND, Driver1Text.ProtocolRequired, u"EfiHiiDatabaseProtocol",
                     EFI_HII_DATABASE_PROTOCOL::Guid);
  if (Controller == nullptr)
    return nullptr;
  if (const DevicePathView Path = PlatDevicePathFromHandle(Controller))
    if (const Result<EFI_HII_HANDLE> HiiHandle = LookupHiiHandleByPath(Path))
      return HiiHandle;
  return Call.Fail(SHELL_DEVICE_ERROR, Driver1Text.WrongKindOfHandle, LookupIndexOfHandle(Controller), u"Device");
}

SHELL_STATUS Update(const Invocation& Call, EFI_HII_HANDLE HiiHandle, HiiPackageList List) {
  const EFI_STATUS Status = gHiiDatabase->UpdatePackageList(gHiiDatabase, HiiHandle, List.Get());
  if (EFI_ERROR(Status))
    return Call.Fail(SHELL_DEVICE_ERROR, DrvcfgText.ServiceFailed, u"HiiDatabase->UpdatePackageList", Status);
  return SHELL_SUCCESS;
}

SHELL_STATUS UpdateEachDevice(const Invocation& Call, const Vector<DeviceList>& Devices) {
  for (const auto& [List, Path] : Devices) {
    const Result<EFI_HII_HANDLE> HiiHandle = LookupHiiHandleByPath(Path);
    if (!HiiHandle) {
      Call.Print(DrvcfgText.Skipped, PlatDevicePathToText(Path, kDisplayStyle));
      continue;
    }
    TRY(Update(Call, *HiiHandle, List));
    const Result<LocatedDevice> Device = LocateDevicePath(EFI_HII_CONFIG_ACCESS_PROTOCOL::Guid, Path);
    Call.Print(DrvcfgText.Updated, Device ? LookupIndexOfHandle(Device->Handle) : 0);
  }
  return SHELL_SUCCESS;
}

}  // namespace

SHELL_STATUS ExportPackageFile(const Invocation& Call, EFI_HANDLE Controller, const CHAR16* FileName) {
  const Result<Buffer> Lists = ExportPackageList(TRY(GetControllerHiiHandle(Call, Controller)));
  if (!Lists)
    return Call.Fail(SHELL_DEVICE_ERROR, DrvcfgText.ServiceFailed, u"HiiDatabase->ExportPackageLists", Lists.error());
  Result<ShellFile> File = OpenFileByPath(FileName, kOpenOrCreate);
  if (!File)
    return Call.Fail(SHELL_DEVICE_ERROR, DrvcfgText.CannotOpen, FileName);
  if (EFI_ERROR(WriteOpenFile(File->Get(), *Lists)) || EFI_ERROR(FlushOpenFile(File->Get()))) {
    File->Delete();  // Half a file is of no use, and would stand in the way of the next try.
    return Call.Fail(SHELL_DEVICE_ERROR, DrvcfgText.WriteError, FileName);
  }
  Call.Print(DrvcfgText.Complete);
  return SHELL_SUCCESS;
}

SHELL_STATUS ImportPackageFile(const Invocation& Call, EFI_HANDLE Controller, const CHAR16* FileName) {
  const Result<ShellFile> File = OpenFileByPath(FileName);
  if (!File)
    return Call.Fail(SHELL_DEVICE_ERROR, DrvcfgText.CannotOpen, FileName);
  const Buffer Lists = ReadRestOfFile(File->Get()).value_or(Buffer());
  const Result<Vector<DeviceList>> Devices = DeviceListsOf(Lists);
  if (Lists.empty() || !Devices)
    return Call.Fail(SHELL_DEVICE_ERROR, DrvcfgText.ReadError, FileName);

  if (const EFI_HII_HANDLE HiiHandle = TRY(GetControllerHiiHandle(Call, Controller)))
    TRY(Update(Call, HiiHandle, *Records<HiiPackageList>(Lists).begin()));
  else
    TRY(UpdateEachDevice(Call, *Devices));
  Call.Print(DrvcfgText.Complete);
  return SHELL_SUCCESS;
}
