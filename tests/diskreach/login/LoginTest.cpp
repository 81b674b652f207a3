// The whole driver, as the firmware starts it, against a scripted target: a port whose settings are stored logs
// in, its logical unit becomes a disk, and the disk keeps working when the target drops the connection.
#include <malloc.h>

#include <cstring>

#include "diskreach/config/Settings.h"
#include "lib/base/Function.h"
#include "lib/base/Protocol.h"
#include "lib/net/Address.h"
#include "tests/diskreach/support/ScriptedTarget.h"
#include "tests/support/MachineTest.h"
#include "uefi/Acpi.h"
#include "uefi/protocol/BlockIo.h"
#include "uefi/protocol/ExtScsiPassThru.h"

namespace {

constexpr char kInitiatorName[] = "iqn.2026-12.test:initiator";
constexpr UINT8 kInquiry = 0x12, kReadCapacity10 = 0x25;

class DiskreachLogin : public MachineTest {
 protected:
  explicit DiskreachLogin(GoodTargetSettings Settings = {}) : Good(Target, std::move(Settings)) {
    for (UINTN Index = 0; Index < Good.Disk.size(); ++Index)
      Good.Disk[Index] = static_cast<UINT8>(Index * 7 + Index / 512);
    Good.OnOtherCommand = [this](const SentPdu& Command) { Describe(Command); };
    for (const char* const Name : {"HiiServices", "AcpiTables", "ScsiDisk"})
      StartDriver(Name);
  }

  // The settings as the form stores them, under the port's MAC text.
  void Store(ChapType Chap = ChapType::None) {
    IscsiPortSettings Settings{.Enabled = TRUE,
                               .InitiatorAddress = ToIpv4Address(0x0A000002),
                               .SubnetMask = ToIpv4Address(0xFFFFFF00),
                               .TargetAddress = ToIpv4Address(0x0A000001),
                               .TargetPort = 3260,
                               .Isid = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}};
    std::strcpy(Settings.TargetName, Good.Settings.Name.c_str());
    IscsiChapSettings Auth{.CHAPType = static_cast<UINT8>(Chap)};
    std::strcpy(Auth.CHAPName, Good.Settings.ChapName.c_str());
    std::strcpy(Auth.CHAPSecret, Good.Settings.ChapSecret.c_str());
    std::strcpy(Auth.ReverseCHAPName, Good.Settings.ReverseName.c_str());
    std::strcpy(Auth.ReverseCHAPSecret, Good.Settings.ReverseSecret.c_str());
    Good.Settings.Auth = Chap;
    const CHAR16* const Port = u"52-54-00-12-34-56";
    ASSERT_SUCCESS(gRT->SetVariable(Port, &kIscsiSettingsVendor, kIscsiVariableAttributes, sizeof Settings, &Settings));
    ASSERT_SUCCESS(gRT->SetVariable(Port, &kIscsiChapVendor, kIscsiVariableAttributes, sizeof Auth, &Auth));
    ASSERT_SUCCESS(gRT->SetVariable(u"I_NAME", &kIscsiSettingsVendor, kIscsiVariableAttributes, sizeof kInitiatorName,
                                    kInitiatorName));
  }

  // What the firmware does once the services are there: the driver starts, and the machine connects everything.
  void Boot() {
    Driver = StartDriver("Diskreach");
    Firmware().ConnectAll();
  }

  // The unit is a disk of 2048 blocks of 512 bytes.
  void Describe(const SentPdu& Command) {
    const UINT8 Operation = Command.Header[32];
    Octets Data;
    if (Operation == kInquiry)
      Data = Octets(36, 0), Data[2] = 5, Data[4] = 31;
    else if (Operation == kReadCapacity10)
      Data = {0, 0, 0x07, 0xFF, 0, 0, 0x02, 0};
    else
      return Good.Respond(Command, 0);
    Data.resize(std::min<size_t>(Data.size(), Command.Word(20)));
    Good.Send(PduBuilder(Iscsi::kDataIn, Iscsi::kFinal | Iscsi::kDataStatus)
                  .Word(16, Command.Tag())
                  .Word(24, Good.NextStatSN())
                  .Word(28, Good.ExpCmdSN())
                  .Word(32, Good.MaxCmdSN())
                  .Data(Data)
                  .Make());
  }

  // A TCPv4 child that the driver holds, through which the firmware stops the port; nullptr when there is none.
  EFI_HANDLE UsedChild() const {
    for (const EFI_HANDLE Child : LocateHandles(EFI_TCP4_PROTOCOL::Guid).value_or(Vector<EFI_HANDLE>()))
      for (const auto& Opener : OpenersOfProtocol(Child, EFI_TCP4_PROTOCOL::Guid).value())
        if (Opener.AgentHandle == Driver && (Opener.Attributes & EFI_OPEN_PROTOCOL_BY_DRIVER))
          return Child;
    return nullptr;
  }

  void Stop() {
    while (const EFI_HANDLE Child = UsedChild())
      ASSERT_SUCCESS(gBS->DisconnectController(Child, Driver, nullptr));
  }

  EFI_BLOCK_IO_PROTOCOL* Disk() {
    const auto Disks = LocateHandles(EFI_BLOCK_IO_PROTOCOL::Guid);
    return Disks && Disks->size() == 1 ? Find<EFI_BLOCK_IO_PROTOCOL>(Disks->front()) : nullptr;
  }

