// The test target itself, as iscsi-perf meets it: the accounts and the address rule that the tests of the initiator
// count on are in force, and a restarted target serves again.
#include <gtest/gtest.h>

#include "tests/support/IscsiTarget.h"

namespace {

// Logs in, reads for a second and logs out.
bool IscsiPerfLogsIn(const IscsiTarget& Target, std::string_view Credentials = {}, std::string_view Query = {}) {
  // A login counts if the process exits with zero and its output has the closing "finished."; a
  // run that ends without either counts as refused.
  PeerProcess Reader({"iscsi-perf", "-m", "1", "-b", "128", "-t", "1", Target.Url(Credentials, Query)});
  return Reader.Wait() == 0 && Reader.Output().contains("finished.");
}

// The cases below spell these names and secrets out again inside the URLs, as in
// "initiator%initiator-12@", so a change here must be made there too.
const IscsiTarget::Account kInitiator = {"initiator", "initiator-12"};
const IscsiTarget::Account kTarget = {"target", "target-12345"};

TEST(TgtdTarget, AsksForWhatItWasGiven) {
  const NetworkNamespace Namespace;
  REQUIRE_NAMESPACE(Namespace);
  const struct {
    const char* Case;
    IscsiTarget::Settings Settings;
    const char* Credentials;
    const char* Query;
    bool LogsIn;
  } Cases[] = {
      {"open", {}, "", "", true},
      {"CHAP, none given", {.Incoming = kInitiator}, "", "", false},
      {"CHAP", {.Incoming = kInitiator}, "initiator%initiator-12@", "", true},
      {"CHAP, wrong secret", {.Incoming = kInitiator}, "initiator%initiator-13@", "", false},
      {"mutual CHAP",
       {.Incoming = kInitiator, .Outgoing = kTarget},
       "initiator%initiator-12@",
       "?target_user=target&target_password=target-12345",
       true},
      {"mutual CHAP, the target's secret wrong",
       {.Incoming = kInitiator, .Outgoing = kTarget},
       "initiator%initiator-12@",
       "?target_user=target&target_password=target-12346",
       false},
      {"another address allowed", {.AllowedInitiator = "192.168.77.2"}, "", "", false},
  };
  // The target is built inside the loop, so one case's accounts and address rule are gone before
  // the next target starts. The namespace stands outside the loop and outlives them all.
  for (const auto& [Case, Settings, Credentials, Query, LogsIn] : Cases) {
    const IscsiTarget Target(Settings);
    REQUIRE_NAMESPACE(Target);
    EXPECT_EQ(IscsiPerfLogsIn(Target, Credentials, Query), LogsIn) << Case << '\n' << Target.Log();
  }
}

TEST(TgtdTarget, ServesTheSameDiskAfterARestart) {
  const NetworkNamespace Namespace;
  REQUIRE_NAMESPACE(Namespace);
  IscsiTarget Target({.Incoming = kInitiator});
  REQUIRE_NAMESPACE(Target);
  // Written before the kill, so that the last check shows the restarted target on the same data
  // and not on a fresh disk.
  Target.WriteDisk(4096, "kept");
  Target.Kill();
  // A failed login here shows that the target is really down; otherwise the success after Restart
  // could come from the process that was meant to be gone.
  EXPECT_FALSE(IscsiPerfLogsIn(Target, "initiator%initiator-12@"));
  Target.Restart();
  ASSERT_TRUE(Target.Problem().empty()) << Target.Problem();
  EXPECT_TRUE(IscsiPerfLogsIn(Target, "initiator%initiator-12@")) << Target.Log();
  EXPECT_EQ(Target.ReadDisk(4096, 4), "kept");
}

}  // namespace
