// Diskreach against tgtd over a tap device: the port's settings are stored before the machine starts, as a person
// leaves them in the form, and the machine connects the port as it boots.
#include <regex>

#include "platform/host/devices/TapAdapter.h"
#include "tests/support/DhcpServer.h"
#include "tests/support/IscsiPort.h"
#include "tests/support/shell/ShellTest.h"

namespace {

constexpr UINT32 kBlockSize = 512;
constexpr UINT64 kDiskSize = 16 << 20;

const IscsiTarget::Account kInitiatorAccount = {"initiator", "initiator-12"};
const IscsiTarget::Account kTargetAccount = {"iqn.2026-01.test.brimwick:disk", "target-12345"};

// Numbered, so that a block that lands in the wrong place, or a byte out of order, shows.
std::string Pattern(size_t Size, UINT32 Seed) {
  std::string Bytes(Size, '\0');
  for (size_t Index = 0; Index < Size; ++Index)
    Bytes[Index] = static_cast<char>((Index * 7 + Seed + Index / kBlockSize) % 251);
  return Bytes;
}

struct DiskreachOnTgtd : ShellTest {
  DiskreachOnTgtd() : ShellTest({.RealTime = true}) {}

  void SetUp() override {
    REQUIRE_NAMESPACE(Namespace);
    PlugIn();
  }

  void PlugIn() { Attach<TapAdapter>(Namespace.kTapName, 0); }

  // The settings are stored, then the machine starts every driver and connects every controller.
  void Boot(const IscsiPortSetup& Port) {
    Port.Store();
    StartEverything();
  }

  static EFI_STATUS ReadBlocks(EFI_BLOCK_IO_PROTOCOL& Disk, EFI_LBA Lba, std::string& Bytes) {
    return Disk.ReadBlocks(&Disk, Disk.Media->MediaId, Lba, Bytes.size(), Bytes.data());
  }
  static EFI_STATUS WriteBlocks(EFI_BLOCK_IO_PROTOCOL& Disk, EFI_LBA Lba, std::string Bytes) {
    return Disk.WriteBlocks(&Disk, Disk.Media->MediaId, Lba, Bytes.size(), Bytes.data());
  }

