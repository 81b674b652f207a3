// What one image does, another shows: journeys across the Shell, Frontdesk and the drivers, typed as a user types
// them, with restarts of the machine between.
#include <regex>

#include "platform/host/devices/TapAdapter.h"
#include "platform/services/boot/ShellOption.h"
#include "tests/support/DhcpServer.h"
#include "tests/support/IscsiPort.h"
#include "tests/support/IscsiTarget.h"
#include "tests/support/Wire.h"
#include "tests/support/forms/FormPilot.h"
#include "tests/support/shell/ShellTest.h"
#include "uefi/Acpi.h"

namespace {

// The tests drive one machine in two ways, by commands typed at the Shell and by rows followed
// through Frontdesk's forms, and then ask one of them about what the other did. Journey powers the
// machine up in SetUp and has the moves between the two. A test leaves the image that runs, with
// Exit or LeaveFrontdesk, before it calls RestartMachine, which powers up again through the same
// PowerUp. The two derived fixtures change what the network port leads to by overriding
// AttachPort, and hold the servers at its other end as members, so these last through a restart.
constexpr const char* kPort = "MAC:52:54:00:12:34:56";

class Journey : public ShellTest {
 protected:
  using ShellTest::ShellTest;

  void SetUp() override { PowerUp(); }

  void TearDown() override {
    if (HasFailure())
      std::puts(Term().Rows().c_str());
    ShellTest::TearDown();
  }

  // What every power-on has: a network port, the volume, and the firmware with all of its drivers connected.
  void PowerUp() {
    // The devices are attached first, so that they are there when the drivers are connected.
    AttachPort();
    AttachVolume();
    StartEverything();
  }

  // The user leaves the application that runs, and the machine goes off and on again.
  void RestartMachine() {
    // A failed ASSERT returns from this helper only: the machine is then not restarted, but the
    // test goes on with its next line.
    ASSERT_FALSE(IsRunning());
    ASSERT_EQ(Leaks(), "");
    Restart();
    PowerUp();
  }

  // PowerUp calls this from SetUp and not from a constructor, so an override is reached and can
  // use the members of its own fixture.
  virtual void AttachPort() { Attach<Wire>(); }

  // Only for a Shell with nothing beneath it. When Frontdesk has booted the Shell, Frontdesk runs
  // on after "exit" and the assertion would fail, so such a test types "exit" itself.
  void Exit() {
    Shell("exit");
    ASSERT_FALSE(IsRunning()) << Term().Rows();
  }

  // Starts Frontdesk if need be, and follows the rows from its front page.
  void Go(const std::vector<std::string>& Way) {
    // If an image already runs, the rows are taken from the form it is showing. A test can
    // therefore stop on the way to look at a form, and go on from there with a second call.
    if (!IsRunning())
      Start("Frontdesk");
    for (const std::string& Label : Way)
      Form.Select(Label);
  }

  void BackTo(std::string_view Title) {
    // The limit of eight steps turns a title that never comes up into a failure instead of an
    // endless loop.
    for (int Depth = 0; Depth < 8 && Form.Title() != Title; ++Depth)
      Form.Back();
    ASSERT_EQ(Form.Title(), Title);
  }

  void BackToFrontPage() {
    // The front page is known by one of its rows, not by a title. After eight steps this gives up
    // without an assertion of its own.
    for (int Depth = 0; Depth < 8 && !Form.Shows("Select Language"); ++Depth)
      Form.Back();
  }

  void LeaveFrontdesk() {
    BackToFrontPage();
    Form.Select("Continue");
    ASSERT_FALSE(IsRunning()) << Term().Rows();
  }

  // The IPv4 form of the port, from the front page: Configured, Enable DHCP, the address, the mask and the gateway.
  std::vector<std::string> Ipv4Form() {
    Go({"Device Manager", "Network Device List", kPort, "IPv4 Network Configuration"});
    std::vector<std::string> Values;
    for (const char* const Label : {"Configured", "Enable DHCP", "Local IP Address", "Local NetMask", "Local Gateway"})
      Values.push_back(Form.Value(Label));
    // Ends where it began, so that the caller can go another way or leave Frontdesk.
    BackToFrontPage();
    return Values;
  }

