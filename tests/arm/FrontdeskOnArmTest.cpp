// Frontdesk on firmware that we did not write.
#include "tests/arm/ArmTest.h"

namespace {

TEST_F(ArmTest, FrontdeskBootsTheShellAndKeepsASettingOverARestart) {
  using Key::Down;
  PowerOn("Frontdesk");
  Type("", "Boot Maintenance Manager");
  EXPECT_TRUE(Screen().contains("MB RAM"));
  Type(Down + Down + "\n", "UEFI Shell");
  Type("\n", "Shell>");
  Type("exit\n", "Boot Manager Menu");
  Type(Down + "\n", "Press any key to continue...");  // The disk's own loader, which finds the platform running.
  Type("\n", "Boot Manager Menu");
  Type(Key::Esc, "Select Language");

  Type(Down + "\n", "Auto Boot Time-out");
  Type(Down + Down + Down + "\n", "File Explorer");
  Type("\n", "<EFI>");
  Type(Key::Esc, "Auto Boot Time-out");
  Type(Down + Down + "\n42\n", "[42]");
  Type(Key::F10, "Save configuration");
  Type("y" + Key::Esc, "Select Language");
  Type(Down + "\n", "");
  AwaitPowerOff();

  PowerOn("Frontdesk");
  Type("", "Boot Maintenance Manager");
  Type(Down + Down + Down + "\n", "[42]");
}

}  // namespace
