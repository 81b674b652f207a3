// The print worker with its colour escapes, and what is printed through it.
#include "shell/library/Print.h"

#include "lib/base/Strings.h"
#include "lib/hii/Hii.h"
#include "shell/library/OlderShell.h"
#include "uefi/protocol/SimpleTextOutput.h"

namespace {

constexpr UINTN kBackgroundBits = 0x70;

// The attribute that "%" and this letter stand for, in a print that began in the attribute Starting.
std::optional<UINTN> AttributeOfEscape(CHAR16 Letter, UINTN Starting = 0) {
  const UINTN Background = Starting & kBackgroundBits;
  switch (Letter) {
    case u'N': return Starting;
    case u'E': return Background | EFI_YELLOW;
    case u'H': return Background | EFI_WHITE;
    case u'B': return Background | EFI_LIGHTBLUE;
    case u'V': return Background | EFI_LIGHTGREEN;
    default: return std::nullopt;
  }
}

// The colour escapes are given a second "%", so that the formatter leaves them as they were.
Text FormatKeepingEscapes(TextView Pattern, FormatArguments Arguments) {
  Text Protected(Pattern);
  for (UINTN Index = Protected.size(); Index > 1; --Index)
    if (Pattern[Index - 2] == u'%' && AttributeOfEscape(Pattern[Index - 1]))
      Protected.Insert(Index - 1, u"%");
  if (EFI_ERROR(Protected.Status()))
    return Protected;

  Text Formatted;
  Formatted.AppendFormatList(Protected, Arguments);
  if (Formatted.size() > kLongestPrint)
    Formatted.Truncate(kLongestPrint);
  return Formatted;
}

EFI_STATUS WriteWithEscapes(TextView Output, UINTN StartingAttribute) {
  UINTN Written = 0;
  const auto WriteUpTo = [&](UINTN End) { return WriteToStandardOutput(Output.substr(Written, End - Written)); };

  for (UINTN Percent = Output.find(u'%'); Percent != TextView::npos; Percent = Output.find(u'%', Percent + 1)) {
    const CHAR16 Letter = Percent + 1 < Output.size() ? Output[Percent + 1] : u'\0';
    if (Percent > 0 && Output[Percent - 1] == u'^') {
      TRY(WriteUpTo(Percent));
      Written = Percent;
      if (const auto& Mode = *gST->ConOut->Mode; Mode.CursorColumn > 0)
        MoveCursorTo(Mode.CursorColumn - 1, Mode.CursorRow);
    } else if (const auto Attribute = AttributeOfEscape(Letter, StartingAttribute)) {
      TRY(WriteUpTo(Percent));
      Written = Percent + 2;
      gST->ConOut->SetAttribute(gST->ConOut, *Attribute);
    }
  }
  return WriteUpTo(Output.size());
}

// A row's offset has as many digits as it needs, and never fewer than eight, so that an address above 4 GiB is
// shown whole.
void ForEachDumpLine(UINTN Indent, UINTN Offset, ConstByteSpan Data, CHAR8 LastPrintable,
                     FunctionRef<void(TextView Pattern, FormatArguments)> Put) {
  constexpr UINTN kBytesPerLine = 16;
  constexpr UINTN kColumnsPerByte = 3;
  for (UINTN Start = 0; Start < Data.size(); Start += kBytesPerLine) {
    CHAR8 Hex[kColumnsPerByte * kBytesPerLine + 1] = {};
    CHAR8 Characters[kBytesPerLine + 1] = {};
    for (UINTN Index = 0; Index < std::min(kBytesPerLine, Data.size() - Start); ++Index) {
      const UINT8 Byte = Data[Start + Index];
      PlatAsciiFormatToBuffer(std::span(Hex).subspan(kColumnsPerByte * Index), "%02X%c", Byte,
                              Index + 1 == kBytesPerLine / 2 ? '-' : ' ');
      Characters[Index] = Byte >= ' ' && Byte <= LastPrintable ? static_cast<CHAR8>(Byte) : '.';
    }
    Put(u"%*a%08LX: %-48a *%a*\r\n", PackArguments(Indent, "", Offset + Start, Hex, Characters));
  }
}

}  // namespace

