// The boot or driver options as the maintenance pages offer them.
#pragma once

#include "frontdesk/maintenance/BmmData.h"
#include "lib/loadoption/LoadOption.h"

// In the order of the order variable, and no longer than kMostEntries.
using OptionMenu = Vector<LoadOptionRecord>;

constexpr LoadOptionKind KindOf(OptionSide Side) {
  return Side == kBootSide ? LoadOptionTypeBoot : LoadOptionTypeDriver;
}

// Leaves out what is missing or malformed, and boot options that are inactive or hidden.
Result<OptionMenu> BuildOptionMenu(OptionSide Side);

// Whether both would be shown alike.
bool IsSameMenu(const OptionMenu& First, const OptionMenu& Second);

std::optional<UINT32> IndexOfOption(const OptionMenu& Menu, UINTN Number);

// Of a run of legacy options of one device type, the first stands for all.
void FillOrderArray(const OptionMenu& Menu, OrderArray& Order);

// Moves these options to the front of the order variable. Those that no page shows keep their order behind them.
EFI_STATUS StoreOrderArray(OptionSide Side, const OrderArray& Wanted);

// Stores a new option last in its order.
EFI_STATUS StoreDraft(OptionSide Side, const OptionDraft& Draft, UINT32 Attributes, DevicePathView File);
