// Checking and converting the numbers on a command line.
#include "shell/library/Numbers.h"

#include "lib/base/Parse.h"

namespace {

TextView WithoutLeading(CHAR16 Character, TextView Whole) {
  return Whole.substr(std::min(Whole.find_first_not_of(Character), Whole.size()));
}

// Removes leading zeros, and an "x" that follows one. Tells whether there was such an "x".
bool TakeZerosAndHexMark(TextView& Rest) {
  const bool HadZero = Rest.starts_with(u'0');
  Rest = WithoutLeading(u'0', Rest);
  return HadZero && (TakePrefix(Rest, u"x") || TakePrefix(Rest, u"X"));
}

}  // namespace

bool CheckNumberSyntax(TextView Number, NumberForm Form) {
  if (Form.StopAtBlank)
    Number = Number.substr(0, Number.find(u' '));
  TakePrefix(Number, u"-");
  const bool Hex = TakeZerosAndHexMark(Number) || Form.AsHex;
  return std::all_of(Number.begin(), Number.end(), [&](CHAR16 Character) {
    return (Hex ? IsHexDigitChar(Character) : IsDigit(Character)) || (Form.AllowColons && Character == u':');
  });
}

Result<UINT64> ParseUint64Text(TextView Number, NumberForm Form) {
  Form.AllowColons = false;
  if (!Form.NoBareHex && !CheckNumberSyntax(Number, Form))
    Form.AsHex = true;
  if (Form.StopAtBlank)
    Number = WithoutLeading(u' ', Number);
  if (Number.empty() || !CheckNumberSyntax(Number, Form))
    return Failure(EFI_INVALID_PARAMETER);

  const bool Hex = TakeZerosAndHexMark(Number) || Form.AsHex;
  if (Hex && Number.starts_with(u' '))
    return Failure(EFI_INVALID_PARAMETER);
  const Result<UINT64> Value = TakeNumber(Number, Hex ? 16 : 10);
  if (StatusOf(Value) == EFI_UNSUPPORTED)
    return Failure(EFI_DEVICE_ERROR);
  return Value.value_or(0);
}

UINTN ParseUintnText(TextView Number) { return ParseUint64Text(Number, {.StopAtBlank = true}).value_or(MAX_UINTN); }
