// Reading and rewriting the cache of partition paths.
#include "frontdesk/bootmanager/PartitionCache.h"

#include "frontdesk/bootmanager/PathInstances.h"
#include "lib/base/Variable.h"

namespace {

constexpr CHAR16 kVariable[] = u"HDDP";
constexpr EFI_GUID kVendor = "FAB7E9E1-39DD-4F2B-8408-E20E906CB6DE"_guid;
constexpr UINTN kMostPartitions = 12;

}  // namespace

Result<Vector<DevicePath>> ReadPartitionCache() {
  const auto Stored = ReadPathVariable(kVariable, kVendor);
  if (Stored)
    return SplitInstances(*Stored);
  if (Stored.error() == EFI_INVALID_PARAMETER)
    DeleteVariable(kVariable, kVendor);
  return Vector<DevicePath>();
}

EFI_STATUS RememberPartitionPath(std::span<const DevicePath> Cache, DevicePathView Partition) {
  const bool IsKnown = std::ranges::any_of(Cache, [&](DevicePathView Cached) { return Cached == Partition; });
  DevicePath Updated = TRY(PlatDevicePathDuplicate(Partition));
  UINTN Count = 1;
  for (const DevicePath& Cached : Cache) {
    const bool IsReplaced = IsKnown && (Cached.StartsWith(Partition) || Partition.StartsWith(Cached));
    if (!IsReplaced && Count++ < kMostPartitions)
      Updated = TRY(PlatDevicePathAppendInstance(Updated, Cached));
  }
  return WriteVariable(kVariable, kVendor, kVariableNvBs, Updated.Bytes());
}

bool SameHardDriveNode(DevicePathView Path, const HARDDRIVE_DEVICE_PATH& Wanted) {
  const auto* Found = Path.Find<HARDDRIVE_DEVICE_PATH>();
  return Found != nullptr && Found->PartitionNumber == Wanted.PartitionNumber && Found->MBRType == Wanted.MBRType &&
         Found->SignatureType == Wanted.SignatureType && SameBytes(Found->Signature, Wanted.Signature);
}
