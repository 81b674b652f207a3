// Handing the machine to an operating system: a loader of our own, started as a user starts one, takes its load
// options, ends boot services and finds what the firmware left for the system. It tells that on the serial port.
#include "tests/arm/ArmOnTgtd.h"
#include "tests/support/IscsiPort.h"

namespace {

using Key::Down;

// The loader's lines, once it has powered the machine off.
std::string Told(const std::string& Screen) {
  const size_t First = Screen.find("Handover: ");
  return First == std::string::npos ? "" : Screen.substr(First);
}

TEST_F(ArmTest, AnOperatingSystemLoaderStartedFromTheShell) {
  CopyFixture("Handover");
  WriteFile("startup.nsh", "fs0:\\Handover.efi console=ttyAMA0 \"two words\"\n");
  PowerOn("Shell -delay 0");
  Type("", "Handover: powering off");
  AwaitPowerOff();
  EXPECT_EQ(Told(Screen()),
            "Handover: load options: fs0:\\Handover.efi console=ttyAMA0 \"two words\"\n"
            "Handover: boot services ended at try 1\n"
            "Handover: no iBFT\n"
            "Handover: powering off\n");
}

// The option comes first in the boot order, and still power-on leads to the front page: Brimwick boots it.
TEST_F(ArmTest, AnOperatingSystemLoaderBootedFromTheBootManager) {
  CopyFixture("Handover");
  Script("bcfg boot add 0 fs0:\\Handover.efi \"Handover\"\nbcfg boot -opt 0 ^\"root=/dev/vda2 quiet^\"\n");
  PowerOn("Frontdesk");
  Type("", "Boot Maintenance Manager");
  Type(Down + Down + "\n", "Handover");
  Type("\n", "Handover: powering off");
  AwaitPowerOff();
  EXPECT_TRUE(Told(Screen()).starts_with("Handover: load options: root=/dev/vda2 quiet\n")) << Screen();
}

TEST_F(ArmOnTgtd, AnOperatingSystemLoaderFindsTheLoggedInTargetInTheIbft) {
  const IscsiPortSetup Port{.Chap = IscsiPortSetup::kOneWayChap, .ChapName = kChapName, .ChapSecret = kChapSecret};
  CopyFixture("Handover");
  Script(Port.SetvarLines());
  WriteFile("startup.nsh", "fs0:\\Handover.efi\n");
  PowerOn("Shell -delay 0");
  Type("", "Handover: powering off");
  AwaitPowerOff();
  EXPECT_EQ(Told(Screen()),
            "Handover: load options: fs0:\\Handover.efi\n"
            "Handover: boot services ended at try 1\n"
            "Handover: initiator iqn.2026-01.test.brimwick:initiator\n"
            "Handover: target iqn.2026-01.test.brimwick:disk at 192.168.77.1:3260, LUN 1\n"
            "Handover: powering off\n");
}

}  // namespace
