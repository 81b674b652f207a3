// What the parts of the interpreter share for as long as the shell runs.
#pragma once

#include "lib/base/DevicePath.h"
#include "uefi/TableHeader.h"
#include "uefi/protocol/Shell.h"

inline constexpr UINTN kDefaultDelaySeconds = 5;

struct StartupSwitches {
  bool SwitchStartup = false;
  bool SwitchNoStartup = false;
  bool SwitchNoConsoleOut = false;
  bool SwitchNoConsoleIn = false;
  bool SwitchNoInterrupt = false;
  bool SwitchNoMap = false;
  bool SwitchNoVersion = false;
  bool SwitchDelay = false;
  bool SwitchExit = false;
  bool SwitchNoNest = false;
  UINTN DelaySeconds = kDefaultDelaySeconds;
  Text FileName;  // With FileOptions, the command line to run in place of startup.nsh.
  Text FileOptions;
};

// One running pipe stage. A file is nullptr where the stage keeps the shell's own.
struct SPLIT_LIST {
  SHELL_FILE_HANDLE SplitStdOut = nullptr;
  SHELL_FILE_HANDLE SplitInput = nullptr;
};

class ConsoleLogState;

struct ShellGlobalState {
  EFI_SHELL_PARAMETERS_PROTOCOL* NewShellParametersProtocol = nullptr;  // Redirection swaps its three files.
  EFI_SHELL_PROTOCOL* NewEfiShellProtocol = nullptr;
  bool PageBreakEnabled = false;
  bool IsRootInstance = false;
  StartupSwitches ShellInitSettings;
  Vector<Text> PerCommandBuffers;  // See KeepUntilCommandEnds.
  Vector<Text> LineHistory;
  bool InsertModeOn = true;
  EFI_HII_HANDLE ShellHiiHandle = nullptr;
  UINTN ScrollbackScreens = 3;
  DevicePath ShellImageDevicePath;  // The device that holds the shell's image,
  DevicePath ShellFileDevicePath;   // and the image's place on it.
  ConsoleLogState* ConsoleInfo = nullptr;
  const SPLIT_LIST* SplitList = nullptr;  // The innermost stage.
  volatile bool OutputHalted = false;     // Set by the Ctrl-S notification.
};

extern ShellGlobalState ShellInfoObject;

// For texts that the shell protocol lends to its callers: they last until the running command line ends. Gives
// nullptr for a failed text and when the pool has run out.
const CHAR16* KeepUntilCommandEnds(Text Lent);

// One command line's share of those texts, which ends with the scope.
class CommandBuffers : Pinned {
 public:
  CommandBuffers() : mEarlier(ShellInfoObject.PerCommandBuffers.size()) {}
  ~CommandBuffers() { ShellInfoObject.PerCommandBuffers.Truncate(mEarlier); }

 private:
  const UINTN mEarlier;
};
