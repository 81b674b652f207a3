// Splitting a command line into arguments.
#include "shell/core/Splitting.h"

namespace {

// Removes the first argument from Rest and returns it as it was typed.
Result<TextView> TakeRawArgument(TextView& Rest) {
  SkipSpaces(Rest);
  if (Rest.empty())
    return Failure(EFI_INVALID_PARAMETER);

  bool Quoted = false;
  UINTN End = 0;
  for (; End < Rest.size() && (Quoted || Rest[End] != u' '); ++End) {
    if (Rest[End] == kEscape)
      ++End;
    else if (Rest[End] == kQuote)
      Quoted = !Quoted;
  }
  if (Quoted)
    return Failure(EFI_NOT_FOUND);

  const TextView Raw = Rest.substr(0, End);
  Rest.remove_prefix(Raw.size());
  return Raw;
}

// Writes Raw without its escapes and returns the end of what it wrote. Destination may be Raw itself.
CHAR16* Unescape(TextView Raw, bool StripQuotes, CHAR16* Destination) {
  for (UINTN Index = 0; Index < Raw.size(); ++Index) {
    if (Raw[Index] == kEscape) {
      if (++Index < Raw.size())
        *Destination++ = Raw[Index];
    } else if (Raw[Index] != kQuote || !StripQuotes) {
      *Destination++ = Raw[Index];
    }
  }
  return Destination;
}

}  // namespace

UINTN FindUnescapedChar(TextView Line, CHAR16 Wanted, UINTN From) {
  for (UINTN Index = From; Index < Line.size(); ++Index) {
    if (Line[Index] == kEscape)
      ++Index;
    else if (Line[Index] == Wanted)
      return Index;
  }
  return kNowhere;
}

UINTN FindUnescapedText(TextView Line, TextView Wanted, UINTN From) {
  for (;;) {
    const UINTN Found = Line.find(Wanted, From);
    if (Found == kNowhere || Found == From || Line[Found - 1] != kEscape)
      return Found;
    From = Found + 1;
  }
}

Result<Text> TakeNextArgument(TextView& Rest, bool StripQuotes) {
  Text Argument = TRY(Text(TRY(TakeRawArgument(Rest))));
  Argument.Truncate(Unescape(Argument, StripQuotes, Argument.begin()) - Argument.begin());
  return Argument;
}

void UnescapeCommentMarks(Text& Line) {
  for (UINTN Index = 0; (Index = Line.View().find(u"^#", Index)) != kNowhere; ++Index)
    Line.Erase(Index);
}

EFI_STATUS ArgumentVector::SetName(Text Name) {
  TRY(Name);
  if (mArguments.empty())
    TRY(mArguments.Resize(1));
  mName = std::move(Name);
  mArguments[0] = mName.begin();
  return EFI_SUCCESS;
}

Result<ArgumentVector> SplitLineIntoArguments(TextView Line, bool StripQuotes) {
  ArgumentVector Split;
  TextView Rest = Trim(Line);
  if (Rest.empty())
    return Split;

  // Each terminator but the last takes the place of a blank.
  TRY(Split.mCharacters.Resize(Rest.size() + 1));
  TRY(Split.mArguments.Reserve(std::count(Rest.begin(), Rest.end(), u' ') + 1));
  for (CHAR16* Next = Split.mCharacters.data(); !Rest.empty();) {
    const auto Raw = TakeRawArgument(Rest);
    if (!Raw)
      return Failure(EFI_INVALID_PARAMETER);
    TRY(Split.mArguments.Append(Next));
    Next = Unescape(*Raw, StripQuotes, Next) + 1;
  }
  return Split;
}
