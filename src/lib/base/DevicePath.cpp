// Checking and joining device paths.
#include "lib/base/DevicePath.h"

#include "lib/base/Protocol.h"

namespace {

constexpr END_DEVICE_PATH kEnd;
constexpr EFI_DEVICE_PATH_PROTOCOL kEndOfInstance{END_DEVICE_PATH_TYPE, END_INSTANCE_DEVICE_PATH_SUBTYPE, sizeof kEnd};

// Where the walk of a path that came without a size gives up.
constexpr UINTN kLargestPath = 1 << 20;

}  // namespace

DevicePathView::DevicePathView(const EFI_DEVICE_PATH_PROTOCOL* Path) {
  if (Path != nullptr)
    *this = FromBytes({reinterpret_cast<const UINT8*>(Path), kLargestPath}).value_or(DevicePathView());
}

Result<DevicePathView> DevicePathView::FromBytes(ConstByteSpan Bytes) {
  for (const DevicePathNode Node : Records<DevicePathNode>(Bytes)) {
    if (!Node.Is<END_DEVICE_PATH>())
      continue;
    if (Node.Bytes().size() != sizeof kEnd)
      break;
    return DevicePathView(Bytes.data(), Node.Bytes().data() - Bytes.data());
  }
  return Failure(EFI_INVALID_PARAMETER);
}

DevicePathNode DevicePathView::First() const { return empty() ? DevicePathNode(kEnd) : *begin(); }

DevicePathNode DevicePathView::Last() const {
  DevicePathNode Latest = kEnd;
  for (const DevicePathNode Node : *this)
    Latest = Node;
  return Latest;
}

bool DevicePathView::StartsWith(DevicePathView Prefix) const {
  return Prefix.mNodesSize <= mNodesSize && SameBytes(NodeBytes().first(Prefix.mNodesSize), Prefix.NodeBytes());
}

bool DevicePathView::IsMultiInstance() const {
  for (const DevicePathNode Node : *this)
    if (Node.EndsInstance())
      return true;
  return false;
}

DevicePath& DevicePath::operator=(DevicePath&& Other) noexcept {
  DevicePathView::operator=(std::exchange<DevicePathView>(Other, {}));
  mBlock = std::move(Other.mBlock);
  return *this;
}

Result<DevicePath> DevicePath::Join(std::initializer_list<ConstByteSpan> Pieces) {
  UINTN Size = 0;
  for (const ConstByteSpan Piece : Pieces)
    Size += Piece.size();
  auto* const Block = static_cast<UINT8*>(PlatPoolAlloc(Size + sizeof kEnd));
  if (Block == nullptr)
    return Failure(EFI_OUT_OF_RESOURCES);

  UINT8* Next = Block;
  for (const ConstByteSpan Piece : Pieces)
    Next = std::ranges::copy(Piece, Next).out;
  PlatMemCopy(Next, &kEnd, sizeof kEnd);
  return DevicePath(Block, {Block, Size});
}

DevicePath DevicePath::Adopt(EFI_DEVICE_PATH_PROTOCOL* Path) { return {Path, Path}; }

EFI_DEVICE_PATH_PROTOCOL* DevicePath::Release() {
  DevicePathView::operator=({});
  return static_cast<EFI_DEVICE_PATH_PROTOCOL*>(mBlock.Release());
}

Result<DevicePath> PlatDevicePathDuplicate(DevicePathView Path) { return DevicePath::Join({Path.NodeBytes()}); }

Result<DevicePath> PlatDevicePathAppend(DevicePathView First, DevicePathView Second) {
  return DevicePath::Join({First.NodeBytes(), Second.NodeBytes()});
}

Result<DevicePath> PlatDevicePathAppendNode(DevicePathView Path, DevicePathNode Node) {
  return DevicePath::Join({Path.NodeBytes(), Node.Is<END_DEVICE_PATH>() ? ConstByteSpan() : Node.Bytes()});
}

Result<DevicePath> PlatDevicePathAppendNode(DevicePathView Path, UINT8 Type, UINT8 SubType, ConstByteSpan Data) {
  const UINTN Length = sizeof(EFI_DEVICE_PATH_PROTOCOL) + Data.size();
  if (Length > MAX_UINT16)
    return Failure(EFI_BAD_BUFFER_SIZE);
  const EFI_DEVICE_PATH_PROTOCOL Header{Type, SubType, static_cast<UINT16>(Length)};
  return DevicePath::Join({Path.NodeBytes(), BytesOf(Header), Data});
}

Result<DevicePath> PlatDevicePathAppendInstance(DevicePathView Path, DevicePathView Instance) {
  if (Path.empty() || Instance.empty())
    return PlatDevicePathAppend(Path, Instance);
  return DevicePath::Join({Path.NodeBytes(), BytesOf(kEndOfInstance), Instance.NodeBytes()});
}

Result<DevicePath> PlatDevicePathNextInstance(DevicePathView& Rest) {
  const DevicePathView Whole = std::exchange(Rest, {});
  for (const DevicePathNode Node : Whole) {
    if (Node.EndsInstance()) {
      Rest = Whole.After(Node);
      return DevicePath::Join({Whole.BytesBefore(Node)});
    }
  }
  return PlatDevicePathDuplicate(Whole);
}

DevicePathView PlatDevicePathFromHandle(EFI_HANDLE Handle) {
  return HandleProtocol<EFI_DEVICE_PATH_PROTOCOL>(Handle).value_or(nullptr);
}

Result<DevicePath> PlatFileDevicePath(EFI_HANDLE Device, TextView FileName) {
  return AppendFileName(Device != nullptr ? PlatDevicePathFromHandle(Device) : DevicePathView(), FileName);
}

Result<DevicePath> AppendFileName(DevicePathView Path, TextView FileName) {
  const Text Name = TRY(Text(FileName));
  return PlatDevicePathAppendNode(Path, MEDIA_DEVICE_PATH, MEDIA_FILEPATH_DP, Name.BytesWithTerminator());
}

Result<LocatedDevice> LocateDevicePath(const EFI_GUID& Protocol, DevicePathView Path) {
  const EFI_DEVICE_PATH_PROTOCOL* Rest = Path.Raw();
  EFI_HANDLE Handle = nullptr;
  TRY(gBS->LocateDevicePath(&Protocol, &Rest, &Handle));
  return LocatedDevice{Handle, Rest};
}
