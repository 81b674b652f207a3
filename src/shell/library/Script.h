// The scripts that are running, the echo state and the request to exit: what the script runner shares with the
// commands that steer it.
#pragma once

#include "lib/base/Text.h"

// A "for" loop under way. It walks Items when Step is 0, and otherwise counts.
struct ForLoopInfo {
  Text VariableName;
  bool DropVariableAtEnd = false;
  INT64 Current = 0;
  INT64 End = 0;
  INT64 Step = 0;
  Vector<Text> Items;
  UINTN NextItem = 0;
};

struct ScriptLine {
  UINTN LineNumber = 0;
  ::Text Text;
  Owned<ForLoopInfo> LoopState;
  bool ResetPending = false;  // The runner came here by advancing and not by a jump.
};

struct LoopVariable {
  Text Name;  // With its "%".
  Text Value;
};

struct ScriptFileRecord {
  // 0 once the script has run past its last line.
  UINTN ActiveLineNumber() const { return ActiveLine < Lines.size() ? Lines[ActiveLine].LineNumber : 0; }

  Text ScriptName;
  Vector<Text> Argv;
  Vector<ScriptLine> Lines;
  UINTN ActiveLine = 0;  // An index into Lines. When a command moves it, the runner goes on from there.
  Vector<LoopVariable> LoopVariables;
};

// Makes a script the innermost running one until the scope ends.
class [[nodiscard]] RunningScript : Pinned {
 public:
  explicit RunningScript(ScriptFileRecord& Script);
  ~RunningScript();

 private:
  ScriptFileRecord* const mCaller;
};

// nullptr when no script runs.
ScriptFileRecord* GetActiveScript();

// Whether a script's lines are shown as they run.
extern bool EchoEnabled;

// A second request cancels the first, which is how a request is consumed.
void RequestExit(bool ScriptOnly, UINT64 ErrorCode);
bool IsExitRequested();
bool ShellCommandGetScriptExit();
UINT64 GetExitCode();
