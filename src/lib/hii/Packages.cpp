// Checking and putting together package lists.
#include "lib/hii/Packages.h"

namespace {

template <class Record>
Result<Records<Record>> WholeRecords(ConstByteSpan Bytes) {
  const Records<Record> All(Bytes);
  if (!All.IsWhole())
    return Failure(EFI_BAD_BUFFER_SIZE);
  return All;
}

}  // namespace

bool HiiOpcode::HasClass(const EFI_GUID& Class) const {
  const auto* const FormSet = As<EFI_IFR_FORM_SET>();
  if (FormSet == nullptr)
    return false;
  const auto Present = ViewAsArray<EFI_GUID>(After<EFI_IFR_FORM_SET>());
  const auto Classes =
      Present.first(std::min<UINTN>(Present.size(), FormSet->Flags & EFI_IFR_FORM_SET_CLASS_COUNT_MASK));
  return std::find(Classes.begin(), Classes.end(), Class) != Classes.end();
}

Result<Records<HiiPackageList>> PackageListsOf(ConstByteSpan Lists) { return WholeRecords<HiiPackageList>(Lists); }

Result<Records<HiiPackage>> PackagesOf(ConstByteSpan List) {
  const auto Header = TRY(ReadAt<EFI_HII_PACKAGE_LIST_HEADER>(List));
  Reader Whole(TRY(Slice(List, 0, Header.PackageLength)));
  TRY(Whole.Take(sizeof Header));

  const ConstByteSpan Packages = Whole.Rest();
  for (const HiiPackage Package : Records<HiiPackage>(Packages))
    if (Package.Type() == EFI_HII_PACKAGE_END)
      return Records<HiiPackage>(Packages.first(Package.Bytes.data() - Packages.data()));
  return WholeRecords<HiiPackage>(Packages);
}

Result<Records<HiiOpcode>> OpcodesOf(ConstByteSpan Opcodes) { return WholeRecords<HiiOpcode>(Opcodes); }

PackageListBuilder::PackageListBuilder(const EFI_GUID& Guid) {
  const EFI_HII_PACKAGE_LIST_HEADER Header{.PackageListGuid = Guid};
  Add(BytesOf(Header));
}

void PackageListBuilder::Add(ConstByteSpan Bytes) {
  // Room for the end package comes with each addition, so that a large list is not copied again for four bytes.
  if (!EFI_ERROR(mStatus))
    mStatus = mList.Reserve(mList.size() + Bytes.size() + sizeof(EFI_HII_PACKAGE_HEADER));
  if (!EFI_ERROR(mStatus))
    mStatus = mList.AppendAll(Bytes);
}

Result<Buffer> PackageListBuilder::Finish() {
  constexpr auto kEnd = EFI_HII_PACKAGE_HEADER::Of(EFI_HII_PACKAGE_END, sizeof(EFI_HII_PACKAGE_HEADER));
  TRY(mStatus);
  TRY(mList.AppendAll(BytesOf(kEnd)));
  if (mList.size() > MAX_UINT32)
    return Failure(EFI_OUT_OF_RESOURCES);
  TRY(WriteAt<UINT32>(mList, offsetof(EFI_HII_PACKAGE_LIST_HEADER, PackageLength), mList.size()));
  return std::move(mList);
}
