// The tests' own machine: running by turns, virtual time, and the leak check.
#include "platform/host/devices/storage/Volume.h"
#include "tests/support/MachineTest.h"

namespace {

using Harness = MachineTest;

// Drives the fixture's machine with the Probe and ResidentProbe images and with plain lambdas, and
// checks how the machine shares out turns, keeps time, and reports leaks and stops. Tests type
// keys or let time run, then look at the terminal, the clock or the exit status. StopReport turns
// a MachineStop thrown by an action into its text, and gives "no stop" when the action returns, so
// that one string comparison covers both outcomes. Restart separates scenarios that share a test.
std::string StopReport(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const MachineStop& Stop) {
    return Stop.what();
  }
  return "no stop";
}

TEST_F(Harness, AnApplicationRunsByTurnsWithTheTest) {
  Start("Probe", u"echo");
  Type("ab");
  EXPECT_EQ(Term().Row(0), "ab");
  const Duration Before = Now();
  RunFor(1h);
  // The application still waits for a key, so the hour passes with nothing to do, and the clock
  // moves by exactly that much.
  EXPECT_EQ(Now() - Before, 1h);
  EXPECT_TRUE(IsRunning());
  Type("c\n");
  EXPECT_EQ(Term().Row(0), "abc");
  EXPECT_EQ(ExitStatus(), EFI_SUCCESS);
}

TEST_F(Harness, AnApplicationThatPollsForKeysYieldsToo) {
  Start([] {
    EFI_INPUT_KEY Key;
    while (gST->ConIn->ReadKeyStroke(gST->ConIn, &Key) == EFI_NOT_READY)
      gBS->Stall(50);
    return Key.UnicodeChar == u'x' ? EFI_SUCCESS : EFI_NOT_FOUND;
  });
  EXPECT_TRUE(IsRunning());
  Type("x");
  EXPECT_EQ(ExitStatus(), EFI_SUCCESS);
}

TEST_F(Harness, WhatStaysOrWasCutShortIsNoLeak) {
  StartServices();
  ASSERT_SUCCESS(gBS->StartImage(Load("ResidentProbe", u"stay"), nullptr, nullptr));
  StartDriver("ResidentProbe");
  EXPECT_EQ(Leaks(), "");

  Restart();
  EXPECT_EQ(Run("Probe", u"reset"), EFI_ABORTED);
  EXPECT_EQ(ResetType(), EfiResetWarm);
  EXPECT_EQ(Leaks(), "");

  Restart();
  // The test ends while Probe waits for a key and still holds its byte of pool.
  Start("Probe", u"echo");
}

TEST_F(Harness, LeaksAreReportedWithTheirCulprit) {
  ExpectLeaks();
  ASSERT_SUCCESS(Run("Probe", u"leak"));
  RunFor(1s);  // the orphaned timer must not call into the unloaded code
  EFI_FILE_PROTOCOL* Root = nullptr;
  ASSERT_SUCCESS(AttachVolume().OpenVolume(&AttachVolume(), &Root));
  // Root is a variable on the stack and no pool block, so FreePool refuses it. The refusal appears
  // in the report as "the program freed", and the volume root that is never closed as the open
  // file.
  EXPECT_EQ(gBS->FreePool(&Root), EFI_INVALID_PARAMETER);

  const std::string Report = Leaks();
  for (const char* Line : {"Probe.efi left pool (1): 77 bytes", "Probe.efi left events (1): a timer",
                           "Probe.efi left protocols (1): 5d0c2e0b-", "files left open (1)", "the program freed"})
    EXPECT_TRUE(Report.contains(Line)) << Line << " is not in\n" << Report;
}

TEST_F(Harness, AssertionsAndHangsAreReported) {
  EXPECT_TRUE(StopReport([&] { Run("Probe", u"assert"); }).starts_with("ASSERT [Probe] Probe.cpp("));
  Restart();
  // Run waits for the application to end, but nobody types the Enter that echo needs.
  EXPECT_TRUE(StopReport([&] { Run("Probe", u"echo"); }).contains("hangs"));
  Restart();
  SetPatience(10s);
  const auto Spin = [] {
    for (;;)
      gBS->RestoreTPL(gBS->RaiseTPL(TPL_CALLBACK));
  };
  EXPECT_TRUE(StopReport(Spin).contains("hangs"));
}

}  // namespace
