// Walking the options of an IPv4 header.
#include "netherd/Options.h"

#include "lib/base/Debug.h"
#include "lib/base/Function.h"

namespace {

constexpr UINT8 kEndOfList = 0;
constexpr UINT8 kNoOperation = 1;
constexpr UINT8 kRecordRoute = 7;
constexpr UINT8 kLooseSourceRoute = 0x83;
constexpr UINT8 kStrictSourceRoute = 0x89;
constexpr UINT8 kCopyFlag = 0x80;

struct OptionHead {
  UINT8 Type;
  UINT8 Length;
};

// Addresses follow. The pointer counts from 1 and tells the next slot.
struct RouteOption {
  OptionHead Head;
  UINT8 Pointer;
};
constexpr UINT8 kFirstSlot = sizeof(RouteOption) + 1;

// Whether every option is whole and accepted by Visit.
bool ForEachOption(ConstByteSpan Rest, FunctionRef<bool(ConstByteSpan)> Visit) {
  while (!Rest.empty() && Rest[0] != kEndOfList) {
    UINTN Length = sizeof(kNoOperation);
    if (Rest[0] != kNoOperation) {
      const auto* const Head = ViewAt<OptionHead>(Rest);
      if (Head == nullptr || Head->Length < sizeof(OptionHead) || Head->Length > Rest.size())
        return false;
      Length = Head->Length;
    }
    if (!Visit(Rest.first(Length)))
      return false;
    Rest = Rest.subspan(Length);
  }
  return true;
}

bool IsSoundRoute(ConstByteSpan Option, OptionUse Use) {
  constexpr UINTN kSlotSize = sizeof(EFI_IPv4_ADDRESS);
  const auto* const Route = ViewAt<RouteOption>(Option);
  const UINTN PastLastSlot = Option.size() + 1;
  if (Route == nullptr || PastLastSlot % kSlotSize != 0 || Route->Pointer % kSlotSize != 0 ||
      Route->Pointer > PastLastSlot)
    return false;
  return Route->Head.Type == kRecordRoute || Route->Pointer == (Use == OptionUse::Sent ? kFirstSlot : PastLastSlot);
}

}  // namespace

bool AreOptionsWhole(ConstByteSpan Options) {
  return ForEachOption(Options, [](ConstByteSpan) { return true; });
}

bool CheckIpOptions(ConstByteSpan Options, OptionUse Use) {
  return ForEachOption(Options, [Use](ConstByteSpan Option) {
    const bool IsRoute = Option[0] == kRecordRoute || Option[0] == kLooseSourceRoute || Option[0] == kStrictSourceRoute;
    return !IsRoute || IsSoundRoute(Option, Use);
  });
}

FragmentOptions SelectFragmentOptions(ConstByteSpan Options, bool FirstFragment) {
  ASSERT(Options.size() <= kMaxOptionsLength);
  FragmentOptions Selected{};  // The zeros that remain end the list.
  ForEachOption(Options, [&](ConstByteSpan Option) {
    if (FirstFragment || Option[0] == kNoOperation || (Option[0] & kCopyFlag) != 0) {
      PlatMemCopy(Selected.Bytes + Selected.Length, Option.data(), Option.size());
      Selected.Length += Option.size();
    }
    return true;
  });
  Selected.Length = PaddedLength(Selected.Length);
  return Selected;
}
