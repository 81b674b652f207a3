// Device paths: a node, a checked view of a path, and a path that owns its memory. DevicePathText.h has their text.
//
//   for (const DevicePathNode Node : PlatDevicePathFromHandle(Handle))
//     if (const auto* Partition = Node.As<HARDDRIVE_DEVICE_PATH>())
#pragma once

#include <initializer_list>

#include "lib/base/Reader.h"
#include "lib/base/Text.h"
#include "uefi/DevicePath.h"

class DevicePathNode {
 public:
  using Header = EFI_DEVICE_PATH_PROTOCOL;
  static UINTN Length(const Header& Node) { return Node.Length; }

  // Bytes hold a header at the least.
  explicit DevicePathNode(ConstByteSpan Bytes) : mBytes(Bytes) {}

  // One of the structs of uefi/DevicePath.h.
  template <class Node>
    requires requires { Node::kSubType; }
  DevicePathNode(const Node& Whole [[clang::lifetimebound]]) : mBytes(BytesOf(Whole)) {}

  const Header* Raw() const { return reinterpret_cast<const Header*>(mBytes.data()); }
  ConstByteSpan Bytes() const { return mBytes; }
  UINT8 Type() const { return Raw()->Type; }
  UINT8 SubType() const { return Raw()->SubType; }
  bool EndsInstance() const { return Type() == END_DEVICE_PATH_TYPE; }
  bool operator==(const DevicePathNode& Other) const { return SameBytes(mBytes, Other.mBytes); }

  // Whether it is of that kind, whatever its length.
  template <class Node>
  bool Is() const {
    return Type() == Node::kType && SubType() == Node::kSubType;
  }

  // nullptr unless it is of that kind and long enough.
  template <class Node>
  const Node* As() const {
    return Is<Node>() ? ViewAt<Node>(mBytes) : nullptr;
  }

  // What follows the fixed part; nothing unless As would succeed.
  template <class Node>
  ConstByteSpan Tail() const {
    return As<Node>() != nullptr ? mBytes.subspan(sizeof(Node)) : ConstByteSpan();
  }

  // The name in a file path node; empty for any other.
  [[nodiscard]] Text FileName() const { return TextFromBytes(Tail<FILEPATH_DEVICE_PATH>()); }

 private:
  ConstByteSpan mBytes;
};

// Either no path at all, which is false and has no nodes, or one known to be well formed up to its end node.
// A walk yields every node but that one, so it includes the nodes that separate instances.
class DevicePathView {
 public:
  constexpr DevicePathView() = default;

  // A path that came through a protocol, without a size. nullptr and a malformed one give no path.
  DevicePathView(const EFI_DEVICE_PATH_PROTOCOL* Path);

  // The path that outside bytes begin with; EFI_INVALID_PARAMETER unless it ends within them.
  static Result<DevicePathView> FromBytes(ConstByteSpan Bytes);

  explicit operator bool() const { return mFirst != nullptr; }
  const EFI_DEVICE_PATH_PROTOCOL* Raw() const { return reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(mFirst); }

  // With the end node and without it.
  ConstByteSpan Bytes() const { return {mFirst, *this ? mNodesSize + sizeof(END_DEVICE_PATH) : 0}; }
  ConstByteSpan NodeBytes() const { return {mFirst, mNodesSize}; }

  auto begin() const { return Records<DevicePathNode>(NodeBytes()).begin(); }
  std::default_sentinel_t end() const { return {}; }
  bool empty() const { return mNodesSize == 0; }

  // An empty path gives an end node, which is of no other kind.
  DevicePathNode First() const;
  DevicePathNode Last() const;

  // The first node of that kind, or nullptr.
  template <class Node>
  const Node* Find() const {
    for (const DevicePathNode Candidate : *this)
      if (const Node* Found = Candidate.As<Node>())
        return Found;
    return nullptr;
  }

  // The pieces around a node, which must have come from this view.
  ConstByteSpan BytesBefore(DevicePathNode Node) const { return {mFirst, Node.Bytes().data()}; }
  DevicePathView From(DevicePathNode Node) const { return Skip(BytesBefore(Node).size()); }
  DevicePathView After(DevicePathNode Node) const { return Skip(BytesBefore(Node).size() + Node.Bytes().size()); }
  DevicePathView WithoutFirst() const { return empty() ? *this : After(First()); }

  bool operator==(const DevicePathView& Other) const { return SameBytes(NodeBytes(), Other.NodeBytes()); }
  bool StartsWith(DevicePathView Prefix) const;
  bool IsMultiInstance() const;

 private:
  friend class DevicePath;

  DevicePathView(const UINT8* First, UINTN NodesSize) : mFirst(First), mNodesSize(NodesSize) {}
  DevicePathView Skip(UINTN Size) const { return {mFirst + Size, mNodesSize - Size}; }

  const UINT8* mFirst = nullptr;
  UINTN mNodesSize = 0;
};

// A path in the pool, with all that a view can do. One that was never given a value is no path.
class DevicePath : public DevicePathView {
 public:
  constexpr DevicePath() = default;
  DevicePath(DevicePath&& Other) noexcept { *this = std::move(Other); }
  DevicePath& operator=(DevicePath&& Other) noexcept;

  // The pieces one after another, then an end node. Together they must be whole nodes.
  static Result<DevicePath> Join(std::initializer_list<ConstByteSpan> Pieces);

  // Takes over a path that a service allocated. nullptr and a malformed one give no path.
  static DevicePath Adopt(EFI_DEVICE_PATH_PROTOCOL* Path);
  // Hands the path over to a caller who will free it.
  [[nodiscard]] EFI_DEVICE_PATH_PROTOCOL* Release();

 private:
  DevicePath(void* Block, DevicePathView Path) : DevicePathView(Path), mBlock(Block) {}

  Owned<void> mBlock;
};

// A path of one vendor node, on which a driver's own handle can be told from every other.
struct [[gnu::packed]] VendorDevicePath {
  const EFI_DEVICE_PATH_PROTOCOL* Raw() const { return &Vendor.Header; }

  VENDOR_DEVICE_PATH Vendor;
  END_DEVICE_PATH End;
};

// To all of these, no path is the same as an empty one.
Result<DevicePath> PlatDevicePathDuplicate(DevicePathView Path);
Result<DevicePath> PlatDevicePathAppend(DevicePathView First, DevicePathView Second);
Result<DevicePath> PlatDevicePathAppendNode(DevicePathView Path, DevicePathNode Node);
Result<DevicePath> PlatDevicePathAppendInstance(DevicePathView Path, DevicePathView Instance);

// Appends a node made of a header and Data. Data too long for a node is EFI_BAD_BUFFER_SIZE.
Result<DevicePath> PlatDevicePathAppendNode(DevicePathView Path, UINT8 Type, UINT8 SubType, ConstByteSpan Data);

// Removes the first instance from Rest and returns a copy of it. Rest is empty after the last.
Result<DevicePath> PlatDevicePathNextInstance(DevicePathView& Rest);

// No path when the handle has none.
DevicePathView PlatDevicePathFromHandle(EFI_HANDLE Handle);

// The device's path, if it is not nullptr and has one, followed by a file path node.
Result<DevicePath> PlatFileDevicePath(EFI_HANDLE Device, TextView FileName);
Result<DevicePath> AppendFileName(DevicePathView Path, TextView FileName);

struct LocatedDevice {
  EFI_HANDLE Handle;
  DevicePathView Rest;
};

// The handle with this protocol whose own path is the longest beginning of Path, and what is left of Path.
Result<LocatedDevice> LocateDevicePath(const EFI_GUID& Protocol, DevicePathView Path);
