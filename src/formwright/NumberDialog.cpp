// Typing a number, or stepping it with '+' and '-'.
#include <bit>

#include "formwright/Dialog.h"
#include "formwright/Frame.h"
#include "formwright/OptionText.h"
#include "formwright/ValueDialogs.h"
#include "lib/base/Calendar.h"
#include "lib/base/Strings.h"

namespace {

constexpr UINT8 kMonths = 12;
constexpr UINT8 kLastHour = 23, kLastMinute = 59;

// By the storage size's power of two.
constexpr INTN kDecimalDigits[] = {3, 5, 10, 20};
constexpr INTN kLongestInput = 21;

NumberRange RangeOfClockPart(const DisplayStatementRecord& Statement, UINTN Part) {
  const EFI_HII_DATE& Date = Statement.CurrentValue.Value.date;
  const UINT16 DateLimits[kClockParts] = {kMonths, DaysInMonth(Date.Year, Date.Month), MAX_UINT16};
  const UINT16 TimeLimits[kClockParts] = {kLastHour, kLastMinute, kLastMinute};
  const bool IsDate = KindOf(Statement) == EFI_IFR_DATE_OP;
  return {.Minimum = IsDate ? 1 : 0,
          .Maximum = IsDate ? DateLimits[Part] : TimeLimits[Part],
          .Step = 1,
          .Size = sizeof(UINT16),
          .Display = EFI_IFR_DISPLAY_UINT_DEC};
}

EFI_HII_DATE WithPart(EFI_HII_DATE Date, UINTN Part, UINT16 Value) {
  if (Part == kMonthPart)
    Date.Month = Value;
  else if (Part == kDayPart)
    Date.Day = Value;
  else
    Date.Year = Value;
  if (const UINT8 LastDay = DaysInMonth(Date.Year, Date.Month); Date.Day > LastDay)
    Date.Day = Part == kYearPart ? 1 : LastDay;
  return Date;
}

EFI_HII_TIME WithPart(EFI_HII_TIME Time, UINTN Part, UINT16 Value) {
  (Part == kHourPart ? Time.Hour : Part == kMinutePart ? Time.Minute : Time.Second) = Value;
  return Time;
}

// A step stops at the end of the range, and the next goes round to the other end.
Number Stepped(const NumberRange& Range, Number Value, Adjustment Direction) {
  if (Direction == Adjustment::Increase)
    Value = Value >= Range.Maximum ? Range.Minimum : Value + Range.Step;
  else
    Value = Value <= Range.Minimum ? Range.Maximum : Value - Range.Step;
  return std::max(Range.Minimum, std::min(Value, Range.Maximum));
}

bool Completes(EFI_INPUT_KEY Key) { return IsEnter(Key) || Key.ScanCode == SCAN_UP || Key.ScanCode == SCAN_DOWN; }

class NumberDialog {
 public:
  NumberDialog(const Layout& Page, const Canvas& Row, const NumberRange& Range, const NumberField& Field)
      : mPage(Page), mRow(Row), mRange(Range), mField(Field) {}

  Result<Number> Type() {
    return Run([this] { DrawTyped(); }, [this](EFI_INPUT_KEY Key) { Enter(Key.UnicodeChar); });
  }

  Result<Number> Adjust(Number Start) {
    mValue = Start;
    const auto Draw = [this] {
      mRow.PutPaddedText(mRow.Left, Colour::Highlight, Format(u"[%s]", FormatNumericValue(mRange, mValue)),
                         Colour::Field);
    };
    return Run(Draw, [this](EFI_INPUT_KEY Key) {
      if (Key.UnicodeChar == u'+' || Key.ScanCode == SCAN_RIGHT)
        mValue = Stepped(mRange, mValue, Adjustment::Increase);
      else if (Key.UnicodeChar == u'-' || Key.ScanCode == SCAN_LEFT)
        mValue = Stepped(mRange, mValue, Adjustment::Decrease);
    });
  }

 private:
  Result<Number> Run(FunctionRef<void()> Draw, FunctionRef<void(EFI_INPUT_KEY)> Obey) {
    for (;;) {
      Draw();
      const EFI_INPUT_KEY Key = ReadKey();
      if (IsEscape(Key))
        return Failure(EFI_DEVICE_ERROR);
      if (!Completes(Key)) {
        Obey(Key);
        continue;
      }
      const bool InRange = mValue >= mRange.Minimum && mValue <= mRange.Maximum;
      ShowInputError(mPage, !InRange);
      if (InRange)
        return mValue;
    }
  }

