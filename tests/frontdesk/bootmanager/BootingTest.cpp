// Booting an option: what the image finds, what the platform is told, and what is left afterwards.
#include "frontdesk/bootmanager/Booting.h"

#include "frontdesk/bootmanager/AutoOptions.h"
#include "frontdesk/bootmanager/MemoryTypes.h"
#include "frontdesk/bootmanager/Performance.h"
#include "frontdesk/bootmanager/Reporting.h"
#include "lib/base/Event.h"
#include "lib/base/Machine.h"
#include "platform/host/BuildDirectory.h"
#include "platform/services/boot/ShellOption.h"
#include "tests/frontdesk/bootmanager/BootManagerTest.h"
#include "tests/support/PeerProcess.h"
#include "uefi/Hob.h"
#include "uefi/protocol/BootLogo.h"
#include "uefi/protocol/LoadedImage.h"
#include "uefi/protocol/Performance.h"

namespace {

std::string ImageOf(std::string_view Name) {
  const auto Image = BuildDirectory::OfProgram().Image(Name);
  return {Image.begin(), Image.end()};
}

class Booting : public BootManagerTest {
 protected:
  Booting() : BootManagerTest({.VariablesOnDisk = true}) {
    mLive = this;
    static constexpr EFI_STATUS_CODE_PROTOCOL kListener{Listen};
    Install<EFI_STATUS_CODE_PROTOCOL>(&kListener);
    VolumeDirectory().Write("probe.efi", ImageOf("Probe"));
    Partition = TextOf(PlatDevicePathFromHandle(AttachVolume().Handle()));
  }

  LoadOptionRecord Option(const std::string& Form, ConstByteSpan Data = {}) {
    return *FillLoadOptionRecord(kUnnumbered, LoadOptionTypeBoot, LOAD_OPTION_ACTIVE, u"Test", Path(Form), Data);
  }
  EFI_STATUS BootFrom(LoadOptionRecord&& Chosen) {
    Codes.clear();
    BootFromLoadOption(Chosen);
    return Chosen.BootStatus;
  }
  std::string Efibootmgr(Strings Arguments) {
    Arguments.insert(Arguments.begin(), {"env", "EFIVARFS_PATH=" + VariablesDirectory().Path() + "/", "efibootmgr"});
    PeerProcess Peer(Arguments);
    EXPECT_EQ(Peer.Wait(), 0) << Peer.Output();
    return Peer.Output();
  }

  using CodeList = std::vector<std::pair<UINT32, UINT32>>;
  std::string Partition;
  CodeList Codes;
  Bytes CodeData, CurrentAtStart;
  EFI_LOADED_IMAGE_PROTOCOL Started{};

 private:
  static EFI_STATUS Listen(UINT32 Type, UINT32 Value, UINT32, const EFI_GUID* Caller,
                           const EFI_STATUS_CODE_DATA* Data) {
    EXPECT_TRUE(*Caller == "462CAA21-7614-4503-836E-8AB6F4662331"_guid);
    mLive->Codes.emplace_back(Type, Value);
    if (const auto* First = reinterpret_cast<const UINT8*>(Data))
      mLive->CodeData.assign(First, First + Data->HeaderSize + Data->Size);
    if (Value == 0x03058001) {
      if (const auto Images = LocateHandles(EFI_LOADED_IMAGE_PROTOCOL::Guid))
        mLive->Started = *mLive->Find<EFI_LOADED_IMAGE_PROTOCOL>(Images->back());
      mLive->CurrentAtStart = Stored(u"BootCurrent");
    }
    return EFI_SUCCESS;
  }

