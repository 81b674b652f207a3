// The sample bus driver, which speaks the second versions of the protocols.
#include "tests/shell/driver1/sample/SampleDriver.h"
#include "uefi/SystemTable.h"

EFI_STATUS SampleBusEntry(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  return InstallSampleDriver(
      {SampleHub::Guid, /*SecondVersion=*/true, 0x20, u"Hub driver", u"Pilote du concentrateur"});
}
