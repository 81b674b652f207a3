// A console attribute holds the foreground in its low four bits, and the background in the three above.
#include "shell/commands/level3/Cls.h"

#include "uefi/protocol/SimpleTextOutput.h"

namespace {

constexpr UINTN kForegrounds = 16;
constexpr UINTN kBackgrounds = 8;

Result<UINTN> ReadColour(const Invocation& Call, TextView Word, UINTN MostDigits, UINTN Colours) {
  const UINTN Colour = ParseUintnText(Word);
  if (Word.size() > MostDigits || !std::ranges::all_of(Word, IsDigit) || Colour >= Colours)
    return Call.InvalidArgument(Word.data());
  return Colour;
}

}  // namespace

SHELL_STATUS CmdCls(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  const Invocation Call(Level3, u"cls", SfoOptionTable, {.Most = 2});
  if (!Call)
    return Call.Status();

  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* const Console = gST->ConOut;
  const UINTN Attribute = Console->Mode->Attribute;
  if (Call.Has(u"-sfo")) {
    TRY(Call.CheckCount(0, 0));
    Call.Print(ClsText.SfoHeader, Call.Name());
    Call.Print(ClsText.Record, Attribute, Attribute % kForegrounds, Attribute / kForegrounds % kBackgrounds);
    return SHELL_SUCCESS;
  }
  if (Call.Count() > 0) {
    const UINTN Background = TRY(ReadColour(Call, Call[1], 1, kBackgrounds));
    const UINTN Foreground = Call[2] ? TRY(ReadColour(Call, Call[2], 2, kForegrounds)) : Attribute % kForegrounds;
    Console->SetAttribute(Console, Background * kForegrounds + Foreground);
  }
  Console->ClearScreen(Console);
  return SHELL_SUCCESS;
}
