// The variable's layout: a header, a record for each item, and the items' data packed backwards from the end.
#include "netherd/Config2Store.h"

#include "lib/base/Variable.h"
#include "lib/net/Checksum.h"

namespace {

constexpr EFI_GUID kVendor = EFI_IP4_CONFIG2_PROTOCOL::Guid;

struct Config2StoreHeader {
  UINT16 Checksum;
  UINT16 DataRecordCount;
};
static_assert(sizeof(Config2StoreHeader) == 4);

struct Config2StoreRecord {
  UINT32 Offset;  // From the start of the variable.
  UINT32 DataSize;
  UINT32 DataType;
};
static_assert(sizeof(Config2StoreRecord) == 12);

Result<StoredItems> ParseVariable(ConstByteSpan Variable) {
  if (ChecksumBlock(Variable) != kChecksumValid)
    return Failure(EFI_CRC_ERROR);
  StoredItems Items;
  Reader Directory(Variable);
  for (UINTN Left = TRY(Directory.Read<Config2StoreHeader>()).DataRecordCount; Left != 0; --Left) {
    const auto [Offset, Size, Type] = TRY(Directory.Read<Config2StoreRecord>());
    if (Type >= Ip4Config2DataTypeMaximum)
      return Failure(EFI_VOLUME_CORRUPTED);
    const ConstByteSpan Data = TRY(Slice(Variable, Offset, Size));
    const bool IsList = Type >= Ip4Config2DataTypeManualAddress;
    if (IsList && Size % kItemElementSize[Type] != 0)
      return Failure(EFI_VOLUME_CORRUPTED);
    if (IsList || Size == kItemElementSize[Type])
      Items[Type] = Data;
  }
  if (ReadAt<UINT32>(Items[Ip4Config2DataTypePolicy]).value_or(Ip4Config2PolicyStatic) >= Ip4Config2PolicyMax)
    return Failure(EFI_VOLUME_CORRUPTED);
  return Items;
}

}  // namespace

EFI_STATUS StoreConfig2Variable(const CHAR16* MacString, const StoredItems& Items) {
  UINTN Size = sizeof(Config2StoreHeader);
  for (const ConstByteSpan Item : Items)
    Size += Item.empty() ? 0 : sizeof(Config2StoreRecord) + Item.size();
  Buffer Variable = TRY(Buffer::OfSize(Size));

  auto& Header = *reinterpret_cast<Config2StoreHeader*>(Variable.data());
  auto* const Directory = reinterpret_cast<Config2StoreRecord*>(&Header + 1);
  UINT32 Offset = Size;
  for (UINT32 Type = 0; Type < Items.size(); ++Type) {
    if (const UINT32 ItemSize = Items[Type].size(); ItemSize != 0) {
      Offset -= ItemSize;
      Directory[Header.DataRecordCount++] = {Offset, ItemSize, Type};
      PlatMemCopy(&Variable[Offset], Items[Type].data(), ItemSize);
    }
  }
  Header.Checksum = ~ChecksumBlock(Variable);
  return WriteVariable(MacString, kVendor, kVariableNvBs, Variable);
}

Result<LoadedItems> LoadConfig2Variable(const CHAR16* MacString) {
  Result<Buffer> Variable = PlatVariableReadAlloc(MacString, kVendor);
  if (Variable) {
    if (const Result<StoredItems> Items = ParseVariable(*Variable))
      return LoadedItems{*std::move(Variable), *Items};
  } else if (Variable.error() == EFI_NOT_FOUND || Variable.error() == EFI_OUT_OF_RESOURCES) {
    return Failure(Variable.error());
  }
  DeleteVariable(MacString, kVendor);
  return Failure(EFI_NOT_FOUND);
}
