// What one image sets, another shows, on firmware that we did not write: the same journeys as on the host machine,
// with fewer boots.
#include <regex>

#include "tests/arm/ArmOnTgtd.h"

namespace {

using Key::Down, Key::Esc;

// The row of a form whose prompt is Label, with Value in the value column.
bool ShowsValue(const std::string& Screen, const std::string& Label, const std::string& Value) {
  return std::regex_search(Screen, std::regex("\n   " + Label + " +" + Value + "( |\n)"));
}

TEST_F(ArmTest, AnAddressAndAVlanShowInTheOtherImagesAndOutlastARestart) {
  // From the front page, with Device Manager highlighted, to its IPv4 form and back. The iSCSI form comes first in
  // the list of devices.
  const auto ShowsTheAddress = [this] {
    Type("\n", "Devices List");
    Type(Down + "\n", "► MAC:52:54:00:12:34:56\\0064");
    Type("\n", "Network Device MAC:52:54:00:12:34:56");
    Type(Down + "\n", "Save Changes and Exit");
    for (const auto& [Label, Value] : {std::pair{"Configured", "\\[X\\]"},
                                       {"Enable DHCP", "\\[ \\]"},
                                       {"Local IP Address", "10\\.0\\.2\\.20"},
                                       {"Local NetMask", "255\\.255\\.255\\.0"},
                                       {"Local Gateway", "10\\.0\\.2\\.2"}})
      EXPECT_TRUE(ShowsValue(Screen(), Label, Value)) << Label << '\n' << Screen();
    Type(Esc, "VLAN Configuration");
    Type(Esc, "► MAC:52:54:00:12:34:56\\0064");
    Type(Esc, "Devices List");
    Type(Esc, "Select Language");
  };

  PowerOn("Frontdesk");
  Type("", "Boot Maintenance Manager");
  Type(Down + "\n", "Devices List");
  Type(Down + "\n", "► MAC:52:54:00:12:34:56");
  Type("\n", "Network Device MAC:52:54:00:12:34:56");
  Type("\n", "Enter Configuration Menu");
  Type("\n", "Create new VLAN");
  Type("\n100\n", "[100]");
  Type(Down + Down + "\n", "VLAN ID: 100, Priority:0");
  Type(Esc, "Enter Configuration Menu");
  Type(Esc, "IPv4 Network Configuration");
  Type(Esc, "► MAC:52:54:00:12:34:56");
  Type(Esc, "Devices List");
  Type("\n", "MAC:52:54:00:12:34:56\\0064");
  Type(Esc, "Devices List");
  Type(Esc, "Select Language");

  Type(Down + "\n", "Boot Manager Menu");
  Type("\n", "Shell>");
  Type("ifconfig -s eth0 static 10.0.2.20 255.255.255.0 10.0.2.2\nifconfig -l eth1\n", "DNS server");
  EXPECT_TRUE(Screen().contains("name         : eth1\n")) << Screen();
  Type("exit\n", "Boot Manager Menu");
  Type(Esc, "Select Language");
  Type(Key::Up, "");
  ShowsTheAddress();
  Type(Down + Down + Down + "\n", "");  // Continue
  AwaitPowerOff();

  PowerOn("Frontdesk");
  Type("", "Boot Maintenance Manager");
  Type(Down, "");
  ShowsTheAddress();
  Type(Down + "\n", "Boot Manager Menu");
  Type("\n", "Shell>");
  Type("ifconfig -l eth0\n", "DNS server");
  EXPECT_TRUE(
      Screen().contains("ipv4 address : 10.0.2.20\n\nsubnet mask  : 255.255.255.0\n\ndefault gateway: 10.0.2.2\n"))
      << Screen();
  Type("reset -s\n", "");
  AwaitPowerOff();
}

// U-Boot boots the first option that it can start, and our Shell needs the platform that the disk's loader brings,
// so the new option goes after the loader's.
TEST_F(ArmTest, AnOptionAddedWithBcfgIsBootedFromTheBootManager) {
  PowerOn("Frontdesk");
  Type("", "Boot Maintenance Manager");
  Type(Down + Down + "\n", "UEFI Misc Device");
  Type("\n", "Shell>");
  Type("bcfg boot add 2 fs0:\\EFI\\Brimwick\\images\\Shell.efi \"Brimwick Shell\"\n", "Target = 0002.");
  Type("exit\n", "to exit the Boot Manager Menu.");
  ASSERT_TRUE(Screen().contains("Brimwick Shell")) << Screen();
  Type(Down + Down + "\n", "Shell>");
  Type("dmpstore BootCurrent\n", "00000000: 02 00");
  Type("reset -s\n", "");
  AwaitPowerOff();
}

TEST_F(ArmOnTgtd, ADiskSetUpInTheIscsiFormIsReadWithDblk) {
  // A port without settings shows 0.0.0.0 in each address, which the dialog starts with.
  const std::string Erase(sizeof("0.0.0.0") - 1, '\b');
  PowerOn("Frontdesk");
  Type("", "Boot Maintenance Manager");
  Type(Down + "\n", "Devices List");
  Type("\n", "iSCSI Initiator Name");
  Type("\niqn.2026-12.test:initiator\n", "Name       iqn.2026-12.test:initiator");
  Type(Down + "\n", "Enable iSCSI");
  Type("\n", "[X]");
  Type(Down + Down + "\n" + Erase + "192.168.77.2\n", "Initiator IP Address     192.168.77.2");
  Type(Down + "\n" + Erase + "255.255.255.0\n", "Initiator Subnet Mask    255.255.255.0");
  Type(Down + Down + "\n" + IscsiTarget::kName + "\n", "Target Name              iqn.2026-01.test.brimwick:");
  Type(Down + "\n" + Erase + NetworkNamespace::kLinuxAddress + "\n", "Target IP Address        192.168.77.1");
  Type(Down + Down + "\n\b1\n", "Boot LUN                 1");
  Type(Down + "\n" + Down + "\n", "<One way>");
  Type(Down + "\ninitiator\n", "CHAP Name                initiator");
  Type(Down + "\n", "Please type in your new password");
  Type("initiator-12", "************");
  EXPECT_FALSE(Screen().contains("initiator-12")) << Screen();
  Type("\n", "Please confirm your new password");
  Type("initiator-12\n", "F10=Save");
  Type(Down + Down + "\n", "[3260]");  // Save Changes, which stores port 0 as 3260
  Type(Esc, "iSCSI Initiator Name");
  Type(Esc, "Devices List");
  Type(Esc, "Select Language");
  Type(Down + Down + Down + "\n", "");  // Continue
  AwaitPowerOff();

  ExpectTheDiskRead();
}

}  // namespace