  Octets Read(EFI_BLOCK_IO_PROTOCOL* Blocks, EFI_LBA Lba, UINTN Count) {
    Octets Data(Count * 512);
    EXPECT_SUCCESS(Blocks->ReadBlocks(Blocks, Blocks->Media->MediaId, Lba, Data.size(), Data.data()));
    return Data;
  }

  Octets OnDisk(EFI_LBA Lba, UINTN Count) const {
    return Octets(Good.Disk.begin() + static_cast<ptrdiff_t>(Lba * 512),
                  Good.Disk.begin() + static_cast<ptrdiff_t>((Lba + Count) * 512));
  }

  ScriptedTarget Target{*this};
  GoodTarget Good;
  EFI_HANDLE Driver = nullptr;
};

TEST_F(DiskreachLogin, ThePortLogsInAndItsUnitIsADisk) {
  for (const ChapType Chap : {ChapType::None, ChapType::OneWay, ChapType::Mutual}) {
    Store(Chap);
    Boot();
    EFI_BLOCK_IO_PROTOCOL* const Blocks = Disk();
    ASSERT_NE(Blocks, nullptr) << int(Chap) << Good.LoginFailure;
    EXPECT_EQ(Blocks->Media->LastBlock, 2047);
    EXPECT_EQ(Read(Blocks, 3, 130), OnDisk(3, 130));

    Octets Written(512 * 9);
    for (UINTN Index = 0; Index < Written.size(); ++Index)
      Written[Index] = static_cast<UINT8>(Index * 13);
    ASSERT_SUCCESS(Blocks->WriteBlocks(Blocks, Blocks->Media->MediaId, 100, Written.size(), Written.data()));
    EXPECT_EQ(OnDisk(100, 9), Written);
    EXPECT_EQ(Read(Blocks, 100, 9), Written);

    const auto* const Ibft = [] {
      const auto* Rsdp =
          static_cast<const EFI_ACPI_ROOT_SYSTEM_DESCRIPTION_POINTER*>(PlatConfigTableLookup(EFI_ACPI_20_TABLE_GUID));
      const auto* Xsdt = reinterpret_cast<const UINT8*>(static_cast<uintptr_t>(Rsdp->XsdtAddress));
      UINT64 Entry;
      std::memcpy(&Entry, Xsdt + 36, 8);
      return reinterpret_cast<const UINT8*>(static_cast<uintptr_t>(Entry));
    }();
    ASSERT_EQ(std::memcmp(Ibft, "iBFT", 4), 0);
    UINT16 NameLength, NameOffset;
    std::memcpy(&NameLength, Ibft + 72 + 70, 2);
    std::memcpy(&NameOffset, Ibft + 72 + 72, 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Ibft + NameOffset), NameLength), kInitiatorName);
    EXPECT_EQ(Ibft[256 + 32], static_cast<UINT8>(Chap)) << "CHAP";
    EXPECT_SUCCESS(gBS->UnloadImage(Driver));
    EXPECT_EQ(Target.Children(), 0);
  }
}

TEST_F(DiskreachLogin, ATargetThatDropsTheConnectionIsLoggedIntoAgain) {
  Store();
  Boot();
  EFI_BLOCK_IO_PROTOCOL* const Blocks = Disk();
  ASSERT_NE(Blocks, nullptr) << Good.LoginFailure;
  EXPECT_EQ(Target.Connections, 1);
  Target.Reset();
  EXPECT_EQ(Read(Blocks, 0, 8), OnDisk(0, 8));
  EXPECT_EQ(Target.Connections, 2);
}

// The secrets live as long as the port, which may need them to log in again, and no longer: nothing that goes back to
// the pool holds one.
TEST_F(DiskreachLogin, NoSecretIsLeftInFreedMemory) {
  static decltype(gBS->FreePool) Free;
  static std::vector<std::string> Secrets;
  static int Holding;
  Free = gBS->FreePool;
  Secrets = {Good.Settings.ChapSecret, Good.Settings.ReverseSecret};
  Holding = 0;
  const ScopedValue Watched(gBS->FreePool, [](void* Block) {
    const std::string_view Content(static_cast<const char*>(Block), malloc_usable_size(Block));
    for (const std::string& Secret : Secrets)
      Holding += Content.contains(Secret);
    return Free(Block);
  });
  Store(ChapType::Mutual);
  Boot();
  ASSERT_NE(Disk(), nullptr) << Good.LoginFailure;
  Stop();
  EXPECT_SUCCESS(gBS->UnloadImage(Driver));
  EXPECT_EQ(Holding, 0);
}

// Whichever allocation fails as the port starts, here or in the layers below, the port either works or can be
// stopped, and nothing is left of it.
TEST_F(DiskreachLogin, AStartThatRunsOutOfPoolLeavesNothingOnceStopped) {
  Store();
  Boot();
  ASSERT_NE(Disk(), nullptr) << Good.LoginFailure;
  Stop();
  const Usage Stopped = InUse();
  for (UINT64 Nth = 1, Made = Nth; Made >= Nth - 1; ++Nth) {
    const UINT64 Before = AllocationCount();
    FailAllocation(Nth);
    Firmware().ConnectAll();
    Made = AllocationCount() - Before;
    FailAllocation(0);
    if (EFI_BLOCK_IO_PROTOCOL* const Blocks = Disk())
      EXPECT_EQ(Read(Blocks, 5, 1), OnDisk(5, 1)) << Nth;
    Stop();
    ASSERT_EQ(InUse(), Stopped) << Nth;
  }
}

}  // namespace