  FormPilot Form{*this};
};

// In the order in which Ipv4Form reads its labels: configured, DHCP off, then address, mask and
// gateway.
const std::vector<std::string> kStatic = {"[X]", "[ ]", "10.0.0.2", "255.255.255.0", "10.0.0.1"};

TEST_F(Journey, AnAddressSetWithIfconfigIsInTheIpv4FormAndOutlastsARestart) {
  EXPECT_EQ(Shell("ifconfig -s eth0 static 10.0.0.2 255.255.255.0 10.0.0.1"), "");
  Exit();
  EXPECT_EQ(Ipv4Form(), kStatic);
  LeaveFrontdesk();

  // Nothing is set after this, so what the form and ifconfig show next can only come from settings
  // that outlast the power.
  RestartMachine();
  EXPECT_EQ(Ipv4Form(), kStatic);
  LeaveFrontdesk();
  const std::string Listing = Shell("ifconfig -l eth0");
  EXPECT_TRUE(Listing.contains("policy       : static\n")) << Listing;
  EXPECT_TRUE(
      Listing.contains("\nipv4 address : 10.0.0.2\n\nsubnet mask  : 255.255.255.0\n\ndefault gateway: 10.0.0.1\n"))
      << Listing;
}

TEST_F(Journey, AnOptionAddedWithBcfgIsBootedFromTheBootManager) {
  CopyImage("Shell", "tools/shell.efi");
  EXPECT_EQ(Shell("bcfg boot add 0 fs0:\\tools\\shell.efi \"Brimwick Shell\""),
            "Target = 0000.\nbcfg: Add Boot0000 as 0\n");
  Exit();

  RestartMachine();
  Go({"Boot Manager"});
  ASSERT_TRUE(Form.Shows("Brimwick Shell")) << Term().Rows();
  // The option was added at position 0, so it is the first row and the one highlighted when the
  // menu opens.
  EXPECT_TRUE(Form.HighlightedRow().starts_with("Brimwick Shell")) << Term().Rows();
  Go({"Brimwick Shell"});
  EXPECT_TRUE(Term().Rows().contains("UEFI Interactive Shell")) << Term().Rows();
  const std::string Current = Shell("dmpstore BootCurrent");
  // BootCurrent is a 16-bit number with its low byte first: 00 00 is Boot0000, the option that
  // bcfg made, where Boot000A would read 0A 00.
  EXPECT_TRUE(Current.contains("\n  00000000: 00 00 ")) << Current;
  // Frontdesk is still running beneath this Shell, and comes back at the menu from which it was
  // booted.
  Shell("exit");
  EXPECT_EQ(Form.Title(), "Boot Manager");
  LeaveFrontdesk();
}

TEST_F(Journey, AVlanAddedInItsFormIsAnInterfaceForIfconfigAndTheDeviceManager) {
  Go({"Device Manager", "Network Device List", kPort, "VLAN Configuration", "Enter Configuration Menu"});
  Form.EnterNumber("VLAN ID ", "100");
  Form.Select("Add VLAN");
  EXPECT_TRUE(Form.Shows("VLAN ID: 100, Priority:0")) << Term().Rows();
  BackTo("Device Manager");

  Go({"Network Device List"});
  // The VLAN is listed as its port's name and its ID in four hexadecimal digits: 100 is 0x64,
  // hence 0064.
  EXPECT_TRUE(Form.Shows(kPort) && Form.Shows(std::string(kPort) + "\\0064")) << Term().Rows();
  Go({std::string(kPort) + "\\0064"});
  EXPECT_EQ(Form.Title(), std::string("Network Device ") + kPort + "\\0064");
  EXPECT_TRUE(Form.Shows("IPv4 Network Configuration") && !Form.Shows("VLAN Configuration")) << Term().Rows();
  LeaveFrontdesk();

  const std::string Listing = Shell("ifconfig -l");
  EXPECT_TRUE(Listing.contains("name         : eth0\n")) << Listing;
  // The lines are matched as one piece, so that the address is sure to be that of eth1: the VLAN
  // has the MAC address of its port.
  EXPECT_TRUE(
      Listing.contains("name         : eth1\nMedia State  : Media present\npolicy       : static\n"
                       "mac addr     : 52:54:00:12:34:56\n"))
      << Listing;
}

// The port's cable leads to tgtd, in the test's own network namespace. Its disk, at LUN 1, has a signed first block,
// and it lets in only the address and the CHAP account that the form is given, and proves itself to the initiator.
class IscsiJourney : public Journey {
 protected:
  IscsiJourney() : Journey({.RealTime = true}) {}

