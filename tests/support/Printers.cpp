// How the firmware's types read in a test's report.
#include "tests/support/Printers.h"

#include "lib/base/Format.h"
#include "platform/host/HostFile.h"

// Turns statuses and GUIDs into readable text; each EFI_STATUS goes through StatusText, whichever
// way it is printed.
std::string StatusText(EFI_STATUS Status) {
  char Name[32];
  PlatAsciiFormatToBuffer(Name, "%r", Status);
  return Name;
}

void PrintTo(EFI_STATUS Status, std::ostream* Out) { *Out << Status; }

void PrintTo(SHELL_STATUS Status, std::ostream* Out) {
  const auto Code = static_cast<UINTN>(Status);
  if (Status == SHELL_NOT_EQUAL)
    *Out << "Not Equal";
  else
    *Out << static_cast<EFI_STATUS>(Code == 0 ? 0 : Code | EFI_ERROR_BIT);
  *Out << " (shell status " << Code << ')';
}

void PrintTo(const EFI_GUID& Guid, std::ostream* Out) { *Out << GuidText(Guid); }

std::ostream& operator<<(std::ostream& Out, EFI_STATUS Status) { return Out << StatusText(Status); }
