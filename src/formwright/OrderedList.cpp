// Between an ordered list's array and the sequence of options that it stands for.
#include "formwright/OrderedList.h"

namespace {

// The first option decides. Options that are not numbers cannot be in an array, which size zero says.
UINTN ElementSize(const DisplayStatementRecord& Statement) {
  if (IsListEmpty(Statement.Options))
    return 0;
  const UINT8 Type = (*OptionsOf(Statement).begin()).OpCode->Type;
  return Type <= EFI_IFR_TYPE_NUM_SIZE_64 ? UINTN{1} << Type : 0;
}

UINTN CapacityOf(const DisplayStatementRecord& Statement) {
  const UINTN Size = ElementSize(Statement);
  const UINTN Room = Size != 0 ? Statement.CurrentValue.BufferLength / Size : 0;
  return std::min<UINTN>(Room, FieldsOf<EFI_IFR_ORDERED_LIST>(Statement).MaxContainers);
}

UINT64 ElementOf(const DisplayOptionRecord* Option) { return ValueToInteger(ValueOfOption(*Option)); }

}  // namespace

Result<OptionSequence> ListOptions(const DisplayStatementRecord& Statement) {
  OptionSequence Options;
  for (const DisplayOptionRecord& Option : OptionsOf(Statement))
    if (KindOf(Statement) != EFI_IFR_ORDERED_LIST_OP || ElementOf(&Option) != 0)  // A zero would end the array.
      TRY(Options.Append(&Option));
  return Options;
}

Result<OrderedListValue> ReadOrderedList(const DisplayStatementRecord& Statement) {
  const OptionSequence Options = TRY(ListOptions(Statement));
  OrderedListValue List{.Capacity = CapacityOf(Statement)};
  for (UINTN Index = 0; Index < List.Capacity; ++Index) {
    const UINT64 Element = LoadArrayElement(BufferOf(Statement.CurrentValue), ElementSize(Statement), Index);
    if (Element == 0)
      break;
    if (const auto* const Found = std::ranges::find(Options, Element, ElementOf); Found != Options.end())
      TRY(List.Order.Append(*Found));
    else
      List.HasStranger = true;
  }

  List.Listed = List.Order.size();
  for (const DisplayOptionRecord* const Option : Options) {
    const auto Named = std::span(List.Order).first(List.Listed);
    if (std::ranges::find(Named, ElementOf(Option), ElementOf) == Named.end())
      TRY(List.Order.Append(Option));
  }
  return List;
}

Result<Buffer> BuildOrderedList(const DisplayStatementRecord& Statement, const OptionSequence& Order) {
  Buffer Array = TRY(Buffer::OfSize(Statement.CurrentValue.BufferLength));
  const UINTN Size = ElementSize(Statement);
  for (UINTN Index = 0; Index < std::min(Order.size(), CapacityOf(Statement)); ++Index) {
    const UINT64 Element = ElementOf(Order[Index]);
    PlatMemCopy(&Array[Index * Size], &Element, Size);
  }
  return Array;
}

QuestionValue HandOverOrderedList(const DisplayStatementRecord& Statement, Buffer Array) {
  const QuestionValue& Current = Statement.CurrentValue;
  return {.Type = Current.Type, .Buffer = Array.Release(), .BufferLength = Current.BufferLength};
}