EFI_STATUS WriteToStandardOutput(TextView Output) {
  if (Output.empty())
    return EFI_SUCCESS;
  if (gShell != nullptr && gShellParameters != nullptr)
    return WriteOpenFile(gShellParameters->StdOut, BytesOfElements(Output));
  return mEfiShellInterface != nullptr ? OlderWriteToStandardOutput(Output) : EFI_UNSUPPORTED;
}

EFI_STATUS PrintWithAttributeEscapes(TextView Pattern, FormatArguments Arguments) {
  const Text Output = TRY(FormatKeepingEscapes(Pattern, Arguments));
  const INT32 StartingAttribute = gST->ConOut->Mode->Attribute;
  const EFI_STATUS Status = WriteWithEscapes(Output, StartingAttribute);
  if (gST->ConOut->Mode->Attribute != StartingAttribute)
    gST->ConOut->SetAttribute(gST->ConOut, StartingAttribute);
  return Status;
}

EFI_STATUS PrintHiiMessageList(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID Message, FormatArguments Arguments,
                               const CHAR8* Language) {
  const Result<Text> Pattern = LookupHiiString(HiiHandle, Message, BoundedView(Language));
  return Pattern ? PrintWithAttributeEscapes(*Pattern, Arguments) : EFI_DEVICE_ERROR;
}

void MoveCursorTo(UINTN Column, UINTN Row) { gST->ConOut->SetCursorPosition(gST->ConOut, Column, Row); }

void MoveCursorToLineStart() { MoveCursorTo(0, gST->ConOut->Mode->CursorRow); }

// Dumped bytes are not searched for escapes: a "%H" among them is data, and has its two columns.
void PrintHexDump(UINTN Indent, UINTN Offset, ConstByteSpan Data) {
  Text Line;
  ForEachDumpLine(Indent, Offset, Data, '~', [&](TextView Pattern, FormatArguments Arguments) {
    WriteToStandardOutput(Line.Clear().AppendFormatList(Pattern, Arguments));
  });
}

void AppendHexDumpText(Text& Destination, ConstByteSpan Data) {
  ForEachDumpLine(/*Indent=*/4, /*Offset=*/0, Data, 'z', [&](TextView Pattern, FormatArguments Arguments) {
    Destination.AppendFormatList(Pattern, Arguments);
  });
}

EFI_STATUS ShowCommandUsage(const CHAR16* CommandName, const CHAR16* Sections, bool PrintCommandName) {
  if (gShell == nullptr)
    return EFI_UNSUPPORTED;
  Owned<CHAR16> HelpText;
  TRY(gShell->GetHelpText(CommandName, Sections, HelpText.Out()));
  TextView Help = BoundedView(HelpText.Get());
  if (Help.empty())
    return EFI_NOT_FOUND;

  Help = Help.substr(0, Help.find_last_not_of(u"\r\n ") + 1);
  if (PrintCommandName)
    Print(u"%H%-14s%N- %s\r\n", CommandName, Help);
  else
    Print(u"%N%s\r\n", Help);
  return EFI_SUCCESS;
}

Text CopyWithReplacement(TextView Source, TextView SearchText, TextView Replacement, bool KeepAfterCaret) {
  Text Copy;
  UINTN Copied = 0;
  UINTN Found = SearchText.empty() ? TextView::npos : Source.find(SearchText);
  while (Found != TextView::npos) {
    // A protected occurrence is kept whole: none of it starts another.
    if (!(KeepAfterCaret && Found > 0 && Source[Found - 1] == u'^')) {
      Copy.Append(Source.substr(Copied, Found - Copied)).Append(Replacement);
      Copied = Found + SearchText.size();
    }
    Found = Source.find(SearchText, Found + SearchText.size());
  }
  Copy.Append(Source.substr(Copied));
  return Copy;
}
