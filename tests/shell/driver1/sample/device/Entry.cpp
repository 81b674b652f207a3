// The sample device driver, which speaks the first versions of the protocols and has too long a name for a table.
#include "tests/shell/driver1/sample/SampleDriver.h"
#include "uefi/SystemTable.h"

EFI_STATUS SampleDeviceEntry(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  return InstallSampleDriver({kSamplePortGuid, /*SecondVersion=*/false, 0x10,
                              u"Lamp driver with a name that runs on and on", u"Pilote de lampe"});
}