  static inline Booting* mLive;
};

TEST_F(Booting, TheImageGetsItsOptionsAndItsOutcomeComesBack) {
  static int Ready, LogosCleared;
  const auto Listener = Event::Create(
      EVT_NOTIFY_SIGNAL, TPL_CALLBACK, [](EFI_EVENT, void*) { ++Ready; }, nullptr, &EFI_EVENT_GROUP_READY_TO_BOOT);
  static EFI_BOOT_LOGO_PROTOCOL Logo{[](auto*, auto...) { return ++LogosCleared, EFI_SUCCESS; }};
  Install<EFI_BOOT_LOGO_PROTOCOL>(&Logo);
  LoadOptionRecord Chosen = Option(Partition + "/\\probe.efi", BytesOf(u"exit"));
  Chosen.OptionNumber = 3;
  StoreNewLoadOption(Chosen);

  Chosen.OptionNumber = 9;  // A number that does not hold it is not believed.
  BootFromLoadOption(Chosen);
  EXPECT_EQ(Chosen.BootStatus, EFI_NO_MEDIA);
  EXPECT_TRUE(SameBytes(Chosen.ReturnData, BytesOf(u"bye")));
  EXPECT_EQ(Codes, (CodeList{{1, 0x03051001}, {1, 0x03058000}, {1, 0x03058001}, {0x40000002, 0x03051003}}));
  EXPECT_EQ(std::tuple(Ready, LogosCleared, Started.ParentHandle), std::tuple(1, 1, nullptr));
  EXPECT_EQ(CurrentAtStart, FromHex("0300"));
  EXPECT_EQ(Stored(u"BootCurrent"), Bytes());
  EXPECT_EQ(Stored(u"Boot0000"), Bytes());

  // One that is not stored gets a number outside the order, and the automatic options' marker is withheld.
  EXPECT_SUCCESS(BootFrom(Option("\\probe.efi", BytesOf(AUTO_OPTION_DATA_GUID))));
  EXPECT_EQ(Started.LoadOptionsSize, 0U);
  EXPECT_EQ(CurrentAtStart, FromHex("0000"));
  EXPECT_SUCCESS(ReadLoadOption(LoadOptionTypeBoot, 0));
  EXPECT_EQ(Stored(u"BootOrder"), FromHex("0300"));

  // Firmware of EFI 1.10 has no such group, and says so on a debug line of its own.
  const ScopedValue Older(gST->Hdr.Revision, 1 << 16 | 10);
  BootFromLoadOption(Chosen);
  EXPECT_EQ(Ready, 2);
  EXPECT_TRUE(DebugOutput().contains("EFI1.1 can't support ReadyToBootEvent!\r\n")) << DebugOutput();
}

TEST_F(Booting, AFileIsBootedUnderANumberThatNoOtherOptionHolds) {
  LoadOptionRecord Hidden = Option("\\other.efi");  // Left out of the order by its owner.
  Hidden.OptionNumber = 0;
  WriteLoadOptionVariable(Hidden);
  const Bytes Kept = Stored(u"Boot0000");

  for (const int Time : {1, 2}) {
    EXPECT_SUCCESS(BootFrom(Option("\\probe.efi"))) << Time;
    EXPECT_EQ(CurrentAtStart, FromHex("0100")) << Time;
  }
  EXPECT_EQ(Stored(u"Boot0000"), Kept);
  EXPECT_EQ(Stored(u"Boot0002"), Bytes());
  EXPECT_EQ(Stored(u"BootOrder"), Bytes());
}

TEST_F(Booting, TheWatchdogAllowsFiveMinutesAndIsOffAfterwards) {
  BootFrom(Option("\\probe.efi"));
  RunFor(400s);
  LoadOptionRecord Chosen = Option("\\probe.efi", BytesOf(u"echo"));
  Start([&] { return BootFromLoadOption(Chosen), EFI_SUCCESS; });
  RunFor(299s);
  EXPECT_FALSE(ResetType());
  RunFor(2s);
  EXPECT_TRUE(ResetType());
}

TEST_F(Booting, OnlyAnApplicationForThisProcessorIsStarted) {
  const std::string Good = ImageOf("Probe");
  const auto Patched = [&](UINTN Offset, std::string_view With) {
    return std::string(Good).replace(Offset, With.size(), With);
  };
  for (const std::string& Image :
       {ImageOf("ResidentProbe"), std::string(), Good.substr(0, 64 + 263), Patched(0, "ZM"),
        Patched(60, "\xFF\xFF\xFF\xFF"), Patched(65, "X"), Patched(68, "\x64\x86"), Patched(88, "\x0C")}) {
    VolumeDirectory().Write("d/bad.efi", Image);
    EXPECT_EQ(BootFrom(Option(Partition + "/\\d/bad.efi")), EFI_NOT_FOUND);
    EXPECT_EQ(Codes, (CodeList{{1, 0x03051001}, {0x40000002, 0x03051002}}));
  }
  VolumeDirectory().Write("d/bad.efi", Good.substr(0, 600));
  EXPECT_EQ(BootFrom(Option(Partition + "/\\d/bad.efi")), EFI_LOAD_ERROR);
  EXPECT_EQ(BootFrom(Option(Partition + "/\\d")), EFI_NOT_FOUND);
  EXPECT_EQ(BootFrom(Option(Partition + "/Ctrl(0)/\\probe.efi")), EFI_NOT_FOUND);
  EXPECT_EQ(BootFrom(Option("BBS(HD,disk,0)")), EFI_UNSUPPORTED);
  EXPECT_EQ(BootFrom({}), EFI_INVALID_PARAMETER);
  FailVariableWrite(1);
  EXPECT_EQ(BootFrom(Option("\\probe.efi")), EFI_DEVICE_ERROR);

  // Going to the menu is not announced as a boot.
  static constexpr EFI_FIRMWARE_VOLUME2_PROTOCOL kEmpty{.ReadFile = kUnsupported, .ReadSection = kUnsupported};
  Install<EFI_FIRMWARE_VOLUME2_PROTOCOL>(&kEmpty, AddDevice("Pci(9,0)"));
  BootFrom(Option("Pci(9,0)/FvFile(462CAA21-7614-4503-836E-8AB6F4662331)"));
  EXPECT_EQ(Codes, (CodeList{{0x40000002, 0x03051002}}));
}

TEST_F(Booting, ADownloadThatDoesNotBootGivesWayToTheNextAndNoRamDiskIsLeft) {
  Install<EFI_RAM_DISK_PROTOCOL>(&FakeLoader::kRamDisks);
  FakeLoader &NoDisk = AddLoader("Pci(1,0)"), &WithDisk = AddLoader("Pci(2,0)"), &Direct = AddLoader("Pci(3,0)");
  NoDisk.Files = WithDisk.Files = &AttachVolume();
  NoDisk.MakesDisk = false;
  Direct.Image = ToVector(ImageOf("Probe"));

  VolumeDirectory().Write("EFI/BOOT/BOOTAA64.EFI", "not an image");
  EXPECT_SUCCESS(BootFrom(Option("Uri(http://a/b)")));
  EXPECT_EQ(Started.DeviceHandle, Direct.Handle);
  EXPECT_EQ(WithDisk.Requests.size(), 2U);
  EXPECT_EQ(WithDisk.Disk, nullptr);

  Direct.Requests.clear();
  VolumeDirectory().Write("EFI/BOOT/BOOTAA64.EFI", ImageOf("Probe"));
  EXPECT_SUCCESS(BootFrom(Option("Uri(http://a/b)")));
  EXPECT_EQ(Direct.Requests, Strings());
  EXPECT_EQ(WithDisk.Disk, nullptr);
}

TEST_F(Booting, RunningOutOfMemoryAnywhereLosesNoOption) {
  LoadOptionRecord Chosen = Option(Partition.substr(Partition.rfind("HD(")) + "/\\probe.efi");
  StoreNewLoadOption(Chosen);
  const Bytes Value = Stored(u"Boot0000");
  const UINT64 Before = AllocationCount();
  BootFromLoadOption(Chosen);
  ASSERT_SUCCESS(Chosen.BootStatus);
  for (UINT64 Nth = AllocationCount() - Before; Nth > 0; --Nth) {
    FailAllocation(Nth);
    BootFromLoadOption(Chosen);
    FailAllocation(0);
    ASSERT_EQ(Stored(u"Boot0000"), Value);
    ASSERT_EQ(Stored(u"BootOrder"), FromHex("0000"));
  }
}

TEST_F(Booting, AFailedWriteIsReportedWithItsDetails) {
  FailVariableWrite(2);  // The first is the temporary option.
  EXPECT_SUCCESS(BootFrom(Option("\\probe.efi")));
  EXPECT_EQ(Codes.front(), std::pair(2U, 0x03058002U));
  EXPECT_EQ(CodeData, FromHex("1400 4A00 BB6DEEF67FD6A04E8B966A71B19D84AD 61DFE48BCA93D211AA0D00E098032B8C"
                              "1800000000000000 0200000000000000 0700000000000080 06000000 00000000"
                              "42006F006F007400 430075007200720065006E007400 0000 0000"));

  EXPECT_EQ(EmitStatusCode(4, 1), EFI_UNSUPPORTED);
  EXPECT_SUCCESS(EmitStatusCodeWithData(1, Bytes(493)));
  EXPECT_EQ(EmitStatusCodeWithData(1, Bytes(0x10000)), EFI_OUT_OF_RESOURCES);
  const RaisedTpl WithoutPool(TPL_HIGH_LEVEL);
  EXPECT_SUCCESS(EmitStatusCodeWithData(1, Bytes(492)));
  EXPECT_EQ(EmitStatusCodeWithData(1, Bytes(493)), EFI_OUT_OF_RESOURCES);
}

TEST_F(Booting, MemorySharesGrowAtOnceAndShrinkOnlyFromDefaults) {
  static constexpr EFI_GUID kName = "4C19049F-4137-4DD3-9C10-8B97A83FFDFA"_guid;
  static struct {
    EFI_HOB_HANDOFF_INFO_TABLE Handoff{{EFI_HOB_TYPE_HANDOFF, sizeof Handoff}};
    EFI_HOB_GUID_TYPE Header{{EFI_HOB_TYPE_GUID_EXTENSION, sizeof Header + sizeof Shares}, kName};
    UINT32 Shares[6] = {9, 7, 6, 0, 15, 0};
    EFI_HOB_GENERIC_HEADER End{EFI_HOB_TYPE_END_OF_HOB_LIST, sizeof End};
  } Hobs;
  static UINT32 InUse[] = {5, 1, 6, 0, 15, 0};
  gBS->InstallConfigurationTable(&HOB_LIST_GUID, &Hobs);
  gBS->InstallConfigurationTable(&kName, InUse);

  constexpr UINT32 kUnwritten = 12345;
  const struct {
    UINT32 Mode, Previous, Current, Next;
  } Cases[] = {{0, 100, 50, kUnwritten},  {4, 100, 50, 62}, {4, 75, 50, 75},
               {0, 10, 20, 25},           {0, 0, 2, 4},     {4, 0, 0, 0},
               {0x20, 10, 20, kUnwritten}};
  for (const auto& [Mode, Previous, Current, Next] : Cases) {
    const auto Shares = [](UINT32 Pages) {
      return ToVector(BytesOfElements(std::array<UINT32, 6>{9, 7, 6, Pages, 15, 0}));
    };
    WriteVariable(u"MemoryTypeInformation", kName, kVariableNvBs, Shares(kUnwritten));
    std::tie(Hobs.Handoff.BootMode, Hobs.Shares[3], InUse[3]) = std::tuple(Mode, Previous, Current);
    BootFrom(Option("BBS(HD,disk,0)"));
    EXPECT_EQ(Stored(u"MemoryTypeInformation", kName), Shares(Next)) << Mode << ' ' << Previous << ' ' << Current;
  }
  EXPECT_TRUE(DebugOutput().contains("  06    0000000A  00000014  00000019"));

  DeleteVariable(u"MemoryTypeInformation", kName);
  Hobs.Handoff.BootMode = InUse[3] = 0;
  AdjustMemoryTypeStatistics();
  EXPECT_EQ(Stored(u"MemoryTypeInformation", kName), ToVector(BytesOf(Hobs.Shares)));
}

TEST_F(Booting, TimingsAreLeftOnlyInMemoryThatIsSetAsideForTheSystem) {
  // An image whose debug directory, at 0x200, names a CodeView record at 0x220.
  Bytes& Image = Keep<Bytes>(ToVector(ImageOf("Probe").substr(0, 0x200)));
  std::ranges::copy(FromHex("00020000 1C000000"), &Image[64 + 24 + 112 + 6 * 8]);
  std::ranges::copy(FromHex("000000000000000000000000 02000000 50000000 20020000 00000000 00000000"),
                    back_inserter(Image));
  std::ranges::copy("RSDS" + std::string(20, '#') + "c:\\a.b/AnUncommonlyLongNameForADriver.pdb", back_inserter(Image));
  Image.resize(0x270);
  auto& Loaded =
      Keep<EFI_LOADED_IMAGE_PROTOCOL>(EFI_LOADED_IMAGE_PROTOCOL{.ImageBase = Image.data(), .ImageSize = 0x270});
  FakeDriver& Driver = AddDriver();
  Driver.ImageHandle = Install<EFI_LOADED_IMAGE_PROTOCOL>(&Loaded);

  const UINT64 Ms = PlatCounterFrequency() / 1000;
  static std::vector<GAUGE_DATA_ENTRY> Log;
  Log = {{nullptr, "open", "", 5, 0},
         {nullptr, "brief", "", 5, Ms},
         {this, "gone", "", 1, 3 * Ms},
         {Driver.DriverBindingHandle, "driver", "", Ms, 5 * Ms},
         {AttachVolume().Handle(), "device", "", Ms, 2 * Ms}};
  Log.resize(600, {nullptr, "more", "", Ms, 2 * Ms});
  static constexpr PERFORMANCE_PROTOCOL kLog{
      kUnsupported, kUnsupported, [](UINTN Index, const GAUGE_DATA_ENTRY** Entry) {
        return Index < Log.size() ? (*Entry = &Log[Index], EFI_SUCCESS) : EFI_NOT_FOUND;
      }};
  Install<PERFORMANCE_PROTOCOL>(&kLog);
  EXPECT_EQ(CollectBootPerfRecords(), EFI_NOT_FOUND);

  EFI_PHYSICAL_ADDRESS Ours = 0, Theirs = 0;
  gBS->AllocatePages(AllocateAnyPages, EfiBootServicesCode, 4, &Ours);
  gBS->AllocatePages(AllocateAnyPages, EfiReservedMemoryType, 4, &Theirs);
  for (const EFI_PHYSICAL_ADDRESS Address : {UINT64{8}, Ours, Theirs + 32, MAX_UINT64, Theirs}) {
    WriteVariable(u"PerfDataMemAddr", PERFORMANCE_PROTOCOL::Guid, kVariableBsRt, BytesOf(Address));
    EXPECT_EQ(CollectBootPerfRecords(), Address == Theirs ? EFI_SUCCESS : EFI_ACCESS_DENIED);
  }
  const ConstByteSpan Summary(reinterpret_cast<const UINT8*>(Theirs), 4 * EFI_PAGE_SIZE);
  const auto Record = [&](UINTN Index) {
    const UINTN At = 1648 + 32 * Index;
    return std::to_string(*ReadAt<UINT32>(Summary, At)) + ':' + reinterpret_cast<const char*>(&Summary[At + 4]);
  };
  EXPECT_EQ(*ReadAt<UINT64>(Summary, 1624), Ms);
  EXPECT_EQ(ToVector(Summary.subspan(1640, 8)), FromHex("CC010000 50657266"));
  EXPECT_EQ((Strings{Record(0), Record(1), Record(2), Record(459)}),
            (Strings{"3:gone", "4:AnUncommonlyLongNameForADri", "1: ", "1:more"}));
  gBS->FreePages(Ours, 4);
  gBS->FreePages(Theirs, 4);
}

TEST_F(Booting, AMachineWithoutAnOrderGetsTheShellWhichBootsAndReturns) {
  StartDriver("CoreServices");
  StartDriver("HiiServices");
  Store(u"Boot0000", BytesOf("another's"));
  EXPECT_SUCCESS(AddShellOption(*gRT));
  EXPECT_SUCCESS(AddShellOption(*gRT));
  EXPECT_EQ(Stored(u"BootOrder"), FromHex("0100"));

  auto Options = CollectLoadOptions();
  Start([&] { return BootFromLoadOption(Options->front()), Options->front().BootStatus; });
  Type("exit\n");
  EXPECT_TRUE(Term().Transcript().contains("> exit"));
  EXPECT_SUCCESS(Finish());
}

TEST_F(Booting, EfibootmgrAndTheBootManagerReadEachOthersOptions) {
  LoadOptionRecord Ours = Option("HD(1,MBR,0x12345678,0x800,0x100)/\\probe.efi", BytesOf(u"exit"));
  Ours.OptionNumber = 0xA;
  LoadOptionRecord Other = Option("\\other.efi");
  ASSERT_SUCCESS(StoreNewLoadOption(Ours));
  ASSERT_SUCCESS(StoreNewLoadOption(Other));
  const std::string Listing = Efibootmgr({"-v"});
  EXPECT_TRUE(Listing.contains("BootOrder: 000A,0000")) << Listing;
  EXPECT_TRUE(Listing.contains("Boot000A* Test\tHD(1,MBR,0x12345678,0x800,0x100)/File(\\probe.efi)e.x.i.t..."))
      << Listing;

  Efibootmgr({"-b", "0", "-A"});
  Efibootmgr({"-o", "0,A"});
  Efibootmgr({"-n", "A"});
  Ours = {};
  Other = {};
  Restart();
  Install<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(&AttachVolume(), AddDisk("Pci(9,0)/HD(1,MBR,0x12345678,0x800,0x100)"));
  auto Options = CollectLoadOptions();
  ASSERT_EQ(Options->size(), 2U);
  EXPECT_EQ(Options->front().Attributes, 0U);
  EXPECT_EQ(BootFrom(std::move(Options->back())), EFI_NO_MEDIA);
}

}  // namespace