  void SetUp() override {
    // Both checks stand before the steps that use the namespace and the target, which are writing
    // the disk and powering up.
    REQUIRE_NAMESPACE(Namespace);
    REQUIRE_NAMESPACE(Target);
    std::string Block(512, '\0');
    std::ranges::copy(std::string_view("Brimwick"), Block.begin());
    Block[510] = 0x55;
    Block[511] = static_cast<char>(0xAA);
    Target.WriteDisk(0, Block);
    Journey::SetUp();
  }

  void AttachPort() override { Attach<TapAdapter>(Namespace.kTapName, 0); }

  // Members are made in this order and destroyed in reverse, so the namespace is there before the
  // target and goes after it.
  const NetworkNamespace Namespace;
  // The test types these same accounts into the form, Incoming as the CHAP pair and Outgoing as
  // the reverse pair, and AllowedInitiator as the initiator's address. A change here needs the
  // same change there.
  IscsiTarget Target{{.Incoming = {{"initiator", "initiator-12"}},
                      .Outgoing = {{"target", "target-12345"}},
                      .AllowedInitiator = "192.168.77.2"}};
};

TEST_F(IscsiJourney, ADiskSetUpInTheIscsiFormIsReadWithDblk) {
  Go({"Device Manager", "iSCSI Configuration"});
  Form.EnterText("iSCSI Initiator Name", "iqn.2026-12.test:initiator");
  Go({"Port 52-54-00-12-34-56", "Enable iSCSI"});
  Form.EnterText("Initiator IP Address", "192.168.77.2");
  Form.EnterText("Initiator Subnet Mask", "255.255.255.0");
  Form.EnterText("Target Name", IscsiTarget::kName);
  Form.EnterText("Target IP Address", NetworkNamespace::kLinuxAddress);
  Form.EnterText("Boot LUN", "1");
  Form.Choose("CHAP Type", "Mutual");
  Form.EnterText("CHAP Name", "initiator");
  Form.EnterPassword("CHAP Secret", "initiator-12");
  Form.EnterText("Reverse CHAP Name", "target");
  Form.EnterPassword("Reverse CHAP Secret", "target-12345");
  Form.Select("Save Changes");
  EXPECT_FALSE(Form.Shows("initiator-12") || Form.Shows("target-12345")) << Term().Rows();
  LeaveFrontdesk();

  // The form shows what was saved, except the secrets.
  RestartMachine();
  Go({"Device Manager", "iSCSI Configuration", "Port 52-54-00-12-34-56"});
  // The target port was never typed: 3260, the usual port of iSCSI, is the form's own value.
  for (const auto& [Label, Value] : {std::pair{"Enable iSCSI", "[X]"},
                                     {"Initiator IP Address", "192.168.77.2"},
                                     {"Initiator Subnet Mask", "255.255.255.0"},
                                     {"Target IP Address", "192.168.77.1"},
                                     {"Target Port", "[3260]"},
                                     {"Boot LUN", "1"},
                                     {"CHAP Type", "<Mutual>"},
                                     {"CHAP Name", "initiator"},
                                     {"CHAP Secret", ""},
                                     {"Reverse CHAP Name", "target"},
                                     {"Reverse CHAP Secret", ""}})
    EXPECT_EQ(Form.Value(Label), Value) << Label;
  LeaveFrontdesk();

  // With -r the mappings are made anew, which gives the disk its BLK name.
  const std::string Maps = Shell("map -r");
  std::smatch Disk;
  // The disk is found by the target name in its device path, as its BLK number is not known
  // beforehand. Disk points into Maps, which therefore has to be a variable that outlives it.
  ASSERT_TRUE(std::regex_search(
      Maps, Disk, std::regex(R"((BLK\d+): Alias\(s\):\n +\S*/iSCSI\()" + std::string(IscsiTarget::kName) + ",")))
      << Maps << Target.Log() << DebugOutput();
  // The login as the target sees it, under the name typed in the form.
  EXPECT_TRUE(Target.Show().contains("Initiator: iqn.2026-12.test:initiator")) << Target.Show();
  const std::string Dump = Shell("dblk " + Disk[1].str() + " 0 1");
  EXPECT_TRUE(Dump.starts_with("LBA 0000000000000000 Size 00000200 bytes BlkIo ")) << Dump;
  EXPECT_TRUE(Dump.contains("\n  00000000: 42 72 69 6D 77 69 63 6B-00 00 00 00 00 00 00 00  *Brimwick........*\n"))
      << Dump;
  // This row starts at 0x1F0, which is 496, so bytes 510 and 511 of the block are its last two.
  EXPECT_TRUE(Dump.contains("\n  000001F0: 00 00 00 00 00 00 00 00-00 00 00 00 00 00 55 AA  *..............U.*\n"))
      << Dump;
}

// Every image at its busiest when an operating-system loader takes the machine over: a port logged in to tgtd, a
// lease from dnsmasq, a VLAN with a static address, Frontdesk booting the Shell, and the loader started from there.
class LoaderJourney : public Journey {
 protected:
  LoaderJourney() : Journey({.RealTime = true}) {}

