// The stack of running scripts, which lies in the runners' own frames, and the request to exit.
#include "shell/library/Script.h"

bool EchoEnabled = true;

namespace {

ScriptFileRecord* mActiveScript;

bool ExitRequested;
bool ExitScriptOnly;
UINT64 ExitCode;

}  // namespace

RunningScript::RunningScript(ScriptFileRecord& Script) : mCaller(std::exchange(mActiveScript, &Script)) {}

RunningScript::~RunningScript() { mActiveScript = mCaller; }

ScriptFileRecord* GetActiveScript() { return mActiveScript; }

void RequestExit(bool ScriptOnly, UINT64 ErrorCode) {
  ExitRequested = !ExitRequested;
  ExitScriptOnly = ExitRequested && ScriptOnly;
  ExitCode = ErrorCode;
}

bool IsExitRequested() { return ExitRequested; }

bool ShellCommandGetScriptExit() { return ExitScriptOnly; }

UINT64 GetExitCode() { return ExitCode; }
