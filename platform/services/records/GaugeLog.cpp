// Starting, ending and listing timed spans.
#include "platform/services/records/GaugeLog.h"

#include "lib/base/Machine.h"
#include "lib/base/Strings.h"

namespace {

// Records timed spans in a fixed array, which Start fills from the front and nothing empties. End
// finds an open span again by its handle, names and identifier, and Get reads the entries by
// index. An end stamp of 0 marks a span as open.
GAUGE_DATA_ENTRY_EX mSpans[128];
UINTN mCount;

// As much of a name as an entry keeps.
AsciiView Kept(const CHAR8* Name) { return BoundedView(Name, sizeof GAUGE_DATA_ENTRY::Token - 1); }

// A stamp of 0 asks for the present time. A counter that reads 0 is raised to 1, or a span that
// ended then would still look open.
UINT64 OrNow(UINT64 TimeStamp) { return TimeStamp != 0 ? TimeStamp : std::max<UINT64>(PlatCounterRead(), 1); }

EFI_STATUS Start(const void* Handle, const CHAR8* Token, const CHAR8* Module, UINT64 TimeStamp, UINT32 Identifier) {
  // A full log refuses new spans and keeps the old ones.
  if (mCount == std::size(mSpans))
    return EFI_OUT_OF_RESOURCES;
  GAUGE_DATA_ENTRY_EX& Span = mSpans[mCount++] = {{.Handle = Handle, .StartTimeStamp = OrNow(TimeStamp)}, Identifier};
  PlatAsciiStrCopyS(Span.Token, Kept(Token));
  return PlatAsciiStrCopyS(Span.Module, Kept(Module));
}

// Spans nest, so the latest that is open is meant.
EFI_STATUS End(const void* Handle, const CHAR8* Token, const CHAR8* Module, UINT64 TimeStamp, UINT32 Identifier) {
  // The test comes before the step down, so the search runs from the newest entry to entry 0, and
  // an empty log ends it at once.
  for (UINTN Index = mCount; Index-- > 0;) {
    GAUGE_DATA_ENTRY_EX& Span = mSpans[Index];
    // The names are cut here just as Start cut them, so that a long name still matches its entry.
    if (Span.EndTimeStamp == 0 && Span.Handle == Handle && Span.Identifier == Identifier && Span.Token == Kept(Token) &&
        Span.Module == Kept(Module)) {
      Span.EndTimeStamp = OrNow(TimeStamp);
      return EFI_SUCCESS;
    }
  }
  return EFI_NOT_FOUND;
}

EFI_STATUS Get(UINTN Index, const GAUGE_DATA_ENTRY_EX** Entry) {
  if (Entry == nullptr || Index > mCount)
    return EFI_INVALID_PARAMETER;
  // The index just past the last entry ends a listing that counts up from 0. Anything higher is an
  // error.
  if (Index == mCount)
    return EFI_NOT_FOUND;
  *Entry = &mSpans[Index];
  return EFI_SUCCESS;
}

}  // namespace

const PERFORMANCE_EX_PROTOCOL kGaugeLog = {Start, End, Get};
