// The shell protocol's instance, and its publication.
#pragma once

#include "lib/base/Event.h"
#include "lib/base/Protocol.h"
#include "uefi/protocol/Shell.h"

// While it lives, this shell's instance is the one that every image finds: a nested shell takes the place of each
// instance that was there before it, and puts them back when it ends.
class PublishedShellProtocol : Pinned {
 public:
  ~PublishedShellProtocol();

  EFI_STATUS Publish();

 private:
  struct DisplacedShellInstance {
    EFI_HANDLE Handle;
    EFI_SHELL_PROTOCOL* Interface;
  };

  Event mExecutionBreak;
  InstalledProtocol mInstalled;
  Vector<DisplacedShellInstance> mOldShellList;
};
