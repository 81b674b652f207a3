// The tables of a database part, and the delta records that turn its defaults into those of a SKU.
#include "tuneboard/DatabasePart.h"

namespace {

constexpr UINT64 AlignRecord(UINT64 Offset) { return (Offset + 7) & ~UINT64{7}; }

}  // namespace

std::span<const LocalTokenWord> DatabasePart::Words() const {
  return Array<LocalTokenWord>(Header().LocalTokenTableOffset, Header().LocalTokenCount);
}

std::span<const ExTokenEntry> DatabasePart::ExTokens() const {
  return Array<ExTokenEntry>(Header().ExTokenTableOffset, Header().ExTokenCount);
}

std::span<const UINT64> DatabasePart::SkuIds() const {
  const UINT64 Table = Header().SkuIdTableOffset;
  return Array<UINT64>(Table + sizeof(UINT64), At<UINT64>(Table));
}

// A record that is shorter than its header or longer than the image ends the search.
std::optional<std::span<const SkuPatch>> DatabasePart::FindSkuDelta(UINT64 SkuId) const {
  UINT64 Offset = AlignRecord(Header().Length);
  while (const auto* const Record = ViewAt<SkuDeltaRecord>(mImage, Offset)) {
    const auto Whole = Slice(mImage, Offset, Record->Length);
    if (!Whole || Whole->size() < sizeof *Record)
      break;
    if (Record->SkuId == SkuId && Record->ComparedSkuId == 0)
      return ViewAsArray<SkuPatch>(Whole->subspan(sizeof *Record));
    Offset = AlignRecord(Offset + Record->Length);
  }
  return std::nullopt;
}

void DatabasePart::Patch(std::span<const SkuPatch> Patches) const {
  for (const SkuPatch& Change : Patches)
    if (Change.Offset() < mBytes.size())
      mBytes[Change.Offset()] = Change.Value();
}
