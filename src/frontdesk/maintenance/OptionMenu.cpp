// Between the option variables and the menus and arrays of the maintenance pages.
#include "frontdesk/maintenance/OptionMenu.h"

#include "lib/base/Strings.h"
#include "lib/loadoption/Order.h"

Result<OptionMenu> BuildOptionMenu(OptionSide Side) {
  OptionMenu Menu;
  for (const OptionOrder Order = TRY(ReadOptionOrder(KindOf(Side))); const UINT16 Number : Order) {
    if (Menu.size() == kMostEntries)
      break;
    auto Read = ReadLoadOption(KindOf(Side), Number);
    if (StatusOf(Read) == EFI_NOT_FOUND || StatusOf(Read) == EFI_INVALID_PARAMETER || IndexOfOption(Menu, Number))
      continue;
    LoadOptionRecord Option = TRY(std::move(Read));
    if (Side == kDriverSide || Option.IsOffered())
      TRY(Menu.Append(std::move(Option)));
  }
  return Menu;
}

bool IsSameMenu(const OptionMenu& First, const OptionMenu& Second) {
  return std::ranges::equal(First, Second, [](const LoadOptionRecord& One, const LoadOptionRecord& Other) {
    return One.OptionNumber == Other.OptionNumber && One.Description == Other.Description;
  });
}

std::optional<UINT32> IndexOfOption(const OptionMenu& Menu, UINTN Number) {
  const auto* const Found = std::ranges::find(Menu, Number, &LoadOptionRecord::OptionNumber);
  if (Found == Menu.end())
    return std::nullopt;
  return Found - Menu.begin();
}

void FillOrderArray(const OptionMenu& Menu, OrderArray& Order) {
  Order = {};
  UINTN Used = 0;
  const BBS_BBS_DEVICE_PATH* Previous = nullptr;
  for (const LoadOptionRecord& Option : Menu) {
    const auto* const Legacy = Option.FilePath.First().As<BBS_BBS_DEVICE_PATH>();
    if (Legacy == nullptr || Previous == nullptr || Legacy->DeviceType != Previous->DeviceType)
      Order[Used++] = Option.OptionNumber + 1;
    Previous = Legacy;
  }
}

EFI_STATUS StoreOrderArray(OptionSide Side, const OrderArray& Wanted) {
  OptionOrder Order = TRY(ReadOptionOrder(KindOf(Side)));
  UINT16* Place = Order.begin();
  for (UINTN Position = 0; Position < Wanted.size() && Wanted[Position] != 0; ++Position)
    if (UINT16* const Entry = std::find(Place, Order.end(), Wanted[Position] - 1); Entry != Order.end())
      std::rotate(Place++, Entry, Entry + 1);
  return WriteOptionOrder(KindOf(Side), Order);
}

EFI_STATUS StoreDraft(OptionSide Side, const OptionDraft& Draft, UINT32 Attributes, DevicePathView File) {
  const UINT16 Number = TRY(PickUnusedBmmOptionNumber(KindOf(Side)));
  const OptionVariableName Name(KindOf(Side), Number);
  const TextView Description = FieldView(Draft.Description);
  const Text Data = TRY(Text(FieldView(Draft.OptionalData)));
  LoadOptionRecord Option =
      TRY(FillLoadOptionRecord(Number, KindOf(Side), Attributes, Description.empty() ? Name.View() : Description, File,
                               Data.empty() ? ConstByteSpan() : Data.BytesWithTerminator()));
  return StoreNewLoadOption(Option);
}
