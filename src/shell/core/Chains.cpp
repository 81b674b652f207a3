// The order in which the shell's libraries and command sets are set up and taken down.
#include "shell/core/Chains.h"

#include "lib/base/Debug.h"
#include "lib/hii/Hii.h"
#include "shell/commands/bcfg/BcfgSet.h"
#include "shell/commands/debug1/Debug1.h"
#include "shell/commands/driver1/Driver1.h"
#include "shell/commands/level1/Level1.h"
#include "shell/commands/level2/Level2.h"
#include "shell/commands/level3/Level3.h"
#include "shell/commands/network1/Network1.h"
#include "shell/library/Collation.h"
#include "shell/library/GuidNames.h"
#include "shell/library/Handles.h"
#include "shell/library/Mappings.h"
#include "shell/library/OpenFiles.h"

namespace {

void Report(EFI_STATUS Status) {
  if (EFI_ERROR(Status))
    PlatDebugPrint(DEBUG_ERROR, "\nASSERT_EFI_ERROR (Status = %r)\n", EFI_DEVICE_ERROR);
}

// bcfg belongs to the diagnostic profile where there is one.
EFI_STATUS SetUpBcfgCommand() {
  BcfgSet.ProfileName = Debug1.HiiHandle != nullptr ? Debug1.ProfileName : u"Install1";
  return RegisterCommandSet(BcfgSet);
}

}  // namespace

void RunLibraryConstructors() {
  LocateHiiServices();
  Report(SelectCollationProtocol());
  for (CommandSet* const Set : {&Level2, &Level1, &Level3, &Driver1, &Debug1})
    Report(RegisterCommandSet(*Set));
  Report(SetUpBcfgCommand());
  Report(RegisterCommandSet(Network1));
}

void RunLibraryDestructors(EFI_HANDLE ImageHandle) {
  UnregisterCommandSets();
  ForgetGuidNames();
  ForgetHandleIndexes();
  FreeMappings();
  ForgetAllOpenFiles();
  ForgetCollationProtocol();
  ReleaseShellProtocols(ImageHandle);
}
