// A command's standard files: those of the running pipe stage, and those that its own line names.
#pragma once

#include "lib/base/File.h"
#include "shell/core/FileConsole.h"
#include "shell/core/RedirectionSyntax.h"

// Whatever it replaces, in the shell's parameters and in the system table, is put back when the scope ends.
class Redirection : Pinned {
 public:
  Redirection();
  ~Redirection();

  // Cuts Line at its first operator. It prints why it fails, and the command must not run then.
  EFI_STATUS Apply(Text& Line);

 private:
  // A console of the system table, and the file behind the one that stands in for it.
  template <class Protocol, class StandIn>
  struct Replaced {
    Protocol* Console = nullptr;
    EFI_HANDLE Handle = nullptr;
    File Opened;
    Owned<StandIn> Substitute;

    void Replace(Protocol*& TableConsole, EFI_HANDLE& TableHandle, Owned<StandIn> New);
    void Restore(Protocol*& TableConsole, EFI_HANDLE& TableHandle);
  };
  using ReplacedInput = Replaced<EFI_SIMPLE_TEXT_INPUT_PROTOCOL, FileConsoleIn>;
  using ReplacedOutput = Replaced<EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL, FileConsoleOut>;

  EFI_STATUS Open(const RedirectTargets& Targets);
  EFI_STATUS RedirectOutput(Stream Which, const RedirectTarget& Target);
  EFI_STATUS RedirectInput(const RedirectTarget& Target);

  EFI_SHELL_PARAMETERS_PROTOCOL& mParameters;
  const SHELL_FILE_HANDLE mStdIn, mStdOut, mStdErr;
  ReplacedInput mIn;
  ReplacedOutput mOut, mErr;
};
