// Drivers, services and nested shells started and stopped a hundred times over leave the machine as they found it.
#include "lib/base/Protocol.h"
#include "tests/support/Wire.h"
#include "tests/support/shell/ShellTest.h"

namespace {

constexpr int kRounds = 100;

class Restarts : public MachineTest {
 protected:
  void SetUp() override {
    Attach<Wire>();
    StartEverything();
  }

  EFI_HANDLE ImageOf(std::string_view Name) {
    for (const auto& Image : Host().Images.Records())
      if (Host().Images.NameOf(Image.Id) == Name)
        return Image.Handle;
    return nullptr;
  }
};

TEST_F(Restarts, ControllersDisconnectedAndConnectedAgainKeepNothing) {
  const auto Controllers = LocateHandles(EFI_DEVICE_PATH_PROTOCOL::Guid);
  ASSERT_TRUE(Controllers.has_value());
  const Usage Connected = InUse();
  for (int Round = 1; Round <= kRounds; ++Round) {
    for (const EFI_HANDLE Controller : *Controllers)
      gBS->DisconnectController(Controller, nullptr, nullptr);
    Firmware().ConnectAll();
    ASSERT_EQ(InUse(), Connected) << "round " << Round;
  }
}

// What others gave an image, such as the browser's hot keys, goes with it; the first round sets the mark.
TEST_F(Restarts, ImagesUnloadedAndStartedAgainKeepNothing) {
  for (const char* const Name : {"Netherd", "Tagmaster", "Formwright", "Transport", "Network", "ScsiDisk", "Decompress",
                                 "FormBrowser", "AcpiTables", "PlatformRecords", "VariableLock"}) {
    std::optional<Usage> Started;
    for (int Round = 1; Round <= kRounds; ++Round) {
      const EFI_HANDLE Image = ImageOf(Name);
      ASSERT_NE(Image, nullptr) << Name;
      ASSERT_SUCCESS(gBS->UnloadImage(Image)) << Name << ", round " << Round;
      StartDriver(Name);
      Firmware().ConnectAll();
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

class NestedShells : public ShellTest {};

// The outer Shell keeps its last 32 lines, so the mark is set once they are all of the kind repeated.
TEST_F(NestedShells, KeepNothingOnceTheyHaveExited) {
  CopyImage("Shell", "Shell.efi");
  CopyImage("ShellClient", "client.efi");
  StartShell();
  const auto Nest = [&] {
    EXPECT_EQ(Shell("shell -nostartup -nomap -noversion -exit"), "");
    const Usage AfterShell = InUse();
    EXPECT_TRUE(Shell("client run \"echo inner\"").ends_with("\ninner\nSuccess, Success\n"));
    return AfterShell;
  };
  for (int Round = 0; Round < 16; ++Round)
    Nest();
  const Usage AtPrompt = InUse();
  for (int Round = 1; Round <= kRounds; ++Round) {
    ASSERT_EQ(Nest(), AtPrompt) << "shell, round " << Round;
    ASSERT_EQ(InUse(), AtPrompt) << "Execute, round " << Round;
  }
}

}  // namespace