  TextView Typed() const { return {mTyped.data(), mLength}; }
  UINT8 Base() const { return mRange.IsHexadecimal() ? 16 : 10; }

  Number TypedValue() const {
    TextView Digits = Typed();
    const bool Negative = TakePrefix(Digits, u"-");
    Number Magnitude = 0;
    for (const CHAR16 Digit : Digits)
      Magnitude = Magnitude * Base() + HexDigitValue(Digit).value_or(0);
    return Negative ? -Magnitude : Magnitude;
  }

  void DrawTyped() const {
    mRow.PutTextAt(mRow.Left + mField.Offset, Colour::Highlight,
                   Format(u"%s%-*s%s", mField.Opening, mField.Digits, Typed(), mField.Closing));
  }

  void Enter(CHAR16 Character) {
    if (Character == CHAR_NULL || Character == u'+')
      return;
    if (Character == u'-') {
      if (mRange.IsSigned() && mLength == 0)
        mTyped[mLength++] = Character;
    } else if (Character == CHAR_BACKSPACE) {
      mLength -= mLength > 0;
      ShowInputError(mPage, false);
    } else if (HexDigitValue(Character).value_or(MAX_UINT8) >= Base()) {
      ShowInputError(mPage, true);
    } else if (std::cmp_less(mLength, mField.Digits)) {
      // More digits only lead further from zero, so the limit on that side can be held at once.
      mTyped[mLength++] = Character;
      const bool TooFar = mTyped[0] == u'-' ? TypedValue() < mRange.Minimum : TypedValue() > mRange.Maximum;
      mLength -= TooFar;
      ShowInputError(mPage, TooFar);
    }
    mValue = TypedValue();
  }

  const Layout& mPage;
  const Canvas mRow;
  const NumberRange mRange;
  const NumberField mField;
  Number mValue = 0;
  std::array<CHAR16, kLongestInput> mTyped{};
  UINTN mLength = 0;
};

Result<UINT64> EditNumber(const Layout& Page, const Canvas& Row, const DisplayStatementRecord& Statement,
                          Adjustment First) {
  const NumberRange Range = RangeOfNumeric(Statement);
  const INTN Digits =
      Range.IsHexadecimal() ? INTN(2 * Range.Size) : kDecimalDigits[std::countr_zero(Range.Size)] + Range.IsSigned();
  NumberDialog Dialog(Page, Row, Range, {0, u"[", Digits, u"]"});
  const Number Current = Range.Decode(Statement.CurrentValue.Value.u64);
  const Number New = TRY(First == Adjustment::None ? Dialog.Type() : Dialog.Adjust(Stepped(Range, Current, First)));
  return LoadArrayElement(BytesOf(New), Range.Size, 0);
}

// One step of a date or time needs no Enter.
Result<Number> EditClockPart(const Layout& Page, const Canvas& Row, const DisplayStatementRecord& Statement, UINTN Part,
                             Adjustment First) {
  const NumberRange Range = RangeOfClockPart(Statement, Part);
  if (First != Adjustment::None)
    return Stepped(Range, ClockPartOf(Statement, Part), First);
  return NumberDialog(Page, Row, Range, ClockFieldOf(Statement, Part)).Type();
}

}  // namespace

Result<QuestionValue> EditNumericValue(const Layout& Page, INTN Row, const DisplayStatementRecord& Statement,
                                       UINTN Part, Adjustment First) {
  const Canvas Place = Page.OptionRows().Row(Row).Columns(Page.OptionColumn, Page.HelpColumn);
  QuestionValue New{.Type = Statement.CurrentValue.Type, .Value = Statement.CurrentValue.Value};
  if (KindOf(Statement) == EFI_IFR_NUMERIC_OP) {
    New.Value.u64 = TRY(EditNumber(Page, Place, Statement, First));
    return New;
  }
  const auto Value = static_cast<UINT16>(TRY(EditClockPart(Page, Place, Statement, Part, First)));
  if (KindOf(Statement) == EFI_IFR_DATE_OP)
    New.Value.date = WithPart(New.Value.date, Part, Value);
  else
    New.Value.time = WithPart(New.Value.time, Part, Value);
  return New;
}
