// The order variables, and the operations that keep them in step with the options. Recovery options have no order.
#pragma once

#include "lib/loadoption/LoadOption.h"

using OptionOrder = Vector<UINT16>;

// A missing variable is an empty order, and an odd last byte is no entry.
Result<OptionOrder> ReadOptionOrder(LoadOptionKind Kind);

// An empty order deletes the variable.
EFI_STATUS WriteOptionOrder(LoadOptionKind Kind, std::span<const UINT16> Order);

// The lowest number that is neither in the order nor "BootNext" and that no option variable holds, even one outside
// the order, unless what it holds equals Reusable.
Result<UINT16> PickFreeOptionNumber(LoadOptionKind Kind, const LoadOptionRecord* Reusable = nullptr);

// The lowest number that is not in the order and has no variable. Both give EFI_OUT_OF_RESOURCES when all are taken.
Result<UINT16> PickUnusedBmmOptionNumber(LoadOptionKind Kind);

// Numbers the option if it has no number, and stores it last in its order. A number that is in the order already is
// EFI_ALREADY_STARTED.
EFI_STATUS StoreNewLoadOption(LoadOptionRecord& Option);

// Takes the number's first occurrence out of the order, then deletes the option, whose absence is EFI_NOT_FOUND.
EFI_STATUS RemoveLoadOption(UINTN Number, LoadOptionKind Kind);

// The options of "BootOrder". Those that are missing or malformed are removed for good; a failure to read one fails
// the whole and removes nothing.
Result<Vector<LoadOptionRecord>> CollectLoadOptions();
