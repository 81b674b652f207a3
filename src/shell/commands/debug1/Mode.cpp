// mode only sets a size that the console itself offers, so the screen can never be left in a mode it lacks.
#include "shell/commands/debug1/Mode.h"

#include "uefi/protocol/SimpleTextOutput.h"

namespace {

// Lists the console's text modes, or switches to the one with a given number of columns and rows.
// CmdMode chooses between the two by the count of arguments, and both go through the mode numbers
// with SizeOfMode, so the user deals in sizes and never in numbers.
struct ModeSize {
  UINTN Columns, Rows;
  bool operator==(const ModeSize&) const = default;
};

// Empty when the console refuses the number, since not every mode below MaxMode has to be
// supported.
std::optional<ModeSize> SizeOfMode(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& Console, UINTN Mode) {
  ModeSize Size{};
  if (EFI_ERROR(Console.QueryMode(&Console, Mode, &Size.Columns, &Size.Rows)))
    return std::nullopt;
  return Size;
}

SHELL_STATUS ListModes(const Invocation& Call, EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& Console) {
  Call.Print(ModeText.Heading);
  for (UINTN Mode = 0; Mode < static_cast<UINTN>(Console.Mode->MaxMode); ++Mode)
    if (const auto Size = SizeOfMode(Console, Mode))
      Call.Print(ModeText.Row, Size->Columns, Size->Rows, Mode == static_cast<UINTN>(Console.Mode->Mode) ? u'*' : u' ');
  return SHELL_SUCCESS;
}

SHELL_STATUS SetModeOfSize(const Invocation& Call, EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& Console) {
  bool Valid = true;
  // Looks at both words before giving up, so that two bad ones are both named.
  for (const CHAR16* const Word : Call.Arguments())
    if (!IsNumberText(BoundedView(Word))) {
      Call.Complain(Debug1Text.InvalidArgument, Word);
      Valid = false;
    }
  if (Valid) {
    const ModeSize Wanted{ParseUintnText(BoundedView(Call[1])), ParseUintnText(BoundedView(Call[2]))};
    for (UINTN Mode = 0; Mode < static_cast<UINTN>(Console.Mode->MaxMode); ++Mode) {
      // An empty result also differs from Wanted, so unsupported modes are skipped by the same
      // test.
      if (SizeOfMode(Console, Mode) != Wanted)
        continue;
      if (!EFI_ERROR(Console.SetMode(&Console, Mode)))
        return SHELL_SUCCESS;
      Call.Complain(ModeText.SetFailed);
      break;
    }
  }
  return Call.Fail(SHELL_INVALID_PARAMETER, ModeText.NoMatch);
}

}  // namespace

SHELL_STATUS CmdMode(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  const Invocation Call(Debug1, u"mode", EmptyOptionTable, {.Most = 2});
  if (!Call)
    return Call.Status();
  // A size needs both columns and rows, so only none or two will do.
  if (Call.Count() == 1)
    return Call.TooFew();

  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& Console = *gST->ConOut;
  return Call.Count() == 0 ? ListModes(Call, Console) : SetModeOfSize(Call, Console);
}
