// The real Diskreach on U-Boot's network, against tgtd: QEMU runs inside the test's network namespace, on its tap
// device, where the target listens.
#include "tests/arm/ArmOnTgtd.h"
#include "tests/support/IscsiPort.h"

namespace {

TEST_F(ArmOnTgtd, DiskreachLogsInToTgtdAndDblkReadsTheDisk) {
  // Settings that a person saved in the form, and then the machine restarts.
  const IscsiPortSetup Port{.Chap = IscsiPortSetup::kOneWayChap, .ChapName = kChapName, .ChapSecret = kChapSecret};
  Script(Port.SetvarLines());
  ExpectTheDiskRead();
}

}  // namespace
