// Taking multi-instance device paths apart.
#include "frontdesk/bootmanager/PathInstances.h"

#include "lib/base/Variable.h"

namespace {

// Removes the first instance from Rest, and gives its nodes.
ConstByteSpan TakeInstance(DevicePathView& Rest) {
  const DevicePathView Whole = std::exchange(Rest, {});
  for (const DevicePathNode Node : Whole) {
    if (Node.EndsInstance()) {
      Rest = Whole.After(Node);
      return Whole.BytesBefore(Node);
    }
  }
  return Whole.NodeBytes();
}

}  // namespace

Result<DevicePath> ReadPathVariable(const CHAR16* Name, const EFI_GUID& Vendor) {
  const Buffer Value = TRY(PlatVariableReadAlloc(Name, Vendor));
  return PlatDevicePathDuplicate(TRY(DevicePathView::FromBytes(Value)));
}

Result<Vector<DevicePath>> SplitInstances(DevicePathView Multiple) {
  Vector<DevicePath> Instances;
  while (!Multiple.empty()) {
    DevicePath Instance = TRY(PlatDevicePathNextInstance(Multiple));
    if (!Instance.empty())
      TRY(Instances.Append(std::move(Instance)));
  }
  return Instances;
}

bool PathInstanceMatches(DevicePathView Multiple, DevicePathView Single) {
  while (!Multiple.empty())
    if (SameBytes(TakeInstance(Multiple), Single.NodeBytes()))
      return true;
  return false;
}

Result<DevicePath> StripMatchingInstances(DevicePathView Multiple, DevicePathView Single) {
  constexpr EFI_DEVICE_PATH_PROTOCOL kSeparator{END_DEVICE_PATH_TYPE, END_INSTANCE_DEVICE_PATH_SUBTYPE,
                                                sizeof(END_DEVICE_PATH)};
  const ConstByteSpan Unwanted = Single.NodeBytes();
  Buffer Kept;
  while (!Multiple.empty()) {
    const ConstByteSpan Instance = TakeInstance(Multiple);
    if (PlatMemCompare(Instance.data(), Unwanted.data(), std::min(Instance.size(), Unwanted.size())) == 0)
      continue;
    if (!Kept.empty())
      TRY(Kept.AppendAll(BytesOf(kSeparator)));
    TRY(Kept.AppendAll(Instance));
  }
  return DevicePath::Join({Kept});
}