  const NetworkNamespace Namespace;
};

TEST_F(DiskreachOnTgtd, LogsInOnlyWithTheRightSecrets) {
  const struct {
    const char* Case;
    IscsiTarget::Settings Target;
    IscsiPortSetup Port;
    bool LogsIn;
  } Cases[] = {
      {"no authentication", {}, {}, true},
      {"CHAP",
       {.Incoming = kInitiatorAccount},
       {.Chap = IscsiPortSetup::kOneWayChap, .ChapName = "initiator", .ChapSecret = "initiator-12"},
       true},
      {"mutual CHAP",
       {.Incoming = kInitiatorAccount, .Outgoing = kTargetAccount},
       {.Chap = IscsiPortSetup::kMutualChap,
        .ChapName = "initiator",
        .ChapSecret = "initiator-12",
        .ReverseChapName = kTargetAccount.Name,
        .ReverseChapSecret = "target-12345"},
       true},
      // Told to prove itself, the initiator does not settle for less.
      {"CHAP where the target asks for none",
       {},
       {.Chap = IscsiPortSetup::kOneWayChap, .ChapName = "initiator", .ChapSecret = "initiator-12"},
       false},
      {"no CHAP where the target asks for it", {.Incoming = kInitiatorAccount}, {}, false},
      {"CHAP, our secret wrong",
       {.Incoming = kInitiatorAccount},
       {.Chap = IscsiPortSetup::kOneWayChap, .ChapName = "initiator", .ChapSecret = "initiator-13"},
       false},
      {"mutual CHAP, the target's secret wrong",
       {.Incoming = kInitiatorAccount, .Outgoing = kTargetAccount},
       {.Chap = IscsiPortSetup::kMutualChap,
        .ChapName = "initiator",
        .ChapSecret = "initiator-12",
        .ReverseChapName = kTargetAccount.Name,
        .ReverseChapSecret = "target-12346"},
       false},
      {"mutual CHAP, the target under another name",
       {.Incoming = kInitiatorAccount, .Outgoing = IscsiTarget::Account{"impostor", "target-12345"}},
       {.Chap = IscsiPortSetup::kMutualChap,
        .ChapName = "initiator",
        .ChapSecret = "initiator-12",
        .ReverseChapName = kTargetAccount.Name,
        .ReverseChapSecret = "target-12345"},
       false},
  };
  for (const auto& [Case, TargetSettings, Port, LogsIn] : Cases) {
    IscsiTarget Target(TargetSettings);
    REQUIRE_NAMESPACE(Target);
    Boot(Port);
    EFI_BLOCK_IO_PROTOCOL* const Found = FindIscsiDisk();
    EXPECT_EQ(Found != nullptr, LogsIn) << Case << '\n' << Target.Log() << DebugOutput();
    EXPECT_EQ(Target.Show().contains("Initiator: " + Port.InitiatorName), LogsIn) << Case << '\n' << Target.Show();
    if (Found) {
      EXPECT_EQ(Found->Media->BlockSize, kBlockSize) << Case;
      EXPECT_EQ(Found->Media->LastBlock, kDiskSize / kBlockSize - 1) << Case;
    }
    EXPECT_EQ(Leaks(), "") << Case;
    Restart();
    PlugIn();
  }
}

TEST_F(DiskreachOnTgtd, BlocksReachTheBackingFileByteForByteAndComeBack) {
  IscsiTarget Target({.AllowedInitiator = "192.168.77.2"});
  REQUIRE_NAMESPACE(Target);
  Boot({});
  EFI_BLOCK_IO_PROTOCOL* const Found = FindIscsiDisk();
  ASSERT_NE(Found, nullptr) << Target.Log() << DebugOutput();

  // One block, a transfer that needs more than the first burst, and one of several bursts, each solicited.
  const struct {
    EFI_LBA Lba;
    size_t Blocks;
  } Transfers[] = {{7, 1}, {100, 129}, {1000, 2048 + 3}};
  UINT32 Seed = 1;
  for (const auto& [Lba, Blocks] : Transfers) {
    const std::string Written = Pattern(Blocks * kBlockSize, Seed++);
    ASSERT_SUCCESS(WriteBlocks(*Found, Lba, Written)) << Blocks << " blocks";
    EXPECT_TRUE(Target.ReadDisk(Lba * kBlockSize, Written.size()) == Written) << Blocks << " blocks at " << Lba;
    std::string Back(Written.size(), '\0');
    ASSERT_SUCCESS(ReadBlocks(*Found, Lba, Back));
    EXPECT_TRUE(Back == Written) << Blocks << " blocks at " << Lba;

    // What another writer puts on the disk is what the initiator reads next.
    const std::string Theirs = Pattern(Blocks * kBlockSize, Seed++);
    Target.WriteDisk((Lba + 5000) * kBlockSize, Theirs);
    ASSERT_SUCCESS(ReadBlocks(*Found, Lba + 5000, Back));
    EXPECT_TRUE(Back == Theirs) << Blocks << " blocks at " << Lba + 5000;
  }
  EXPECT_SUCCESS(Found->FlushBlocks(Found));

  // Beyond the last block is the block I/O protocol's own refusal, and the session lives on.
  std::string Past(2 * kBlockSize, '\0');
  EXPECT_EQ(ReadBlocks(*Found, kDiskSize / kBlockSize - 1, Past), EFI_INVALID_PARAMETER);
  EXPECT_SUCCESS(ReadBlocks(*Found, 0, Past));
}

TEST_F(DiskreachOnTgtd, LogsInAgainWhenTheTargetComesBack) {
  IscsiTarget Target({.Incoming = kInitiatorAccount});
  REQUIRE_NAMESPACE(Target);
  Boot({.Chap = IscsiPortSetup::kOneWayChap, .ChapName = "initiator", .ChapSecret = "initiator-12"});
  EFI_BLOCK_IO_PROTOCOL* const Found = FindIscsiDisk();
  ASSERT_NE(Found, nullptr) << Target.Log() << DebugOutput();
  const std::string Before = Pattern(8 * kBlockSize, 3);
  Target.WriteDisk(64 * kBlockSize, Before);
  std::string Back(Before.size(), '\0');
  ASSERT_SUCCESS(ReadBlocks(*Found, 64, Back));
  EXPECT_TRUE(Back == Before);

  // Between two commands.
  Target.Restart();
  ASSERT_TRUE(Target.Problem().empty()) << Target.Problem();
  const std::string After = Pattern(8 * kBlockSize, 4);
  ASSERT_SUCCESS(WriteBlocks(*Found, 64, After)) << Target.Log();
  EXPECT_TRUE(Target.ReadDisk(64 * kBlockSize, After.size()) == After);

  // A target that is gone is a failure, not a hang; once it is back, the next command logs in again.
  Target.Kill();
  EXPECT_EQ(ReadBlocks(*Found, 64, Back), EFI_DEVICE_ERROR);
  Target.Restart();
  ASSERT_SUCCESS(ReadBlocks(*Found, 64, Back)) << Target.Log();
  EXPECT_TRUE(Back == After);
}

TEST_F(DiskreachOnTgtd, FindsTheTargetThatDhcpNames) {
  IscsiTarget Target({});
  REQUIRE_NAMESPACE(Target);
  const DhcpServer Server(Target.RootPath());
  ASSERT_TRUE(Server.Problem().empty()) << Server.Problem();
  Boot({.InitiatorByDhcp = true,
        .InitiatorAddress = {},
        .SubnetMask = {},
        .TargetByDhcp = true,
        .TargetName = "",
        .TargetAddress = {},
        .TargetPort = 0,
        .BootLun = {}});
  ASSERT_NE(FindIscsiDisk(), nullptr) << Server.Log() << Target.Log() << DebugOutput();
  EXPECT_TRUE(Target.Show().contains(std::string("IP Address: ") + DhcpServer::kLeasedAddress)) << Target.Show();
}

// As a person meets the disk at the prompt.
TEST_F(DiskreachOnTgtd, MapListsTheDiskAndDblkReadsIt) {
  IscsiTarget Target({});
  REQUIRE_NAMESPACE(Target);
  std::string Phrases;
  while (Phrases.size() < kBlockSize)
    Phrases += "iSCSI disk, LUN1";
  Target.WriteDisk(0, Phrases);
  Boot({});

  // The machine's volume is a disk too, so the name is the one whose path leads through the target.
  const std::string Map = Shell("map -r");
  std::smatch Row;
  ASSERT_TRUE(std::regex_search(
      Map, Row, std::regex(R"((BLK\d+): Alias\(s\):\n +\S*/iSCSI\()" + std::string(IscsiTarget::kName) + ",")))
      << Map;
  const std::string Dump = Shell("dblk " + Row[1].str());
  EXPECT_TRUE(Dump.starts_with("LBA 0000000000000000 Size 00000200 bytes BlkIo ")) << Dump;
  EXPECT_TRUE(Dump.contains("\n  00000000: 69 53 43 53 49 20 64 69-73 6B 2C 20 4C 55 4E 31  *iSCSI disk, LUN1*\n"))
      << Dump;
  EXPECT_TRUE(Dump.contains("\n  000001F0: 69 53 43 53 49 20 64 69-73 6B 2C 20 4C 55 4E 31  *iSCSI disk, LUN1*\n"))
      << Dump;
  EXPECT_EQ(LastError(), SHELL_SUCCESS);
}

}  // namespace
