// The prompt and the error line.
#include "shell/core/CorePrint.h"

#include "shell/core/Environment.h"
#include "shell/library/Script.h"

void PrintPrompt() {
  const ShellVariableNode* const Directory = FindShellVariable(u"cwd");
  if (Directory != nullptr && Directory->Value.size() > 1)
    Say(CoreText.DirectoryPrompt, Directory->Value);
  else
    Say(CoreText.ShellPrompt);
}

EFI_STATUS ReportError(EFI_STATUS Status) {
  const ScriptFileRecord* const Script = GetActiveScript();
  if (Script != nullptr && Script->ActiveLineNumber() != 0)
    Say(CoreText.ScriptError, Status, Script->ActiveLineNumber());
  else
    Say(CoreText.CommandError, Status);
  return Status;
}