  void SetUp() override {
    REQUIRE_NAMESPACE(Namespace);
    REQUIRE_NAMESPACE(Target);
    REQUIRE_NAMESPACE(Server);
    // Stored before the machine is powered up, so that the drivers find the settings when they are
    // connected.
    IscsiPortSetup{}.Store();
    Journey::SetUp();
  }

  void AttachPort() override {
    // Two ports: the first leads to the servers, and the second, on a simulated wire, is the one
    // that gets the VLAN.
    Attach<TapAdapter>(Namespace.kTapName, 0);
    Attach<Wire>(1);
  }

  const NetworkNamespace Namespace;
  IscsiTarget Target{{}};
  // Takes the root path from Target, so it has to be declared after it.
  const DhcpServer Server{Target.RootPath()};
};

// The bytes of the ACPI table with Signature, found as an operating system finds it: through the system table alone.
std::string AcpiTable(std::string_view Signature) {
  const auto* const Root =
      static_cast<const EFI_ACPI_ROOT_SYSTEM_DESCRIPTION_POINTER*>(PlatConfigTableLookup(EFI_ACPI_20_TABLE_GUID));
  if (Root == nullptr || Root->XsdtAddress == 0)
    return {};
  const auto* const Xsdt = reinterpret_cast<const UINT8*>(Root->XsdtAddress);
  const auto Length = [](const UINT8* Table) {
    return reinterpret_cast<const EFI_ACPI_DESCRIPTION_HEADER*>(Table)->Length;
  };
  // After its header the XSDT is an array of 64-bit addresses, and its length counts the header
  // too. With a 36-byte header and a length of 52, the entries are at 36 and 44, and the loop ends
  // at 52.
  for (UINTN At = sizeof(EFI_ACPI_DESCRIPTION_HEADER); At + sizeof(UINT64) <= Length(Xsdt); At += sizeof(UINT64)) {
    UINT64 Address = 0;
    // The entries follow a 36-byte header and so need not be aligned for a UINT64, which is why
    // they are copied out.
    __builtin_memcpy(&Address, Xsdt + At, sizeof(Address));
    const std::string_view Table(reinterpret_cast<const char*>(Address),
                                 Length(reinterpret_cast<const UINT8*>(Address)));
    if (Table.starts_with(Signature))
      return std::string(Table);
  }
  return {};
}

TEST_F(LoaderJourney, TheLoaderExitsBootServicesWithTheKeyOfItsFirstMap) {
  ASSERT_NE(FindIscsiDisk(), nullptr) << Target.Log() << DebugOutput();
  // This is the "UEFI Shell" row that is chosen in the Boot Manager below.
  ASSERT_SUCCESS(AddShellOption(*gRT));
  Go({"Device Manager", "Network Device List", "MAC:52:54:00:12:34:57", "VLAN Configuration",
      "Enter Configuration Menu"});
  Form.EnterNumber("VLAN ID ", "100");
  Form.Select("Add VLAN");
  ASSERT_TRUE(Form.Shows("VLAN ID: 100, Priority:0")) << Term().Rows();
  BackToFrontPage();
  Go({"Boot Manager", "UEFI Shell"});
  ASSERT_TRUE(Term().Rows().contains("UEFI Interactive Shell")) << Term().Rows();

  EXPECT_EQ(Shell("ifconfig -s eth2 static 10.0.0.2 255.255.255.0 10.0.0.1"), "");
  EXPECT_EQ(Shell("ifconfig -s eth0 dhcp"), "");
  std::string Lease;
  // At most 50 turns of 100 ms, so five seconds for the lease. The machine has to run between two
  // looks for the DHCP exchange to go on.
  for (int Try = 0; Try < 50 && !Lease.contains(DhcpServer::kLeasedAddress); ++Try) {
    RunFor(100ms);
    Lease = Shell("ifconfig -l eth0");
  }
  ASSERT_TRUE(Lease.contains(DhcpServer::kLeasedAddress)) << Lease << Server.Log();
  ASSERT_TRUE(Target.Show().contains("Initiator: " + IscsiPortSetup{}.InitiatorName)) << Target.Show();

  UINTN Size = 0, Key = 0, Stride = 0;
  UINT32 Version = 0;
  ASSERT_EQ(gBS->GetMemoryMap(&Size, nullptr, &Key, &Stride, &Version), EFI_BUFFER_TOO_SMALL);
  // Just the size that was reported, with nothing to spare: the second call fails if the map has
  // grown since the first.
  std::vector<UINT8> Map(Size);
  ASSERT_SUCCESS(
      gBS->GetMemoryMap(&Size, reinterpret_cast<EFI_MEMORY_DESCRIPTOR*>(Map.data()), &Key, &Stride, &Version));
  // The key is good only while the memory map stays as it was read. A notification that allocates
  // or frees memory on the way out makes it stale, and the call then returns
  // EFI_INVALID_PARAMETER.
  EFI_STATUS Status = gBS->ExitBootServices(gImageHandle, Key);
  EXPECT_EQ(Status, EFI_SUCCESS) << "the notifications changed the memory map";
  if (Status == EFI_INVALID_PARAMETER) {
    // The call before left the size of the map in Size, so it is set back to that of the whole
    // buffer. The second try lets the checks below run, though the test has failed already.
    Size = Map.size();
    gBS->GetMemoryMap(&Size, reinterpret_cast<EFI_MEMORY_DESCRIPTOR*>(Map.data()), &Key, &Stride, &Version);
    Status = gBS->ExitBootServices(gImageHandle, Key);
  }
  EXPECT_EQ(Status, EFI_SUCCESS);
  // From here on gBS must not be used, so the iBFT is looked up through the configuration tables.
  EXPECT_EQ(gST->BootServices, nullptr);
  const std::string Ibft = AcpiTable("iBFT");
  EXPECT_TRUE(Ibft.contains(IscsiPortSetup{}.InitiatorName) && Ibft.contains(IscsiTarget::kName))
      << "the iBFT stays for the operating system";
  EXPECT_EQ(Leaks(), "");
}

}  // namespace
