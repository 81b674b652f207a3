// Frontdesk on firmware that we did not write.
#include <ranges>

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

// U-Boot's own boot manager would start the first option at every power-on, before Brimwick's loader. This one
// resets the machine, as a kernel that panics does, so only the user may start it: else the machine never comes up.
TEST_F(ArmTest, PowerOnComesToBrimwickWhateverOptionsAreStored) {
  CopyFixture("Probe");
  Script(
      "bcfg boot add 0 fs0:\\Probe.efi \"Reboots\"\nbcfg boot -opt 0 ^\"reboot^\"\n"
      "setvar BootNext -guid 8BE4DF61-93CA-11D2-AA0D-00E098032B8C -bs -rt -nv =0000\n");
  RemoveFile("startup.nsh");
  for (const bool Defaults : {false, true}) {
    SCOPED_TRACE(Defaults ? "U-Boot's own environment" : "Brimwick's environment");
    UBootDefaults = Defaults;
    PowerOn("Frontdesk");
    Type("", "Boot Maintenance Manager");
    PowerOn("Shell -delay 0");
    Type("", "Shell>");
  }
  UBootDefaults = false;

  // The options are left as Frontdesk, bcfg and efibootmgr keep them.
  const std::string Stored = Script("bcfg boot dump\ndmpstore BootNext\n");
  EXPECT_TRUE(Stored.contains("Reboots")) << Stored;
  EXPECT_TRUE(Stored.contains(":BootNext'")) << Stored;
}

// Whatever the program of an option does, the user comes back to the front page: at once, after the reset that it
// makes, or after turning the machine off and on when it never returns.
TEST_F(ArmTest, AnOptionThatGoesWrongLeadsBackToTheFrontPage) {
  enum class Then { AKeyIsAsked, TheMachineResets, ItNeverReturns };
  const struct {
    const char* Description;
    const char* Program;
    const char* Options;
    Then Outcome;
  } Cases[] = {
      {"Fails", "Probe.efi", "exit", Then::AKeyIsAsked},
      {"Missing", "Gone.efi", "echo", Then::AKeyIsAsked},
      {"Hangs", "Probe.efi", "echo", Then::ItNeverReturns},
      {"Reboots", "Probe.efi", "reboot", Then::TheMachineResets},
  };
  CopyFixture("Probe");
  WriteFile("Gone.efi", ReadFile("Probe.efi"));
  std::string Lines;
  for (const auto& Case : Cases | std::views::reverse)
    Lines += "bcfg boot add 0 fs0:\\" + std::string(Case.Program) + " \"" + Case.Description + "\"\n" +
             "bcfg boot -opt 0 ^\"" + Case.Options + "^\"\n";
  Script(Lines);
  RemoveFile("Gone.efi");

  // The help column is drawn last, so its text tells that a page is whole and the keys reach it.
  const std::string_view FrontPage = "one adjusts to change", BootManager = "Device Path :";
  for (UINTN Index = 0; const auto& Case : Cases) {
    SCOPED_TRACE(Case.Description);
    PowerOn("Frontdesk");
    Type("", FrontPage);
    Type(Key::Down + Key::Down + "\n", BootManager);
    std::string Keys;
    for (UINTN Step = 0; Step < Index; ++Step)
      Keys += Key::Down;
    Keys += "\n";
    ++Index;
    switch (Case.Outcome) {
      case Then::AKeyIsAsked:
        Type(Keys, "Press any key to continue...");
        Type("\n", BootManager);
        break;
      case Then::TheMachineResets:
        Type(Keys, "U-Boot 20");
        Type("", FrontPage);
        break;
      case Then::ItNeverReturns:
        Type(Keys, "[Bds]Booting Hangs");
        Type("zq", "zq");
        PowerOn("Frontdesk");
        Type("", FrontPage);
        break;
    }
  }
}

}  // namespace
