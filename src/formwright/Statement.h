// Reading the browser's statement records. An opcode may be shorter than its kind demands; what it lacks reads as zero.
#pragma once

#include <optional>

#include "lib/base/Function.h"
#include "lib/base/List.h"
#include "lib/hii/Packages.h"
#include "uefi/protocol/FormDisplay.h"

inline HiiOpcode OpcodeOf(const DisplayStatementRecord& Statement) { return HiiOpcode::At(Statement.OpCode); }
inline UINT8 KindOf(const DisplayStatementRecord& Statement) { return Statement.OpCode->OpCode; }

template <class Layout>
Layout FieldsOf(const DisplayStatementRecord& Statement) {
  Layout Fields{};
  PlatMemCopy(&Fields, Statement.OpCode, std::min<UINTN>(sizeof Fields, Statement.OpCode->Length()));
  return Fields;
}

// Every statement begins as a subtitle does.
inline EFI_IFR_STATEMENT_HEADER HeaderOf(const DisplayStatementRecord& Statement) {
  return FieldsOf<EFI_IFR_SUBTITLE>(Statement).Statement;
}

inline bool IsDateOrTime(const DisplayStatementRecord& Statement) {
  return KindOf(Statement) == EFI_IFR_DATE_OP || KindOf(Statement) == EFI_IFR_TIME_OP;
}

// Visits the statements of a list in order, each followed by those nested in it.
using StatementVisitor = FunctionRef<void(DisplayStatementRecord& Statement, bool Nested)>;
void ForEachStatement(const LIST_ENTRY& Statements, StatementVisitor Visit);

// Wide enough for signed and unsigned 64-bit values alike, and for a step or a digit beyond them.
using Number = __int128_t;

// What a numeric question, or one part of a date or time, may hold.
struct NumberRange {
  Number Minimum, Maximum, Step;
  UINTN Size;     // in bytes
  UINT8 Display;  // EFI_IFR_DISPLAY_*

  bool IsSigned() const { return Display == EFI_IFR_DISPLAY_INT_DEC; }
  bool IsHexadecimal() const { return Display == EFI_IFR_DISPLAY_UINT_HEX; }

  // The number in the low Size bytes.
  Number Decode(UINT64 Bits) const;
};

NumberRange RangeOfNumeric(const DisplayStatementRecord& Numeric);

// Whether '+' and '-' change the value.
bool IsAdjustable(const DisplayStatementRecord& Statement);

// A date is month, day and year, and a time hour, minute and second.
inline constexpr UINTN kClockParts = 3;
inline constexpr UINTN kMonthPart = 0, kDayPart = 1, kYearPart = 2;
inline constexpr UINTN kHourPart = 0, kMinutePart = 1, kSecondPart = 2;

// What the parts hold when the clock could not be read.
inline constexpr UINT16 kUnknownClockPart = 0xFF;

UINT16 ClockPartOf(const DisplayStatementRecord& Statement, UINTN Part);

inline ConstByteSpan BufferOf(const QuestionValue& Value) {
  return {Value.Buffer, Value.Buffer != nullptr ? Value.BufferLength : UINTN{0}};
}

// An element beyond the end is zero.
UINT64 LoadArrayElement(ConstByteSpan Array, UINTN ElementSize, UINTN Index);

inline auto OptionsOf(const DisplayStatementRecord& Statement) {
  return ListOf<DisplayOptionRecord>(Statement.Options);
}

// What the opcode lacks of the value is zero.
QuestionValue ValueOfOption(const DisplayOptionRecord& Option);
UINT64 ValueToInteger(const QuestionValue& Value);

// Values that cannot be compared differ. The texts of string values are those in Package.
bool SameQuestionValue(EFI_HII_HANDLE Package, const QuestionValue& First, const QuestionValue& Second);

const DisplayOptionRecord* FindOptionByValue(EFI_HII_HANDLE Package, const DisplayStatementRecord& Statement,
                                             const QuestionValue& Value);
