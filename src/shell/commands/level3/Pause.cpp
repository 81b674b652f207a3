// pause ends the script when it cannot ask, since what follows may have needed the user's consent.
#include "shell/commands/level3/Pause.h"

#include "shell/library/Prompt.h"
#include "shell/library/Script.h"

SHELL_STATUS CmdPause(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  if (const Invocation Call(Level3, u"pause"); !gShell->BatchIsActive())
    return Call.Fail(SHELL_UNSUPPORTED, PauseText.NotInScript);

  static constexpr OptionSpec kOptions[] = {{u"-q"}};
  const Invocation Call(Level3, u"pause", kOptions, {.Most = 0});
  if (!Call)
    return Call.Status();

  const auto Answer = Call.Has(u"-q") ? PromptForAnswer(PROMPT_QUIT_CONTINUE)
                                      : PromptForAnswerHii(PROMPT_QUIT_CONTINUE, Call.HiiHandle(), PauseText.Question);
  if (Answer.value_or(ANSWER_QUIT) != ANSWER_QUIT)
    return SHELL_SUCCESS;
  RequestExit(/*ScriptOnly=*/true, 0);
  return SHELL_ABORTED;
}
