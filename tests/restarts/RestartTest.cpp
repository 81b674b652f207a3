// Drivers, services and nested shells started and stopped a hundred times over leave the machine as they found it.
#include "lib/base/Protocol.h"
#include "tests/support/Wire.h"
#include "tests/support/ip4/Ip4Peer.h"
#include "tests/support/shell/ShellTest.h"
#include "uefi/protocol/Ip4Config2.h"
#include "uefi/protocol/VlanConfig.h"

namespace {

constexpr int kRounds = 100;

// Netherd runs on the port and on a VLAN of it, with an address that it claims afresh at each start.
class Restarts : public MachineTest {
 protected:
  void SetUp() override {
    AnswerArp(Cable);
    StartEverything();
    auto* const Vlans = Find<EFI_VLAN_CONFIG_PROTOCOL>(Cable.Handle());
    ASSERT_SUCCESS(Vlans->Set(Vlans, 100, 0));
    gBS->ConnectController(Cable.Handle(), nullptr, nullptr, TRUE);
    ASSERT_SUCCESS(SetConfigItem(Cable.Handle(), Ip4Config2DataTypeManualAddress, {kStation, kStationMask}));
    RunFor(5s);
    ASSERT_EQ(Interfaces(), 2);
  }

  // How many interfaces are up, the port's own with its address.
  UINTN Interfaces() {
    const auto Handles = LocateHandles(EFI_IP4_CONFIG2_PROTOCOL::Guid);
    auto* const Config = Find<EFI_IP4_CONFIG2_PROTOCOL>(Cable.Handle());
    alignas(EFI_IP4_CONFIG2_INTERFACE_INFO) UINT8 Info[256];
    UINTN Size = sizeof(Info);
    if (!Handles || !Config || EFI_ERROR(Config->GetData(Config, Ip4Config2DataTypeInterfaceInfo, &Size, Info)))
      return 0;
    const auto& Port = *reinterpret_cast<const EFI_IP4_CONFIG2_INTERFACE_INFO*>(Info);
    return ToHostOrder(Port.StationAddress) == kStation ? Handles->size() : 0;
  }

  EFI_HANDLE ImageOf(std::string_view Name) {
    for (const auto& Image : Host().Images.Records())
      if (Host().Images.NameOf(Image.Id) == Name)
        return Image.Handle;
    return nullptr;
  }

  Wire& Cable = Attach<Wire>();
};

// A driver may keep what it learnt of a controller for the next time, such as the iSCSI form's strings of a port,
// so the first round sets the mark.
TEST_F(Restarts, ControllersDisconnectedAndConnectedAgainKeepNothing) {
  const auto Controllers = LocateHandles(EFI_DEVICE_PATH_PROTOCOL::Guid);
  ASSERT_TRUE(Controllers.has_value());
  std::optional<Usage> Connected;
  for (int Round = 1; Round <= kRounds; ++Round) {
    for (const EFI_HANDLE Controller : *Controllers)
      gBS->DisconnectController(Controller, nullptr, nullptr);
    ASSERT_EQ(Interfaces(), 0);
    Firmware().ConnectAll();
    RunFor(5s);
    ASSERT_EQ(Interfaces(), 2);
    if (!Connected)
      Connected = InUse();
    ASSERT_EQ(InUse(), *Connected) << "round " << Round;
  }
}

// What others gave an image, such as the browser's hot keys, goes with it; the first round sets the mark.
TEST_F(Restarts, ImagesUnloadedAndStartedAgainKeepNothing) {
  for (const char* const Name : {"Diskreach", "Netherd", "Tagmaster", "Formwright", "Transport", "Network", "ScsiDisk",
                                 "Decompress", "FormBrowser", "AcpiTables", "PlatformRecords", "VariableLock"}) {
    std::optional<Usage> Started;
    for (int Round = 1; Round <= kRounds; ++Round) {
      const EFI_HANDLE Image = ImageOf(Name);
      ASSERT_NE(Image, nullptr) << Name;
      ASSERT_SUCCESS(gBS->UnloadImage(Image)) << Name << ", round " << Round;
      StartDriver(Name);
      Firmware().ConnectAll();
      RunFor(5s);
      ASSERT_EQ(Interfaces(), 2) << Name;
      if (!Started)
        Started = InUse();
      ASSERT_EQ(InUse(), *Started) << Name << ", round " << Round;
    }
  }
}

// The configuration database serves the whole boot: it refuses to go, and refusing costs nothing.
TEST_F(Restarts, TuneboardStaysForTheBoot) {
  const Usage Started = InUse();
  for (int Round = 1; Round <= kRounds; ++Round)
    ASSERT_EQ(gBS->UnloadImage(ImageOf("Tuneboard")), EFI_UNSUPPORTED);
  EXPECT_EQ(InUse(), Started);
}

// A hundred times over, each line starts a Shell inside the Shell at its prompt. The outer Shell keeps its last 32
// lines, so the mark is set once that many have been typed and the line has run once.
struct Nesting {
  const char* Line;
  const char* Ending;
};

class NestedShells : public ShellTest, public testing::WithParamInterface<Nesting> {};

TEST_P(NestedShells, KeepNothingOnceTheyHaveExited) {
  CopyImage("Shell", "Shell.efi");
  CopyImage("ShellClient", "client.efi");
  StartShell();
  for (int Line = 0; Line < 32; ++Line)
    Shell("echo -off");
  ASSERT_TRUE(Shell(GetParam().Line).ends_with(GetParam().Ending));
  const Usage AtPrompt = InUse();
  for (int Round = 1; Round <= kRounds; ++Round) {
    ASSERT_TRUE(Shell(GetParam().Line).ends_with(GetParam().Ending)) << Round;
    ASSERT_EQ(InUse(), AtPrompt) << "round " << Round;
  }
}

INSTANTIATE_TEST_SUITE_P(Restarts, NestedShells,
                         testing::Values(Nesting{"shell -nostartup -nomap -noversion -exit", ""},
                                         Nesting{"client run \"echo inner\"", "\ninner\nSuccess, Success\n"}),
                         [](const auto& Case) { return Case.index == 0 ? "ByItsOwnCommand" : "ByExecute"; });

}  // namespace
