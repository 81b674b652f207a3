// Printing to the running command's standard output. Beside the formatter's directives, the printed text may hold the
// colour escapes %H (white), %E (yellow), %B (light blue), %V (light green) and %N (as it was); "^%" shows as "%".
// They count in the arguments too, so text that must come out as it stands goes through WriteToStandardOutput.
#pragma once

#include "lib/base/Text.h"

EFI_STATUS WriteToStandardOutput(TextView Output);

// One print is cut at this many characters.
inline constexpr UINTN kLongestPrint = 7999;

EFI_STATUS PrintWithAttributeEscapes(TextView Pattern, FormatArguments Arguments);

// A Language of nullptr is the platform's. EFI_DEVICE_ERROR when there is no such string.
EFI_STATUS PrintHiiMessageList(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID Message, FormatArguments Arguments,
                               const CHAR8* Language = nullptr);

void MoveCursorTo(UINTN Column, UINTN Row);
void MoveCursorToLineStart();

EFI_STATUS Print(TextView Pattern, const auto&... Arguments) {
  return PrintWithAttributeEscapes(Pattern, PackArguments(Arguments...));
}

EFI_STATUS PrintFormatAt(UINTN Column, UINTN Row, TextView Pattern, const auto&... Arguments) {
  MoveCursorTo(Column, Row);
  return Print(Pattern, Arguments...);
}

EFI_STATUS PrintHiiMessage(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID Message, const auto&... Arguments) {
  return PrintHiiMessageList(HiiHandle, Message, PackArguments(Arguments...));
}

// Sixteen bytes to a line, after the offset and before the same bytes as characters.
void PrintHexDump(UINTN Indent, UINTN Offset, ConstByteSpan Data);
void AppendHexDumpText(Text& Destination, ConstByteSpan Data);

// Prints the named sections of a command's help, or with nullptr all of them.
EFI_STATUS ShowCommandUsage(const CHAR16* CommandName, const CHAR16* Sections, bool PrintCommandName);

// With KeepAfterCaret an occurrence that follows a "^" stays.
[[nodiscard]] Text CopyWithReplacement(TextView Source, TextView SearchText, TextView Replacement,
                                       bool KeepAfterCaret = false);
