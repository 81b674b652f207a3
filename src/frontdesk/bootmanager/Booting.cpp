// From a boot option to its running image, and back.
#include "frontdesk/bootmanager/Booting.h"

#include "frontdesk/bootmanager/AutoOptions.h"
#include "frontdesk/bootmanager/BootFile.h"
#include "frontdesk/bootmanager/Connect.h"
#include "frontdesk/bootmanager/DriverHealth.h"
#include "frontdesk/bootmanager/MemoryTypes.h"
#include "frontdesk/bootmanager/Performance.h"
#include "frontdesk/bootmanager/RamDisk.h"
#include "frontdesk/bootmanager/Reporting.h"
#include "frontdesk/bootmanager/ShortForms.h"
#include "lib/base/Event.h"
#include "lib/base/Protocol.h"
#include "lib/loadoption/Order.h"
#include "uefi/protocol/BootLogo.h"
#include "uefi/protocol/FirmwareVolume2.h"
#include "uefi/protocol/LoadedImage.h"

namespace {

constexpr UINTN kWatchdogSeconds = 300;
constexpr CHAR8 kAttemptSpan[] = "BdsAttempt";
constexpr CHAR16 kBootCurrent[] = u"BootCurrent";
constexpr EFI_STATUS_CODE_TYPE kMinorError = EFI_ERROR_CODE | EFI_ERROR_MINOR;

// The started image may look up "BootCurrent", so some Boot#### must hold the option.
Result<UINT16> NumberForBoot(LoadOptionRecord& Option) {
  if (Option.OptionNumber < kUnnumbered) {
    const auto Stored = ReadLoadOption(LoadOptionTypeBoot, Option.OptionNumber);
    if (Stored && LocateEqualLoadOption(Option, {&*Stored, 1}))
      return Option.OptionNumber;
  }
  if (const auto Listed = CollectLoadOptions())
    if (const auto Index = LocateEqualLoadOption(Option, *Listed))
      return (*Listed)[*Index].OptionNumber;

  // The number of an equal option left outside the order before is taken again; any other option is spared.
  const UINT16 Number = TRY(PickFreeOptionNumber(LoadOptionTypeBoot, &Option));
  const ScopedValue Temporary(Option.OptionNumber, Number);
  TRY(WriteLoadOptionVariable(Option));
  return Number;
}

void SignalReadyToBoot() {
  if (gST->Hdr.Revision < EFI_2_00_SYSTEM_TABLE_REVISION) {
    PlatDebugPrint(DEBUG_ERROR, "EFI1.1 can't support ReadyToBootEvent!\n");
    return;
  }
  constexpr EFI_EVENT_NOTIFY kIgnore = [](EFI_EVENT, void*) {};
  if (const auto Ready =
          Event::Create(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, kIgnore, nullptr, &EFI_EVENT_GROUP_READY_TO_BOOT))
    Ready->Signal();
}

// Going to the menu is not leaving the firmware, so the platform is not told that it is.
void AnnounceBoot(DevicePathView FilePath) {
  if (IsBootManagerMenu(FilePath)) {
    PlatDebugPrint(kBootTrace, "[Bds] Booting Boot Manager Menu.\n");
    PlatDebugPrint(kBootTrace, "[Bds]Stop Hotkey Service!\n");
    return;
  }
  SignalReadyToBoot();
  EmitStatusCode(EFI_PROGRESS_CODE, kCodeReadyToBoot);
  RepairUnhealthyControllers();
}

void DiscardRamDiskOn(DevicePathView Path) {
  if (const auto Disk = FindRamDiskPrefix(Path))
    DiscardRamDisk(*Disk);
}

struct BootImage {
  DevicePath FullPath;
  Buffer Content;
};

// The first bootable image that the path expands to; with none, both members are empty.
BootImage FindBootImage(DevicePathView FilePath) {
  BootImage Found;
  ConnectAlongDevicePath(FilePath);
  ExpandToNextFullPath(FilePath, [&](DevicePathView Candidate) {
    auto FullPath = PlatDevicePathDuplicate(Candidate);
    auto Content = ReadBootFile(Candidate);
    if (!FullPath || !Content)
      return false;
    if (!IsBootableImage(*Content)) {
      DiscardRamDiskOn(FilePath);
      return false;
    }
    Found = {std::move(*FullPath), std::move(*Content)};
    return true;
  });

  PlatDebugPrint(kBootTrace, "[Bds] Expand ");
  TraceDevicePathText(FilePath);
  PlatDebugPrint(kBootTrace, " -> ");
  TraceDevicePathText(Found.FullPath);
  PlatDebugPrint(kBootTrace, "\n");
  return Found;
}

// The content is given up, so that the image has that memory to use.
Result<EFI_HANDLE> Load(DevicePathView FullPath, Buffer Content) {
  if (Content.empty())
    return Failure(EFI_NOT_FOUND);
  EmitStatusCode(EFI_PROGRESS_CODE, kCodeLoadingImage);
  EFI_HANDLE Image = nullptr;
  const EFI_STATUS Status = gBS->LoadImage(TRUE, gImageHandle, FullPath.Raw(), Content.data(), Content.size(), &Image);
  if (Status == EFI_SECURITY_VIOLATION)  // Loaded, but never to be started.
    gBS->UnloadImage(Image);
  TRY(Status);
  return Image;
}

EFI_STATUS Start(EFI_HANDLE Image, LoadOptionRecord& Option) {
  auto* const Loaded = TRY(HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(Image));
  if (!IsAutoCreated(Option)) {
    Loaded->LoadOptions = Option.OptionalData.data();
    Loaded->LoadOptionsSize = Option.OptionalData.size();
  }
  Loaded->ParentHandle = nullptr;  // The sign of an image that the boot manager started.

  gBS->SetWatchdogTimer(kWatchdogSeconds, 0, 0, nullptr);
  CollectBootPerfRecords();
  EmitStatusCode(EFI_PROGRESS_CODE, kCodeStartingImage);
  UINTN ExitDataSize = 0;
  CHAR16* ExitData = nullptr;
  const EFI_STATUS Status = gBS->StartImage(Image, &ExitDataSize, &ExitData);
  Option.ReturnData = Buffer::Adopt(reinterpret_cast<UINT8*>(ExitData), ExitData != nullptr ? ExitDataSize : 0);
  PlatDebugPrint(kBootTrace, "Image Return Status = %r\n", Status);
  if (EFI_ERROR(Status))
    EmitStatusCode(kMinorError, kCodeBootFailed);
  return Status;
}

EFI_STATUS LoadAndStart(LoadOptionRecord& Option, UINT16 Number) {
  BootImage Found = FindBootImage(Option.FilePath);
  const auto Image = Load(Found.FullPath, std::move(Found.Content));
  if (!Image) {
    EmitStatusCode(kMinorError, kCodeBootLoadError);
    DiscardRamDiskOn(Found.FullPath);
    return Image.error();
  }

  const EFI_STATUS Status = Start(*Image, Option);
  FinishPerfSpan(gImageHandle, kAttemptSpan, nullptr, Number);
  DiscardRamDiskOn(Found.FullPath);
  gBS->SetWatchdogTimer(0, 0, 0, nullptr);
  ClearBootLogo();
  EraseGlobalVariable(kBootCurrent);
  return Status;
}

EFI_STATUS Attempt(LoadOptionRecord& Option) {
  if (!Option.FilePath || Option.LoadKind != LoadOptionTypeBoot)
    return EFI_INVALID_PARAMETER;
  const auto Number = NumberForBoot(Option);
  if (!Number) {
    PlatDebugPrint(DEBUG_ERROR, "[Bds] Failed to create Boot#### for a temporary boot - %r!\n", Number.error());
    return Number.error();
  }
  WriteVariableOrReport(kBootCurrent, EFI_GLOBAL_VARIABLE, kVariableBsRt, BytesOf(*Number));
  AnnounceBoot(Option.FilePath);
  BeginPerfSpan(gImageHandle, kAttemptSpan, nullptr, 0, *Number);
  AdjustMemoryTypeStatistics();

  if (Option.Description.empty())
    PlatDebugPrint(kBootTrace, "[Bds]Booting from unknown device path\n");
  else
    PlatDebugPrint(kBootTrace, "[Bds]Booting %s\n", Option.Description);
  if (Option.FilePath.First().Type() != BBS_DEVICE_PATH)
    return LoadAndStart(Option, *Number);
  FinishPerfSpan(gImageHandle, kAttemptSpan, nullptr, *Number);
  return EFI_UNSUPPORTED;
}

}  // namespace

void BootFromLoadOption(LoadOptionRecord& Option) { Option.BootStatus = Attempt(Option); }

bool IsBootManagerMenu(DevicePathView Path) {
  const auto Volume = LocateDevicePath(EFI_FIRMWARE_VOLUME2_PROTOCOL::Guid, Path);
  const auto* File = Volume ? Volume->Rest.First().As<MEDIA_FW_VOL_FILEPATH_DEVICE_PATH>() : nullptr;
  return File != nullptr && File->FvFileName == kFrontdeskFileGuid;
}

void ClearBootLogo() {
  if (const auto Logo = LocateProtocol<EFI_BOOT_LOGO_PROTOCOL>())
    (*Logo)->SetBootLogo(*Logo, nullptr, 0, 0, 0, 0);
}
