// Numbering, adding, removing and collecting load options.
#include "lib/loadoption/Order.h"

#include "lib/base/Debug.h"

namespace {

bool HasOrder(LoadOptionKind Kind) { return Kind < LoadOptionTypeRecovery; }

// The lowest number that is not among Taken and that IsFree accepts.
Result<UINT16> LowestNumber(std::span<const UINT16> Taken, FunctionRef<Result<bool>(UINT16)> IsFree) {
  constexpr UINTN kBits = 8;
  Buffer Map = TRY(Buffer::OfSize(kUnnumbered / kBits));
  for (const UINT16 Number : Taken)
    Map[Number / kBits] |= 1 << Number % kBits;
  for (UINTN Number = 0; Number < kUnnumbered; ++Number)
    if ((Map[Number / kBits] >> Number % kBits & 1) == 0 && TRY(IsFree(Number)))
      return Number;
  return Failure(EFI_OUT_OF_RESOURCES);
}

// The order is written once, however many entries go, and the options only when nothing refers to them any more.
void DropBootOptions(std::span<const UINT16> Stale, std::span<const UINT16> Kept) {
  if (Stale.empty() || EFI_ERROR(WriteOptionOrder(LoadOptionTypeBoot, Kept)))
    return;
  for (const UINT16 Number : Stale) {
    const OptionVariableName Name(LoadOptionTypeBoot, Number);
    PlatDebugPrint(DEBUG_WARN, "[Bds] %s doesn't exist - Update ****Order variable to remove the reference!!\n", Name);
    EraseGlobalVariable(Name.CStr());
  }
}

}  // namespace

Result<OptionOrder> ReadOptionOrder(LoadOptionKind Kind) {
  auto Value = PlatGlobalVariableReadAlloc(OptionVariableName(Kind).CStr());
  if (StatusOf(Value) == EFI_NOT_FOUND)
    return OptionOrder();
  const Buffer Bytes = TRY(std::move(Value));
  return OptionOrder::CopyOf(ViewAsArray<UINT16>(Bytes));
}

EFI_STATUS WriteOptionOrder(LoadOptionKind Kind, std::span<const UINT16> Order) {
  const OptionVariableName Name(Kind);
  const EFI_STATUS Status = WriteVariable(Name.CStr(), EFI_GLOBAL_VARIABLE, kVariableNvBsRt, BytesOfElements(Order));
  return Order.empty() && Status == EFI_NOT_FOUND ? EFI_SUCCESS : Status;
}

Result<UINT16> PickFreeOptionNumber(LoadOptionKind Kind, const LoadOptionRecord* Reusable) {
  ASSERT(HasOrder(Kind));
  OptionOrder Taken = TRY(ReadOptionOrder(Kind));
  if (Kind == LoadOptionTypeBoot) {
    const auto Next = ReadVariable<UINT16>(u"BootNext", EFI_GLOBAL_VARIABLE);
    if (Next)
      TRY(Taken.Append(*Next));
    else if (Next.error() != EFI_NOT_FOUND && Next.error() != EFI_BAD_BUFFER_SIZE)
      return Next;
  }

  // An option that is left out of the order is still somebody's: it may be hidden, or named by "BootNext" later.
  return LowestNumber(Taken, [&](UINT16 Number) -> Result<bool> {
    auto Held = ReadLoadOption(Kind, Number);
    if (StatusOf(Held) == EFI_NOT_FOUND)
      return true;
    if (!Held && Held.error() != EFI_INVALID_PARAMETER)
      return Failure(Held.error());
    return Held && Reusable != nullptr && LocateEqualLoadOption(*Reusable, {&*Held, 1});
  });
}

Result<UINT16> PickUnusedBmmOptionNumber(LoadOptionKind Kind) {
  const OptionOrder Order = TRY(ReadOptionOrder(Kind));
  return LowestNumber(Order, [Kind](UINT16 Number) -> Result<bool> {
    const OptionVariableName Name(Kind, Number);
    PlatDebugPrint(DEBUG_ERROR, "Option = %s\n", Name);
    const auto Value = PlatGlobalVariableReadAlloc(Name.CStr());
    if (!Value && Value.error() != EFI_NOT_FOUND)
      return Failure(Value.error());
    return !Value;
  });
}

EFI_STATUS StoreNewLoadOption(LoadOptionRecord& Option) {
  if (!HasOrder(Option.LoadKind) || Option.OptionNumber > kUnnumbered)
    return EFI_INVALID_PARAMETER;
  if (Option.OptionNumber == kUnnumbered)
    Option.OptionNumber = TRY(PickFreeOptionNumber(Option.LoadKind));

  OptionOrder Order = TRY(ReadOptionOrder(Option.LoadKind));
  if (std::ranges::count(Order, Option.OptionNumber) != 0)
    return EFI_ALREADY_STARTED;
  TRY(Order.Append(Option.OptionNumber));
  TRY(WriteOptionOrder(Option.LoadKind, Order));

  // Undoing needs no memory, and spares whatever the failed write left under the option's name.
  const EFI_STATUS Status = WriteLoadOptionVariable(Option);
  if (EFI_ERROR(Status))
    WriteOptionOrder(Option.LoadKind, std::span(Order).first(Order.size() - 1));
  return Status;
}

EFI_STATUS RemoveLoadOption(UINTN Number, LoadOptionKind Kind) {
  if (Kind > LoadOptionTypeRecovery || Number >= kUnnumbered)
    return EFI_INVALID_PARAMETER;
  if (HasOrder(Kind)) {
    OptionOrder Order = TRY(ReadOptionOrder(Kind));
    if (const UINT16* Entry = std::ranges::find(Order, Number); Entry != Order.end()) {
      Order.Erase(Entry - Order.begin());
      TRY(WriteOptionOrder(Kind, Order));
    }
  }
  return EraseGlobalVariable(OptionVariableName(Kind, Number).CStr());
}

Result<Vector<LoadOptionRecord>> CollectLoadOptions() {
  const OptionOrder Order = TRY(ReadOptionOrder(LoadOptionTypeBoot));
  Vector<LoadOptionRecord> Options;
  OptionOrder Kept, Stale;
  for (const UINT16 Number : Order) {
    auto Option = ReadLoadOption(LoadOptionTypeBoot, Number);
    const bool IsStale = StatusOf(Option) == EFI_NOT_FOUND || StatusOf(Option) == EFI_INVALID_PARAMETER;
    TRY((IsStale ? Stale : Kept).Append(Number));
    if (!IsStale) {
      LoadOptionRecord Record = TRY(std::move(Option));
      TRY(Options.Append(std::move(Record)));
    }
  }
  DropBootOptions(Stale, Kept);
  return Options;
}
