// Listing the bootable devices, and bringing the automatic options in line with the list.
#include "frontdesk/bootmanager/AutoOptions.h"

#include "frontdesk/bootmanager/Booting.h"
#include "frontdesk/bootmanager/Descriptions.h"
#include "frontdesk/bootmanager/Devices.h"
#include "lib/loadoption/Order.h"
#include "uefi/protocol/LoadFile.h"
#include "uefi/protocol/SimpleFileSystem.h"

namespace {

using OptionList = Vector<LoadOptionRecord>;

template <Medium Kind>
bool IsWholeDevice(EFI_HANDLE Device) {
  const auto Blocks = HandleProtocol<EFI_BLOCK_IO_PROTOCOL>(Device);
  return Blocks && !(*Blocks)->Media->LogicalPartition && MediumOf(Device) == Kind;
}

// In the order in which their options are appended.
constexpr struct {
  EFI_GUID Protocol;
  bool (*IsListed)(EFI_HANDLE);
} kBootableDevices[] = {
    {EFI_BLOCK_IO_PROTOCOL::Guid, IsWholeDevice<Medium::Removable>},
    {EFI_BLOCK_IO_PROTOCOL::Guid, IsWholeDevice<Medium::Fixed>},
    {EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid, [](EFI_HANDLE Device) { return MediumOf(Device) == Medium::NotBlock; }},
    {EFI_LOAD_FILE_PROTOCOL::Guid,
     [](EFI_HANDLE Device) { return !IsBootManagerMenu(PlatDevicePathFromHandle(Device)); }},
};

// The second device of a name becomes "NAME 2", and so on. Going backwards, the earlier names are still the plain ones.
EFI_STATUS MakeDescriptionsUnique(OptionList& Options) {
  for (UINTN Index = Options.size(); Index-- > 0;) {
    Text& Description = Options[Index].Description;
    const UINTN Earlier =
        std::ranges::count(std::span(Options).first(Index), Description, &LoadOptionRecord::Description);
    if (Earlier != 0)
      TRY(Description.AppendFormat(u" %d", Earlier + 1));
  }
  return EFI_SUCCESS;
}

Result<OptionList> EnumerateBootDevices() {
  OptionList Options;
  for (const auto& [Protocol, IsListed] : kBootableDevices) {
    const Vector<EFI_HANDLE> Devices = TRY(HandlesWith(Protocol));
    for (const EFI_HANDLE Device : Devices) {
      const DevicePathView Path = PlatDevicePathFromHandle(Device);
      if (!Path || !IsListed(Device))
        continue;
      const Text Description = TRY(DescribeBootDevice(Device));
      LoadOptionRecord Option = TRY(FillLoadOptionRecord(kUnnumbered, LoadOptionTypeBoot, LOAD_OPTION_ACTIVE,
                                                         Description, Path, BytesOf(AUTO_OPTION_DATA_GUID)));
      TRY(Options.Append(std::move(Option)));
    }
  }
  TRY(MakeDescriptionsUnique(Options));
  return Options;
}

}  // namespace

EFI_STATUS RefreshAutoBootOptions() {
  OptionList Present = TRY(EnumerateBootDevices());
  const OptionList Stored = TRY(CollectLoadOptions());

  // One option that cannot be written is no reason to leave the others as they are.
  EFI_STATUS Outcome = EFI_SUCCESS;
  const auto Note = [&](EFI_STATUS Status) { Outcome = EFI_ERROR(Outcome) ? Outcome : Status; };
  for (const LoadOptionRecord& Option : Stored)
    if (IsAutoCreated(Option) && !Option.IsLegacy() && !LocateEqualLoadOption(Option, Present))
      Note(RemoveLoadOption(Option.OptionNumber, LoadOptionTypeBoot));
  for (LoadOptionRecord& Option : Present)
    if (!LocateEqualLoadOption(Option, Stored))
      Note(StoreNewLoadOption(Option));
  return Outcome;
}
