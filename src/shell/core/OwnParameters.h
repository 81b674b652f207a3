// The shell parameters instance on the shell's own image handle, and the switches that its arguments hold.
#pragma once

#include "lib/base/Protocol.h"
#include "shell/core/Nesting.h"
#include "shell/core/Splitting.h"

// A shell that finds an instance on its handle was started by another shell. It takes over that instance's standard
// files, and its place until this object goes.
class OwnParameters : Pinned {
 public:
  ~OwnParameters();

  EFI_STATUS Install();

  // Fills ShellInfoObject.ShellInitSettings. An unknown switch is reported, and is EFI_INVALID_PARAMETER.
  EFI_STATUS ParseSwitches() const;

 private:
  EFI_STATUS ReadArguments();

  Text mLine;
  Result<ArgumentVector> mArguments;
  EFI_SHELL_PARAMETERS_PROTOCOL mInstance{};
  EFI_SHELL_PARAMETERS_PROTOCOL* mParentShellParameters = nullptr;
  InstalledProtocol mInstalled;
  NestingRecord mNesting;  // Used when no outer shell has one.
};
