// The real Diskreach on U-Boot's network, against tgtd: QEMU runs inside the test's network namespace, on its tap
// device, where the target listens.
#include <regex>

#include "tests/arm/ArmTest.h"
#include "tests/support/IscsiPort.h"

namespace {

struct DiskreachOnArm : ArmTest {
  void SetUp() override {
    REQUIRE_NAMESPACE(Namespace);
    ArmTest::SetUp();
    Network = std::string("tap,ifname=") + Namespace.kTapName + ",script=no,downscript=no";
  }

  const NetworkNamespace Namespace;
};

TEST_F(DiskreachOnArm, LogsInToTgtdAndDblkReadsTheDisk) {
  const IscsiTarget Target({.Incoming = {{"initiator", "initiator-12"}}, .AllowedInitiator = "192.168.77.2"});
  REQUIRE_TARGET(Target);
  std::string Phrases;
  while (Phrases.size() < 512)
    Phrases += "iSCSI disk, LUN1";
  Target.WriteDisk(0, Phrases);

  // Settings that a person saved in the form, and then the machine restarts.
  const IscsiPortSetup Port{.Chap = IscsiPortSetup::kOneWayChap, .ChapName = "initiator", .ChapSecret = "initiator-12"};
  Script(Port.SetvarLines());

  // Each disk is shown, since the name that map gives the target's is known only at the prompt.
  const std::string Said = Script("map -r\nfor %a run (0 7)\n  dblk blk%a:\nendfor\n");
  EXPECT_TRUE(std::regex_search(
      Said, std::regex(R"(BLK\d+: Alias\(s\):\n +\S*/iSCSI\()" + std::string(IscsiTarget::kName) + ",")))
      << Said << Target.Log();
  EXPECT_TRUE(Said.contains("\n  00000000: 69 53 43 53 49 20 64 69-73 6B 2C 20 4C 55 4E 31  *iSCSI disk, LUN1*\n"))
      << Said;
  EXPECT_TRUE(Said.contains("\n  000001F0: 69 53 43 53 49 20 64 69-73 6B 2C 20 4C 55 4E 31  *iSCSI disk, LUN1*\n"))
      << Said;
}

}  // namespace
