// The built-in names reach the image only as strings of the package; the rows that are searched hold their ids.
#include "shell/library/GuidNames.h"

#include "lib/base/Services.h"
#include "lib/hii/Hii.h"
#include "lib/hii/StringTable.h"
#include "shell/library/Collation.h"
#include "shell/library/KnownGuids.h"
#include "shell/library/ProtocolDumpMessages.h"

namespace {

constexpr EFI_GUID kPackageListGuid = "B8969637-81DE-43AF-BC9A-24D98913F2F6"_guid;
constexpr EFI_STRING_ID kFirstNameId = 100;

struct GuidNameRow {
  EFI_STRING_ID StringId;
  EFI_GUID Guid;
};

struct KnownGuidNames : StringTable {
  using RowArray = std::array<GuidNameRow, std::size(kKnownGuids)>;

  constexpr RowArray AddAll() const {
    RowArray All{};
    for (UINTN Index = 0; Index < All.size(); ++Index)
      All[Index] = {Add(kFirstNameId + Index, kKnownGuids[Index].Name), kKnownGuids[Index].Guid};
    return All;
  }

  RowArray Rows = AddAll();
};

constexpr auto kBuiltinRows = KnownGuidNames{}.Rows;
constexpr auto kStrings = StringPackages<kEnglishOnly, ProtocolDumpMessages, KnownGuidNames>();

PublishedPackageList mHandleParsingHiiHandle;
Vector<GuidNameRow> mRegisteredRows;

const GuidNameRow* FindRow(FunctionRef<bool(const GuidNameRow&)> Fits) {
  for (const auto Rows : std::initializer_list<std::span<const GuidNameRow>>{kBuiltinRows, mRegisteredRows})
    for (const GuidNameRow& Row : Rows)
      if (Fits(Row))
        return &Row;
  return nullptr;
}

const GuidNameRow* FindGuidNameRow(const EFI_GUID& Guid) {
  return FindRow([&](const GuidNameRow& Row) { return Row.Guid == Guid; });
}

}  // namespace

Result<EFI_HII_HANDLE> EnsureHandleParsingStrings() {
  if (mHandleParsingHiiHandle.Handle() == nullptr)
    mHandleParsingHiiHandle = TRY(PublishPackageList(kPackageListGuid, gImageHandle, {kStrings}));
  return mHandleParsingHiiHandle.Handle();
}

void ForgetGuidNames() {
  mRegisteredRows = {};
  mHandleParsingHiiHandle = {};
}

Result<Text> LookupNameOfGuid(const EFI_GUID& Guid, AsciiView Language) {
  const GuidNameRow* const Row = FindGuidNameRow(Guid);
  if (Row == nullptr)
    return Failure(EFI_NOT_FOUND);
  return LookupHiiString(TRY(EnsureHandleParsingStrings()), Row->StringId, Language);
}

Result<EFI_GUID> LookupGuidByName(const CHAR16* Name, AsciiView Language) {
  const EFI_HII_HANDLE Package = TRY(EnsureHandleParsingStrings());
  const GuidNameRow* const Found = FindRow([&](const GuidNameRow& Row) {
    const Result<Text> RowName = LookupHiiString(Package, Row.StringId, Language);
    return RowName && CompareTextIgnoringCase(RowName->CStr(), Name) == 0;
  });
  if (Found == nullptr)
    return Failure(EFI_NOT_FOUND);
  return Found->Guid;
}

Result<Vector<EFI_GUID>> ListNamedGuids() {
  Vector<EFI_GUID> Guids;
  if (FindRow([&](const GuidNameRow& Row) { return EFI_ERROR(Guids.Append(Row.Guid)); }) != nullptr)
    return Failure(EFI_OUT_OF_RESOURCES);
  return Guids;
}

EFI_STATUS RegisterGuidName(const EFI_GUID& Guid, TextView Name) {
  if (FindGuidNameRow(Guid) != nullptr)
    return EFI_ACCESS_DENIED;
  const Result<EFI_STRING_ID> StringId = StoreHiiString(TRY(EnsureHandleParsingStrings()), 0, Name);
  return StringId ? mRegisteredRows.Append({*StringId, Guid}) : EFI_OUT_OF_RESOURCES;
}
