// Statements' ranges and values.
#include "formwright/Statement.h"

#include "formwright/Messages.h"
#include "lib/base/Debug.h"

namespace {

constexpr UINTN kDeepestNesting = 16;

// NOLINTNEXTLINE(misc-no-recursion): the depth is limited.
void VisitLevel(const LIST_ENTRY& Statements, StatementVisitor Visit, UINTN Depth) {
  for (DisplayStatementRecord& Statement : ListOf<DisplayStatementRecord>(Statements)) {
    ASSERT(Statement.Signature == DisplayStatementRecord().Signature);
    Visit(Statement, Depth != 0);
    if (Depth < kDeepestNesting)
      VisitLevel(Statement.NestedStatements, Visit, Depth + 1);
  }
}

bool IsInteger(const QuestionValue& Value) { return Value.Type <= EFI_IFR_TYPE_BOOLEAN; }

std::optional<ConstByteSpan> ComparableBytes(const QuestionValue& Value) {
  switch (Value.Type) {
    case EFI_IFR_TYPE_TIME: return BytesOf(Value.Value.time);
    case EFI_IFR_TYPE_DATE: return BytesOf(Value.Value.date);
    case EFI_IFR_TYPE_REF: return BytesOf(Value.Value.ref);
    case EFI_IFR_TYPE_BUFFER: return BufferOf(Value);
    default: return std::nullopt;
  }
}

}  // namespace

void ForEachStatement(const LIST_ENTRY& Statements, StatementVisitor Visit) { VisitLevel(Statements, Visit, 0); }

Number NumberRange::Decode(UINT64 Bits) const {
  const UINTN Unused = 8 * (sizeof Bits - Size);
  Bits <<= Unused;
  return IsSigned() ? Number{static_cast<INT64>(Bits) >> Unused} : Number{Bits >> Unused};
}

NumberRange RangeOfNumeric(const DisplayStatementRecord& Numeric) {
  const UINT8 Flags = FieldsOf<EFI_IFR_NUMERIC>(Numeric).Flags;
  NumberRange Range{.Size = UINTN{1} << (Flags & EFI_IFR_NUMERIC_SIZE), .Display = UINT8(Flags & EFI_IFR_DISPLAY)};
  const auto Limit = [&](UINTN Index) {
    return LoadArrayElement(OpcodeOf(Numeric).After<EFI_IFR_NUMERIC>(), Range.Size, Index);
  };
  Range.Minimum = Range.Decode(Limit(0));
  Range.Maximum = Range.Decode(Limit(1));
  Range.Step = Limit(2);
  // A maximum of zero means that there is none, unless the range lies below it.
  if (Range.Maximum == 0 && Range.Minimum >= 0)
    Range.Maximum = (Number{1} << (8 * Range.Size - Range.IsSigned())) - 1;
  return Range;
}

bool IsAdjustable(const DisplayStatementRecord& Statement) {
  return IsDateOrTime(Statement) || (KindOf(Statement) == EFI_IFR_NUMERIC_OP && RangeOfNumeric(Statement).Step != 0);
}

UINT16 ClockPartOf(const DisplayStatementRecord& Statement, UINTN Part) {
  const EFI_IFR_TYPE_VALUE& Value = Statement.CurrentValue.Value;
  const UINT16 Date[kClockParts] = {Value.date.Month, Value.date.Day, Value.date.Year};
  const UINT16 Time[kClockParts] = {Value.time.Hour, Value.time.Minute, Value.time.Second};
  return KindOf(Statement) == EFI_IFR_DATE_OP ? Date[Part] : Time[Part];
}

UINT64 LoadArrayElement(ConstByteSpan Array, UINTN ElementSize, UINTN Index) {
  UINT64 Element = 0;
  if (const auto Bytes = Slice(Array, Index * ElementSize, ElementSize))
    PlatMemCopy(&Element, Bytes->data(), ElementSize);
  return Element;
}

QuestionValue ValueOfOption(const DisplayOptionRecord& Option) {
  ASSERT(Option.Signature == DisplayOptionRecord().Signature);
  const ConstByteSpan Bytes = HiiOpcode::At(&Option.OpCode->Header).After<EFI_IFR_ONE_OF_OPTION>();
  QuestionValue Value{.Type = Option.OpCode->Type};
  PlatMemCopy(&Value.Value, Bytes.data(), std::min(Bytes.size(), sizeof Value.Value));
  return Value;
}

UINT64 ValueToInteger(const QuestionValue& Value) {
  switch (Value.Type) {
    case EFI_IFR_TYPE_NUM_SIZE_8:
    case EFI_IFR_TYPE_BOOLEAN: return Value.Value.u8;
    case EFI_IFR_TYPE_NUM_SIZE_16: return Value.Value.u16;
    case EFI_IFR_TYPE_NUM_SIZE_32: return Value.Value.u32;
    default: return Value.Value.u64;
  }
}

bool SameQuestionValue(EFI_HII_HANDLE Package, const QuestionValue& First, const QuestionValue& Second) {
  if (IsInteger(First) && IsInteger(Second))
    return ValueToInteger(First) == ValueToInteger(Second);
  if (First.Type == EFI_IFR_TYPE_STRING && Second.Type == EFI_IFR_TYPE_STRING) {
    const EFI_STRING_ID FirstId = First.Value.string;
    const EFI_STRING_ID SecondId = Second.Value.string;
    return FirstId != 0 && SecondId != 0 &&
           (FirstId == SecondId || FetchString(Package, FirstId) == FetchString(Package, SecondId));
  }
  const auto FirstBytes = ComparableBytes(First);
  const auto SecondBytes = ComparableBytes(Second);
  return FirstBytes && SecondBytes && SameBytes(*FirstBytes, *SecondBytes);
}

const DisplayOptionRecord* FindOptionByValue(EFI_HII_HANDLE Package, const DisplayStatementRecord& Statement,
                                             const QuestionValue& Value) {
  for (const DisplayOptionRecord& Option : OptionsOf(Statement))
    if (SameQuestionValue(Package, ValueOfOption(Option), Value))
      return &Option;
  return nullptr;
}
