// Evaluating one test: a function of one argument, or a comparison.
#include "shell/commands/level1/Condition.h"

#include "shell/commands/level1/If.h"
#include "shell/library/Collation.h"
#include "shell/library/FileSearch.h"

namespace {

// Evaluates one test of a script's "if" to true, false or a reported failure. EvaluateTest takes
// off a leading "not", and EvaluateWithoutNot then tries the functions written with a "(", next
// "exist" as a separate word, and last a comparison. A comparison turns its two outer words into
// operands, with error functions replaced by the status they stand for, and finds the middle word
// in the operator table. Names are matched without regard to case.
bool StartsWithKeyword(TextView Word, TextView Keyword) {
  return EqualIgnoringCase(Word.substr(0, Keyword.size()), Keyword);
}

// What follows the "(" when Word begins as a call of Function.
std::optional<TextView> AfterOpening(TextView Word, TextView Function) {
  if (!StartsWithKeyword(Word, Function))
    return std::nullopt;
  // The bracket test keeps names apart when one begins another: for "exists(a)" the name "exist"
  // leaves "s(a)", which has no "(" in front and is refused.
  TextView Rest = Trim(Word.substr(Function.size()));
  return TakePrefix(Rest, u"(") ? std::optional(Rest) : std::nullopt;
}

// A number begins with a digit, or words such as "abc" and "face" would be compared as hexadecimal numbers.
std::optional<UINT64> NumberOf(TextView Word) {
  const bool Negative = TakePrefix(Word, u"-");
  if (Word.empty() || !IsDigit(Word[0]))
    return std::nullopt;
  const Result<UINT64> Magnitude = ParseUint64Text(Word);
  // Negation wraps around in 64 bits: "-1" becomes 0xFFFFFFFFFFFFFFFF, which is -1 again when
  // Compare reads it as signed, and the largest number when it reads it as unsigned.
  return Magnitude ? std::optional(Negative ? 0 - *Magnitude : *Magnitude) : std::nullopt;
}

bool IsInteger(const CHAR16* Word) { return NumberOf(Word).has_value(); }

bool IsAvailable(const CHAR16* FileName) { return LocateFileViaPath(FileName).has_value(); }

// The semicolons on both sides make only a whole name match: "net" isn't found in ";network;". An
// empty name is refused first, as it would search for ";;".
bool HasProfile(const CHAR16* Name) {
  return Name[0] != 0 && BoundedView(QueryShellVariable(u"profiles")).contains(Format(u";%s;", Name).View());
}

constexpr const CHAR16* kExistInMessages = u"exist(s)";

constexpr struct {
  const CHAR16* Name;
  bool (*Holds)(const CHAR16* Argument);
  const CHAR16* NameInMessages = Name;
} kFunctions[] = {
    {u"isint", IsInteger},
    {u"exists", DoesAnyFileMatch, kExistInMessages},
    {u"exist", DoesAnyFileMatch, kExistInMessages},
    {u"available", IsAvailable},
    {u"profile", HasProfile},
};

// The top four bits of a status tell its class.
constexpr UINTN kStatusClassShift = 60;
constexpr struct {
  const CHAR16* Name;
  UINT64 Class;
} kErrorFunctions[] = {{u"efierror", 0b1000}, {u"pierror", 0b1010}, {u"oemerror", 0b1100}};

// One bit for each outcome, so that an operator can accept several: "ne" is 1 | 4 = 5, which meets
// kLess and kGreater but not kEqual.
enum Order : UINT8 { kLess = 1, kEqual = 2, kGreater = 4 };

constexpr struct Operator {
  const CHAR16* Name;
  UINT8 HoldsFor;  // Of Order.
  bool Unsigned = false;
} kOperators[] = {
    {u"gt", kGreater},
    {u"lt", kLess},
    {u"eq", kEqual},
    {u"ne", kLess | kGreater},
    {u"ge", kGreater | kEqual},
    {u"le", kLess | kEqual},
    {u"==", kEqual},
    {u"ugt", kGreater, true},
    {u"ult", kLess, true},
    {u"uge", kGreater | kEqual, true},
    {u"ule", kLess | kEqual, true},
};

template <class T>
Order OrderOf(T First, T Second) {
  if (First == Second)
    return kEqual;
  return First < Second ? kLess : kGreater;
}

// Words compare as numbers only if both are numbers and ForceString is off. So "10" is greater
// than "9" as a number, but less as text, where '1' comes before '9'.
Order Compare(const Text& First, const Text& Second, bool Unsigned, ComparisonStyle Style) {
  const auto FirstNumber = NumberOf(First);
  const auto SecondNumber = NumberOf(Second);
  if (FirstNumber && SecondNumber && !Style.ForceString)
    return Unsigned ? OrderOf<UINT64>(*FirstNumber, *SecondNumber) : OrderOf<INT64>(*FirstNumber, *SecondNumber);
  if (Style.CaseInsensitive)
    return OrderOf<INTN>(CompareTextIgnoringCase(First.CStr(), Second.CStr()), 0);
  return OrderOf(First.View(), Second.View());
}

Failure BadSyntaxIn(const Invocation& Call, const CHAR16* Word) {
  return Call.FailPlainly(SHELL_INVALID_PARAMETER, IfText.BadSyntaxIn, Word);
}

// The word itself, or the status that an error function stands for.
Result<Text> Operand(const Invocation& Call, TextView Word) {
  for (const auto& [Name, Class] : kErrorFunctions) {
    const auto Rest = AfterOpening(Word, Name);
    if (!Rest)
      continue;
    // Without a ")" this is npos, and substr then takes the whole rest, so the check can wait
    // until after the parse.
    const UINTN Closing = Rest->find(u')');
    const Result<UINT64> Code = ParseUint64Text(Rest->substr(0, Closing));
    if (Closing == TextView::npos || !Code)
      return BadSyntaxIn(Call, Name);
    // The remainder keeps the code out of the four class bits: efierror(2) gives
    // 0x8000000000000002. The "0x" also makes the text begin with a digit, as NumberOf demands.
    return Checked(Format(u"0x%Lx", Class << kStatusClassShift | *Code % (UINT64{1} << kStatusClassShift)));
  }
  return Checked(Text(Word));
}

Result<bool> EvaluateComparison(const Invocation& Call, WordList Test, ComparisonStyle Style) {
  const Text Compare1 = TRY(Operand(Call, Test[0]));
  // Equality shows that the word was taken as written and no error function was expanded.
  if (const bool Plain = Compare1 == Test[0]; Plain && Test.size() > 3)
    return Call.FailPlainly(SHELL_INVALID_PARAMETER, IfText.TextAfterComparison, Test[2]);
  const Text Compare2 = TRY(Operand(Call, Test[2]));

  for (const Operator& Candidate : kOperators)
    if (StartsWithKeyword(Test[1], Candidate.Name))
      return (Candidate.HoldsFor & Compare(Compare1, Compare2, Candidate.Unsigned, Style)) != 0;
  return Call.FailPlainly(SHELL_INVALID_PARAMETER, IfText.NoOperator, Test[1]);
}

Result<bool> EvaluateWithoutNot(const Invocation& Call, WordList Words, ComparisonStyle Style) {
  const TextView First = Words[0];
  // Drops the "and", "or" or "then" at the end. Words itself is never empty because of that word:
  // "not then" still leaves "then" for First, and an empty Test.
  const WordList Test = Words.first(Words.size() - 1);

  for (const auto& Function : kFunctions) {
    const auto Rest = AfterOpening(First, Function.Name);
    if (!Rest)
      continue;
    if (!Rest->ends_with(u')'))
      return BadSyntaxIn(Call, Function.NameInMessages);
    // The temporary Text lives to the end of the full expression, so the pointer stays valid
    // during the call.
    return Function.Holds(TRY(Text(Rest->substr(0, Rest->size() - 1))).CStr());
  }
  if (EqualIgnoringCase(First, u"exist") || EqualIgnoringCase(First, u"exists")) {
    if (Test.size() != 2)
      return BadSyntaxIn(Call, kExistInMessages);
    return DoesAnyFileMatch(Test[1]);
  }
  return Test.size() >= 3 ? EvaluateComparison(Call, Test, Style) : BadSyntaxIn(Call, Words[0]);
}

}  // namespace

// Comparing with Negated flips the answer only after a "not". A failure leaves through TRY before
// that, so it is never turned into a true test.
Result<bool> EvaluateTest(const Invocation& Call, WordList Words, ComparisonStyle Style) {
  const bool Negated = EqualIgnoringCase(Words[0], u"not");
  return TRY(EvaluateWithoutNot(Call, Words.subspan(Negated ? 1 : 0), Style)) != Negated;
}
