// The text of each kind of value.
#include "formwright/OptionText.h"

#include "formwright/Messages.h"
#include "formwright/OrderedList.h"

namespace {

constexpr NumberField kDateFields[kClockParts] = {{0, u"[", 2, u"/"}, {4, u"", 2, u"/"}, {7, u"", 4, u"]"}};
constexpr NumberField kTimeFields[kClockParts] = {{0, u"[", 2, u":"}, {4, u"", 2, u":"}, {7, u"", 2, u"]"}};

constexpr UINT8 kDateSuppression[kClockParts] = {EFI_QF_DATE_MONTH_SUPPRESS, EFI_QF_DATE_DAY_SUPPRESS,
                                                 EFI_QF_DATE_YEAR_SUPPRESS};
constexpr UINT8 kTimeSuppression[kClockParts] = {QF_TIME_HOUR_SUPPRESS, QF_TIME_MINUTE_SUPPRESS,
                                                 QF_TIME_SECOND_SUPPRESS};

bool IsSuppressed(const DisplayStatementRecord& Statement, UINTN Part) {
  if (KindOf(Statement) == EFI_IFR_DATE_OP)
    return FieldsOf<EFI_IFR_DATE>(Statement).Flags & kDateSuppression[Part];
  return FieldsOf<EFI_IFR_TIME>(Statement).Flags & kTimeSuppression[Part];
}

Text& AppendChoice(Text& Shown, EFI_HII_HANDLE Package, const DisplayOptionRecord& Option) {
  Shown.Append(u'<').Append(FetchString(Package, Option.OpCode->Option));
  return AppendAfterNarrowMarker(Shown, u">");
}

OptionText OneOfText(EFI_HII_HANDLE Package, const DisplayStatementRecord& Statement) {
  OptionText Built;
  if (!IsListEmpty(Statement.Options)) {
    const DisplayOptionRecord* const Chosen = FindOptionByValue(Package, Statement, Statement.CurrentValue);
    Built.Mismatched = Chosen == nullptr;
    AppendChoice(Built.Shown, Package, Chosen != nullptr ? *Chosen : *OptionsOf(Statement).begin());
  }
  return Built;
}

Result<OptionText> OrderedListText(EFI_HII_HANDLE Package, const DisplayStatementRecord& Statement) {
  const OrderedListValue List = TRY(ReadOrderedList(Statement));
  OptionText Built{.Mismatched = List.HasStranger || List.IsIncomplete()};
  for (UINTN Index = 0; Index < std::min(List.Capacity, List.Order.size()); ++Index)
    AppendChoice(Built.Shown, Package, *List.Order[Index]).Append(u'\r');
  return Built;
}

Text PlainValueText(EFI_HII_HANDLE Package, const DisplayStatementRecord& Statement) {
  const QuestionValue& Current = Statement.CurrentValue;
  Text Shown;
  switch (KindOf(Statement)) {
    case EFI_IFR_TEXT_OP: return FetchString(Package, FieldsOf<EFI_IFR_TEXT>(Statement).TextTwo);
    case EFI_IFR_CHECKBOX_OP: return Text(Current.Value.b ? u"[X]" : u"[ ]");
    case EFI_IFR_NUMERIC_OP: {
      const NumberRange Range = RangeOfNumeric(Statement);
      return Format(u"[%s]", FormatNumericValue(Range, Range.Decode(Current.Value.u64)));
    }
    case EFI_IFR_STRING_OP:
      Shown = TextFromBytes(BufferOf(Current));
      if (Shown.empty())
        Shown.Append(EngineString(EngineText.EmptyValue));
      return Shown;
    case EFI_IFR_DATE_OP:
    case EFI_IFR_TIME_OP:
      for (UINTN Part = 0; Part < kClockParts; ++Part)
        Shown.Append(FormatClockPart(Statement, Part));
      return Shown;
    default: return Shown;
  }
}

}  // namespace

Result<OptionText> BuildOptionText(EFI_HII_HANDLE Package, const DisplayStatementRecord& Statement) {
  OptionText Built;
  if (KindOf(Statement) == EFI_IFR_ONE_OF_OP)
    Built = OneOfText(Package, Statement);
  else if (KindOf(Statement) == EFI_IFR_ORDERED_LIST_OP)
    Built = TRY(OrderedListText(Package, Statement));
  else
    Built.Shown = PlainValueText(Package, Statement);
  TRY(Built.Shown);
  return Built;
}

Result<QuestionValue> RepairedValue(const DisplayStatementRecord& Statement) {
  if (KindOf(Statement) == EFI_IFR_ONE_OF_OP)
    return ValueOfOption(*OptionsOf(Statement).begin());
  OrderedListValue List = TRY(ReadOrderedList(Statement));
  if (List.HasStranger)
    List.Order = TRY(ListOptions(Statement));
  return HandOverOrderedList(Statement, TRY(BuildOrderedList(Statement, List.Order)));
}

Text FormatNumericValue(const NumberRange& Range, Number Value) {
  const auto Bits = static_cast<UINT64>(Value);
  switch (Range.Display) {
    case EFI_IFR_DISPLAY_INT_DEC: return Format(u"%ld", Bits);
    case EFI_IFR_DISPLAY_UINT_DEC: return Format(u"%lu", Bits);
    case EFI_IFR_DISPLAY_UINT_HEX: return Format(u"%lx", Bits);
    default: return {};
  }
}

NumberField ClockFieldOf(const DisplayStatementRecord& Statement, UINTN Part) {
  return KindOf(Statement) == EFI_IFR_DATE_OP ? kDateFields[Part] : kTimeFields[Part];
}

Text FormatClockPart(const DisplayStatementRecord& Statement, UINTN Part) {
  const NumberField Field = ClockFieldOf(Statement, Part);
  const UINT16 Value = ClockPartOf(Statement, Part);
  Text Shown(Field.Opening);
  if (IsSuppressed(Statement, Part))
    Shown.Append(u' ', Field.Digits);
  else if (Value == kUnknownClockPart)
    Shown.Append(u'?', Field.Digits);
  else
    Shown.AppendFormat(u"%0*d", Field.Digits, Value);
  Shown.Append(Field.Closing);
  return Shown;
}
