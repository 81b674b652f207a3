// Finding a line's pipe and running its two sides.
#include "shell/core/Pipes.h"

#include "shell/core/CommandLine.h"
#include "shell/core/Nesting.h"
#include "shell/core/ShellState.h"
#include "shell/core/SpecialFiles.h"
#include "shell/core/Splitting.h"

namespace {

// A double quote without a partner encloses nothing.
UINTN FindPipe(TextView Line) {
  UINTN Pipe = FindUnescapedChar(Line, u'|');
  for (UINTN From = 0; Pipe != kNowhere;) {
    const UINTN Open = FindUnescapedChar(Line.substr(0, Pipe), kQuote, From);
    const UINTN Close = Open != kNowhere ? FindUnescapedChar(Line, kQuote, Open + 1) : kNowhere;
    if (Close == kNowhere)
      break;
    From = Close + 1;
    if (Pipe < From)
      Pipe = FindUnescapedChar(Line, u'|', From);
  }
  return Pipe;
}

}  // namespace

std::optional<PipeParts> SplitAtPipe(TextView Line) {
  const UINTN Pipe = FindPipe(Line);
  if (Pipe == kNowhere)
    return std::nullopt;
  TextView Right = Line.substr(Pipe + 1);
  const bool IsAscii = Right == u"a" || Right.starts_with(u"a ");
  Right.remove_prefix(IsAscii ? 1 : 0);
  return PipeParts{Trim(Line.substr(0, Pipe)), Trim(Right), !IsAscii};
}

EFI_STATUS RunPipedCommands(TextView Line, EFI_STATUS& ExitStatus) {
  const auto Parts = SplitAtPipe(Line);
  if (!Parts || Parts->Left.empty() || Parts->Right.empty())
    return EFI_INVALID_PARAMETER;

  // This line may itself be in a stage, whose input goes to the left part and whose output comes from the right.
  const SPLIT_LIST Enclosing = ShellInfoObject.SplitList != nullptr ? *ShellInfoObject.SplitList : SPLIT_LIST{};
  const File Between = TRY(NewMemoryFile(Parts->IsUnicode));
  SPLIT_LIST Stage{.SplitStdOut = Between.Get(), .SplitInput = Enclosing.SplitInput};
  const ScopedValue Innermost(ShellInfoObject.SplitList, &Stage);
  TRY(ExecuteCommandLine(Parts->Left, &ExitStatus));
  if (gNesting->Exceeded)
    return EFI_OUT_OF_RESOURCES;

  TRY(Between->SetPosition(Between.Get(), 0));
  Stage = {.SplitStdOut = Enclosing.SplitStdOut, .SplitInput = Between.Get()};
  return ExecuteCommandLine(Parts->Right, &ExitStatus);
}
