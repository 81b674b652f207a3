// The Arm machine beside tgtd: QEMU runs inside the test's network namespace, on its tap device, where the target
// listens. The target lets in only the address 192.168.77.2 with the CHAP account "initiator", and its disk is at
// LUN 1.
#pragma once

#include <regex>

#include "tests/arm/ArmTest.h"
#include "tests/support/IscsiTarget.h"

struct ArmOnTgtd : ArmTest {
  static constexpr const char* kChapName = "initiator";
  static constexpr const char* kChapSecret = "initiator-12";

  void SetUp() override {
    REQUIRE_NAMESPACE(Namespace);
    REQUIRE_NAMESPACE(Target);
    ArmTest::SetUp();
    Network = std::string("tap,ifname=") + Namespace.kTapName + ",script=no,downscript=no";
    std::string Phrases;
    while (Phrases.size() < 512)
      Phrases += kPhrase;
    Target.WriteDisk(0, Phrases);
  }

  // In a boot of its own, map lists the target's disk and dblk shows the first block that the target was given.
  void ExpectTheDiskRead() {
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

  static constexpr const char* kPhrase = "iSCSI disk, LUN1";
  const NetworkNamespace Namespace;
  const IscsiTarget Target{{.Incoming = {{kChapName, kChapSecret}}, .AllowedInitiator = "192.168.77.2"}};
};
