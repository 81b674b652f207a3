// Splitting a received key text into its entries, and reading the numbers in it.
#include "diskreach/session/KeyText.h"

#include "lib/base/Parse.h"
#include "lib/base/Strings.h"

Result<LoginKeyList> LoginKeyList::SplitTextSegment(AsciiView Text) {
  LoginKeyList List;
  while (!Text.empty()) {
    AsciiView Entry = TakeUntil(Text, '\0');
    const UINTN Equals = Entry.find('=');
    if (Equals == AsciiView::npos)
      return Failure(EFI_PROTOCOL_ERROR);
    TRY(List.mPairs.Append({Entry.substr(0, Equals), Entry.substr(Equals + 1)}));
  }
  return List;
}

std::optional<AsciiView> LoginKeyList::TakeKeyValue(AsciiView Key) {
  for (UINTN Index = 0; Index < mPairs.size(); ++Index) {
    if (mPairs[Index].Key == Key) {
      const AsciiView Value = mPairs[Index].Value;
      mPairs.Erase(Index);
      return Value;
    }
  }
  return std::nullopt;
}

std::optional<UINT32> ParseKeyNumber(AsciiView Text, UINT32 Most) {
  const Result<UINT64> Value = TakeNumber(Text, 10);
  if (!Value || !Text.empty() || *Value > Most)
    return std::nullopt;
  return static_cast<UINT32>(*Value);
}
