// A stack machine for postfix expressions.
#include "platform/services/browser/Expression.h"

namespace {

constexpr UINTN kDeepestStack = 32;

// An expression has no length: it ends before the first opcode that cannot be a part of it.
bool IsExpressionOpcode(UINT8 Code) {
  constexpr struct {
    UINT8 First, Last;
  } kRanges[] = {
      {EFI_IFR_EQ_ID_VAL_OP, EFI_IFR_NOT_OP},     {EFI_IFR_TO_LOWER_OP, EFI_IFR_MAP_OP},
      {EFI_IFR_VERSION_OP, EFI_IFR_VERSION_OP},   {EFI_IFR_MATCH_OP, EFI_IFR_SET_OP},
      {EFI_IFR_EQUAL_OP, EFI_IFR_SPAN_OP},        {EFI_IFR_CATENATE_OP, EFI_IFR_CATENATE_OP},
      {EFI_IFR_SECURITY_OP, EFI_IFR_SECURITY_OP}, {EFI_IFR_MATCH2_OP, EFI_IFR_MATCH2_OP},
  };
  return std::any_of(std::begin(kRanges), std::end(kRanges),
                     [Code](const auto& Range) { return Code >= Range.First && Code <= Range.Last; });
}

Result<UINT64> NumberOf(const Statement* Asked) {
  if (Asked == nullptr || Asked->Type > EFI_IFR_TYPE_DATE)
    return Failure(EFI_NOT_FOUND);
  return NumberIn(Asked->Value());
}

// The value of an opcode that takes nothing from the stack; EFI_UNSUPPORTED for one that does.
Result<UINT64> Operand(Layout& Set, const HiiOpcode& Opcode, const Statement* This) {
  if (const auto* Test = Opcode.As<EFI_IFR_EQ_ID_VAL>())
    return TRY(NumberOf(Set.FindQuestion(Test->QuestionId))) == Test->Value;
  if (const auto* Test = Opcode.As<EFI_IFR_EQ_ID_ID>()) {
    const UINT64 First = TRY(NumberOf(Set.FindQuestion(Test->QuestionId1)));
    return First == TRY(NumberOf(Set.FindQuestion(Test->QuestionId2)));
  }
  if (const auto* Test = Opcode.As<EFI_IFR_EQ_ID_VAL_LIST>()) {
    const UINT64 Number = TRY(NumberOf(Set.FindQuestion(Test->QuestionId)));
    const auto List =
        ViewAsArray<UINT16>(TRY(Slice(Opcode.After<EFI_IFR_EQ_ID_VAL_LIST>(), 0, Test->ListLength * sizeof(UINT16))));
    return std::any_of(List.begin(), List.end(), [Number](UINT16 Each) { return Each == Number; });
  }
  if (const auto* Reference = Opcode.As<EFI_IFR_QUESTION_REF1>())
    return NumberOf(Set.FindQuestion(Reference->QuestionId));

  switch (Opcode.Code()) {
    case EFI_IFR_THIS_OP: return NumberOf(This);
    case EFI_IFR_FALSE_OP:
    case EFI_IFR_ZERO_OP: return 0;
    case EFI_IFR_TRUE_OP:
    case EFI_IFR_ONE_OP: return 1;
    case EFI_IFR_ONES_OP: return MAX_UINT64;
    case EFI_IFR_UINT8_OP:
    case EFI_IFR_UINT16_OP:
    case EFI_IFR_UINT32_OP:
    case EFI_IFR_UINT64_OP: return NumberIn(Opcode.Bytes.subspan(sizeof(EFI_IFR_OP_HEADER)));
    default: return Failure(EFI_UNSUPPORTED);
  }
}

Result<UINT64> Combine(UINT8 Operator, UINT64 Left, UINT64 Right) {
  switch (Operator) {
    case EFI_IFR_AND_OP: return Left != 0 && Right != 0;
    case EFI_IFR_OR_OP: return Left != 0 || Right != 0;
    case EFI_IFR_EQUAL_OP: return Left == Right;
    case EFI_IFR_NOT_EQUAL_OP: return Left != Right;
    case EFI_IFR_GREATER_THAN_OP: return Left > Right;
    case EFI_IFR_GREATER_EQUAL_OP: return Left >= Right;
    case EFI_IFR_LESS_THAN_OP: return Left < Right;
    case EFI_IFR_LESS_EQUAL_OP: return Left <= Right;
    default: return Failure(EFI_UNSUPPORTED);
  }
}

Result<UINT64> Evaluate(Layout& Set, ConstByteSpan Opcodes, const Statement* This) {
  std::array<UINT64, kDeepestStack> Stack{};
  UINTN Depth = 0;
  for (const HiiOpcode Opcode : Records<HiiOpcode>(Opcodes)) {
    if (!IsExpressionOpcode(Opcode.Code()))
      break;
    const Result<UINT64> Value = Operand(Set, Opcode, This);
    if (StatusOf(Value) != EFI_UNSUPPORTED && Depth < Stack.size()) {
      Stack[Depth++] = TRY(Value);
    } else if (Opcode.Code() == EFI_IFR_NOT_OP && Depth >= 1) {
      Stack[Depth - 1] = Stack[Depth - 1] == 0;
    } else if (Depth >= 2) {
      --Depth;
      Stack[Depth - 1] = TRY(Combine(Opcode.Code(), Stack[Depth - 1], Stack[Depth]));
    } else {
      return Failure(EFI_INVALID_PARAMETER);
    }
  }
  if (Depth != 1)
    return Failure(EFI_INVALID_PARAMETER);
  return Stack[0];
}

bool Holds(Layout& Set, ConstByteSpan Opcodes, const Statement* This = nullptr) {
  return Evaluate(Set, Opcodes, This).value_or(0) != 0;
}

}  // namespace

void EvaluateConditions(Layout& Set) {
  for (Condition& Each : Set.Conditions) {
    const bool Met = Holds(Set, Each.Expression);
    Each.Hidden = Set.IsHidden(Each.Outer) || (Met && Each.Hides);
    Each.Grey = Set.IsGrey(Each.Outer) || (Met && !Each.Hides);
  }
}

const Detail* FindObjection(Layout& Set, const Statement& Asked, UINT8 Kind) {
  for (const Detail& Check : Asked.Details)
    if (Check.Opcode.Code() == Kind && Holds(Set, Check.Expression, &Asked))
      return &Check;
  return nullptr;
}
