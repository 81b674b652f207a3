// These protocols have no statuses: every failure is a nullptr.
#include "platform/services/core/DevicePathProtocols.h"

#include "lib/base/DevicePathText.h"
#include "lib/base/Strings.h"

namespace {

using RawPath = EFI_DEVICE_PATH_PROTOCOL;

RawPath* HandOver(Result<DevicePath> Path) { return Path ? Path->Release() : nullptr; }

bool IsPath(const RawPath* Path) { return static_cast<bool>(DevicePathView(Path)); }
bool IsPathOrNothing(const RawPath* Path) { return Path == nullptr || IsPath(Path); }
bool IsNode(const RawPath* Node) { return Node != nullptr && Node->Length >= sizeof *Node; }
DevicePathNode NodeAt(const RawPath* Node) { return DevicePathNode(ConstByteSpan(&Node->Type, Node->Length)); }

UINTN Size(const RawPath* Path) { return DevicePathView(Path).Bytes().size(); }

RawPath* Duplicate(const RawPath* Path) { return IsPath(Path) ? HandOver(PlatDevicePathDuplicate(Path)) : nullptr; }

RawPath* Append(const RawPath* First, const RawPath* Second) {
  return IsPathOrNothing(First) && IsPathOrNothing(Second) ? HandOver(PlatDevicePathAppend(First, Second)) : nullptr;
}

RawPath* AppendNode(const RawPath* Path, const RawPath* Node) {
  if (Node == nullptr)
    return Append(Path, nullptr);
  return IsPathOrNothing(Path) && IsNode(Node) ? HandOver(PlatDevicePathAppendNode(Path, NodeAt(Node))) : nullptr;
}

RawPath* AppendInstance(const RawPath* Path, const RawPath* Instance) {
  return IsPathOrNothing(Path) && IsPath(Instance) ? HandOver(PlatDevicePathAppendInstance(Path, Instance)) : nullptr;
}

RawPath* NextInstance(const RawPath** Path, UINTN* InstanceSize) {
  DevicePathView Rest = Path != nullptr ? *Path : nullptr;
  RawPath* const Instance = Rest ? HandOver(PlatDevicePathNextInstance(Rest)) : nullptr;
  if (Instance != nullptr)
    *Path = Rest.Raw();
  if (InstanceSize != nullptr)
    *InstanceSize = Size(Instance);
  return Instance;
}

BOOLEAN IsMultiInstance(const RawPath* Path) { return DevicePathView(Path).IsMultiInstance(); }

RawPath* CreateNode(UINT8 Type, UINT8 SubType, UINT16 Length) {
  auto* const Node = static_cast<RawPath*>(Length >= sizeof(RawPath) ? PlatPoolAllocZero(Length) : nullptr);
  if (Node != nullptr)
    *Node = {Type, SubType, Length};
  return Node;
}

CHAR16* NodeToText(const RawPath* Node, BOOLEAN DisplayOnly, BOOLEAN AllowShortcuts) {
  if (!IsNode(Node))
    return nullptr;
  return PlatDevicePathNodeToText(NodeAt(Node), {DisplayOnly != FALSE, AllowShortcuts != FALSE}).Release();
}

CHAR16* PathToText(const RawPath* Path, BOOLEAN DisplayOnly, BOOLEAN AllowShortcuts) {
  if (!IsPath(Path))
    return nullptr;
  return PlatDevicePathToText(Path, {DisplayOnly != FALSE, AllowShortcuts != FALSE}).Release();
}

RawPath* NodeFromText(const CHAR16* Node) { return HandOver(PlatDevicePathNodeFromText(BoundedView(Node))); }
RawPath* PathFromText(const CHAR16* Path) { return HandOver(PlatDevicePathFromText(BoundedView(Path))); }

}  // namespace

const EFI_DEVICE_PATH_UTILITIES_PROTOCOL kDevicePathUtilities{
    Size, Duplicate, Append, AppendNode, AppendInstance, NextInstance, IsMultiInstance, CreateNode};
const EFI_DEVICE_PATH_TO_TEXT_PROTOCOL kDevicePathToText{NodeToText, PathToText};
const EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL kDevicePathFromText{NodeFromText, PathFromText};
