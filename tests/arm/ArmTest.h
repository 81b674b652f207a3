// The fixture for the Arm machine: the images of build/arm on U-Boot in QEMU, with a disk of the test's own.
// A wait that the machine does not answer within a minute fails the test, which then shows the serial console.
#pragma once

#include "tests/support/MachineTest.h"
#include "tests/support/pty/PseudoTerminal.h"

class ArmTest : public testing::Test {
 protected:
  void SetUp() override { Install({}); }
  void TearDown() override;

  // Files of FS0:, by names such as "dir/a.txt", while the machine is off. ReadFile gives "(missing)" for no file.
  void WriteFile(const std::string& Name, std::string_view Bytes);
  std::string ReadFile(const std::string& Name);
  void RemoveFile(const std::string& Name);
  void CopyFixture(const std::string& Image);

  // Application is "Shell" or "Frontdesk", and any arguments.
  void PowerOn(const std::string& Application);
  void AwaitPowerOff();

  // Types the keys, then waits until the screen shows Text. Throws if it never does, so that the test stops there.
  void Type(std::string Keys, std::string_view Text);
  std::string Screen() const { return mConsole->Rows(); }

  // A whole boot that runs Lines in FS0: with echo off, and gives what they printed, with "\n" line ends.
  std::string Script(const std::string& Lines);

  // QEMU's -netdev, and further options of QEMU's such as -device ones.
  std::string Network = "user,restrict=on";
  std::vector<std::string> Options;
  // U-Boot's own environment in place of the one that starts Brimwick's loader, as after a user has reset it.
  bool UBootDefaults = false;

 private:
  void Install(const std::string& Application);

  const ScratchDirectory mScratch;
  const std::string mDisk = mScratch / "disk.img";
  const std::string mVolume = mDisk + "@@1M";
  std::optional<PseudoTerminal> mConsole;
};
