// The whole image, from the settings that a port keeps to a disk that the platform reads, against a target played
// in the test.
#include "diskreach/config/Settings.h"
#include "lib/base/Protocol.h"
#include "lib/base/Variable.h"
#include "tests/diskreach/support/ScriptedTarget.h"
#include "tests/support/MachineTest.h"
#include "uefi/protocol/BlockIo.h"

namespace {

using Starts = std::vector<std::string>;

constexpr std::string_view kSigned = "Brimwick";

class Diskreach : public MachineTest {
 protected:
  void SetUp() override {
    constexpr CHAR16 kPort[] = u"52-54-00-12-34-56";
    IscsiPortSettings Port{.Enabled = TRUE,
                           .InitiatorAddress = {{10, 0, 0, 2}},
                           .SubnetMask = {{255, 255, 255, 0}},
                           .TargetAddress = {{10, 0, 0, 1}},
                           .TargetPort = kIscsiDefaultTargetPort,
                           .Isid = {0x80, 0x12, 0x34, 0x56, 0x78, 0x9A}};
    std::ranges::copy(Good.Settings.Name, Port.TargetName);
    const IscsiChapSettings NoChap{};
    constexpr char kInitiator[] = "iqn.2026-12.test:initiator";
    ASSERT_SUCCESS(WriteVariable(kPort, kIscsiSettingsVendor, kIscsiVariableAttributes, BytesOf(Port)));
    ASSERT_SUCCESS(WriteVariable(kPort, kIscsiChapVendor, kIscsiVariableAttributes, BytesOf(NoChap)));
    ASSERT_SUCCESS(WriteVariable(u"I_NAME", kIscsiSettingsVendor, kIscsiVariableAttributes, BytesOf(kInitiator)));
    std::ranges::copy(kSigned, Good.Disk.begin());
    StartServices();
    gBS->ConnectController(Target.Controller(), nullptr, nullptr, TRUE);
  }

  // Loads and starts the image and connects the port. Whether the image started, and what each disk begins with.
  std::pair<bool, Starts> StartAndRead() {
    Image = Load("Diskreach");
    if (EFI_ERROR(gBS->StartImage(Image, nullptr, nullptr)))
      return {false, {}};
    gBS->ConnectController(Target.Controller(), nullptr, nullptr, TRUE);
    return {true, ReadDisks()};
  }

  // What each disk begins with.
  Starts ReadDisks() {
    Starts Found;
    for (const EFI_HANDLE Handle : LocateHandles(EFI_BLOCK_IO_PROTOCOL::Guid).value_or(Vector<EFI_HANDLE>())) {
      auto* const Blocks = Find<EFI_BLOCK_IO_PROTOCOL>(Handle);
      std::string Block(Blocks->Media->BlockSize, '\0');
      if (EFI_ERROR(Blocks->ReadBlocks(Blocks, Blocks->Media->MediaId, 0, Block.size(), Block.data())))
        Block = "(unreadable)";
      Found.push_back(Block.substr(0, kSigned.size()));
    }
    return Found;
  }

  ScriptedTarget Target{*this};
  GoodTarget Good{Target};
  EFI_HANDLE Image = nullptr;
};

// Wherever the pool runs out, the image starts whole or not at all, the port becomes a disk that reads or none, and
// unloading leaves nothing behind. What the services keep for later, such as room in their tables, is set by a first
// round in which nothing fails.
TEST_F(Diskreach, StartsAndReadsOrLeavesNothingWhereverThePoolRunsOut) {
  ASSERT_EQ(StartAndRead(), std::pair(true, Starts{std::string(kSigned)}));
  ASSERT_SUCCESS(gBS->UnloadImage(Image));
  const Usage Rested = InUse();
  std::pair<bool, Starts> Outcome;
  for (UINT64 Nth = 1, Made = Nth; Made >= Nth - 1; ++Nth) {
    const UINT64 Before = AllocationCount();
    FailAllocation(Nth);
    Outcome = StartAndRead();
    Made = AllocationCount() - Before;
    FailAllocation(0);
    const auto& [Started, Disks] = Outcome;
    ASSERT_TRUE(Disks.empty() || Disks == Starts{std::string(kSigned)}) << Nth;
    if (Started)
      ASSERT_SUCCESS(gBS->UnloadImage(Image)) << Nth;
    ASSERT_EQ(InUse(), Rested) << Nth;
  }
  EXPECT_EQ(Outcome, std::pair(true, Starts{std::string(kSigned)}));
}

// While boot services end nothing may be freed, closed, uninstalled or sent. Where they stay after all, the next
// command finds the session failed and logs in afresh, and the connection that was kept is reset.
TEST_F(Diskreach, LeavingBootServicesHaltsTheSessionUntilTheNextCommand) {
  ASSERT_EQ(StartAndRead(), std::pair(true, Starts{std::string(kSigned)}));
  const Usage Before = InUse();
  const size_t Children = Target.Children();
  EFI_EVENT Exit = nullptr;
  ASSERT_SUCCESS(gBS->CreateEventEx(
      EVT_NOTIFY_SIGNAL, TPL_CALLBACK, [](EFI_EVENT, void*) {}, nullptr, &EFI_EVENT_GROUP_EXIT_BOOT_SERVICES, &Exit));
  ASSERT_SUCCESS(gBS->SignalEvent(Exit));
  ASSERT_SUCCESS(gBS->CloseEvent(Exit));
  EXPECT_EQ(InUse(), Before);
  EXPECT_EQ(Target.Children(), Children);
  EXPECT_EQ(Target.Aborts, 0U);

  EXPECT_EQ(ReadDisks(), Starts{std::string(kSigned)});
  EXPECT_EQ(Target.Connections, 2U);
  EXPECT_EQ(Target.Aborts, 1U);
  EXPECT_EQ(Target.Children(), Children);
}

}  // namespace
