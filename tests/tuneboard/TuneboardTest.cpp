// Tuneboard through its protocols, on databases that the tests hand it.
#include "lib/base/Protocol.h"
#include "lib/base/Variable.h"
#include "platform/services/pcd/DatabaseBuilder.h"
#include "tests/support/Hex.h"
#include "tests/support/MachineTest.h"
#include "uefi/Hob.h"
#include "uefi/protocol/FirmwareVolume2.h"
#include "uefi/protocol/LoadedImage.h"

namespace {

using Bytes = std::vector<UINT8>;

constexpr EFI_GUID kFirst = "11111111-1111-1111-1111-111111111111"_guid;
constexpr EFI_GUID kSecond = "22222222-2222-2222-2222-222222222222"_guid;
constexpr EFI_GUID kVendor = "33333333-3333-3333-3333-333333333333"_guid;

// These two parts are written out by hand, so that the builder and the driver cannot agree on a mistake.
const std::string kPei =
    "00000000000000000000000000000000 07000000 7C000000 0000000000000000 7C000000 00000000"
    " 50000000 64000000 6C000000 7C000000 7C000000 7C000000 00000000 0300 0100 0100 000000000000"
    " 5C001001 60000044 5E000002"         // 80: tokens 1 (boolean), 2 (product data) and 3 (16 bits, ex)
    " 01 00 3412 00100000"                // 92: their data
    " 20000000 0300 0000"                 // 100: ex token 0x20 is token 3
    " 11111111111111111111111111111111";  // 108: its space
const std::string kDxe =
    "3C197D3C2C68144CA68F552DEA4F437E 07000000 80000000 0000000000000000 80000000 08000000"
    " 50000000 80000000 80000000 80000000 64000000 68000000 00000000 0300 0000 0000 000000000000"
    " 5C000004 60000000 80000008"  // 80: tokens 4 (32 bits), 5 (pointer) and 6 (64 bits, uninitialised)
    " EFBEADDE 61620000"           // 92: their data
    " 0400 0200"                   // 100: token 5 has room for 4 bytes and holds 2
    " 0200000000000000 0500000001000000 0700000000000000";  // 104: SKUs 0x100000005 and 7

class Tuneboard : public MachineTest {
 protected:
  // FailAt is passed to FailAllocation for the start alone.
  void StartWith(const Bytes& Dxe, const std::vector<Bytes>& Hobs = {}, UINT64 FailAt = 0) {
    const auto Add = [this](const auto& Record) { std::ranges::copy(BytesOf(Record), std::back_inserter(mHobList)); };
    Add(EFI_HOB_HANDOFF_INFO_TABLE{{EFI_HOB_TYPE_HANDOFF, sizeof(EFI_HOB_HANDOFF_INFO_TABLE)}});
    for (Bytes Data : Hobs) {
      Data.resize((Data.size() + 7) / 8 * 8);
      Add(EFI_HOB_GUID_TYPE{{EFI_HOB_TYPE_GUID_EXTENSION, static_cast<UINT16>(sizeof(EFI_HOB_GUID_TYPE) + Data.size())},
                            kPcdDatabaseHobGuid});
      std::ranges::copy(Data, std::back_inserter(mHobList));
    }
    Add(EFI_HOB_GENERIC_HEADER{EFI_HOB_TYPE_END_OF_HOB_LIST, sizeof(EFI_HOB_GENERIC_HEADER)});
    reinterpret_cast<EFI_HOB_HANDOFF_INFO_TABLE*>(mHobList.data())->EfiEndOfHobList =
        reinterpret_cast<UINTN>(mHobList.data() + mHobList.size() - sizeof(EFI_HOB_GENERIC_HEADER));
    gBS->InstallConfigurationTable(&HOB_LIST_GUID, mHobList.data());

    const EFI_HANDLE Image = Load("Tuneboard");
    Find<EFI_LOADED_IMAGE_PROTOCOL>(Image)->DeviceHandle =
        Install<EFI_FIRMWARE_VOLUME2_PROTOCOL>(&Keep<OneSection>(Dxe));
    FailAllocation(FailAt);
    const EFI_STATUS Status = gBS->StartImage(Image, nullptr, nullptr);
    FailAllocation(0);
    ASSERT_SUCCESS(Status);
    Pcd = Find<PcdProtocol>();
    Pi = Find<EFI_PCD_PROTOCOL>();
    Info = Find<GetPcdInfoProtocol>();
  }

  std::vector<UINTN> Walk(const EFI_GUID* Space) {
    std::vector<UINTN> Numbers;
    UINTN Number = 0;
    while (Pi->GetNextToken(Space, &Number) == EFI_SUCCESS)
      Numbers.push_back(Number);
    EXPECT_EQ(Number, 0u);
    return Numbers;
  }

  std::string Describe(const EFI_GUID* Space, UINTN Number) {
    EFI_PCD_INFO Found{};
    if (EFI_ERROR(Space ? Find<EFI_GET_PCD_INFO_PROTOCOL>()->GetInfo(Space, Number, &Found)
                        : Info->GetInfo(Number, &Found)))
      return "not found";
    const Owned<CHAR8> Name(Found.PcdName);
    return std::to_string(Found.PcdType) + " " + std::to_string(Found.PcdSize) + " " + (Name ? Name.Get() : "-");
  }

  std::string PointerValue(UINTN Number) { return {static_cast<char*>(Pcd->GetPtr(Number)), Pcd->GetSize(Number)}; }
  EFI_STATUS SetPointer(UINTN Number, std::string_view Value) {
    UINTN Size = Value.size();
    return Pcd->SetPtr(Number, &Size, Value.data());
  }

  PcdProtocol* Pcd = nullptr;
  EFI_PCD_PROTOCOL* Pi = nullptr;
  GetPcdInfoProtocol* Info = nullptr;

 private:
  struct OneSection : EFI_FIRMWARE_VOLUME2_PROTOCOL {
    explicit OneSection(Bytes Raw)
        : EFI_FIRMWARE_VOLUME2_PROTOCOL{.ReadSection = Method<&OneSection::Read>}, Raw(Raw) {}
    EFI_STATUS Read(const EFI_GUID* Name, EFI_SECTION_TYPE Type, UINTN, void** Data, UINTN* Size, UINT32*) {
      EXPECT_EQ(*Name, "80CF7257-87AB-47F9-A3FE-D50B76D89541"_guid);
      EXPECT_EQ(Type, 0x19);
      *Data = PlatPoolAllocCopy(*Size = Raw.size(), Raw.data());
      return *Data ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
    }
    Bytes Raw;
  };

  Bytes mHobList;
};

TEST_F(Tuneboard, ServesTheMachinesOwnDatabase) {
  StartEverything();
  Pcd = Find<PcdProtocol>();
  Info = Find<GetPcdInfoProtocol>();
  ASSERT_NE(Pcd, nullptr);
  EXPECT_EQ(Pcd->GetBool(1), FALSE);
  EXPECT_EQ(Describe(nullptr, 1), "4 1 Brimwick.PcdTestKeyUsed");
  EXPECT_THROW(StartDriver("Tuneboard"), MachineStop);
  ExpectLeaks();
}

TEST_F(Tuneboard, ReadsAndWritesADatabaseWrittenByHand) {
  StartWith(FromHex(kDxe), {FromHex(kPei)});
  EXPECT_EQ(Pcd->GetBool(1), TRUE);
  EXPECT_EQ(Pcd->Get8(1), 1);
  EXPECT_EQ(Pcd->GetPtr(2), reinterpret_cast<void*>(0x1000));
  EXPECT_EQ(Pi->Getters.Get16Ex(&kFirst, 0x20), 0x1234);
  EXPECT_EQ(Pcd->Get32(4), 0xDEADBEEF);
  EXPECT_EQ(PointerValue(5), "ab");
  EXPECT_EQ(Pcd->Get64(6), 0u);
  EXPECT_EQ(Walk(nullptr), (std::vector<UINTN>{1, 2, 4, 5, 6}));
  EXPECT_EQ(Describe(nullptr, 5), "5 2 -");

  EXPECT_SUCCESS(Pcd->Set64(6, 0x0102030405060708));
  EXPECT_EQ(Pcd->Get64(6), 0x0102030405060708u);
  EXPECT_SUCCESS(Pcd->Setters.Set16Ex(&kFirst, 0x20, 7));
  EXPECT_EQ(Pcd->Get16(3), 7);
  EXPECT_EQ(Pcd->Set32(2, 0), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Pcd->Set16(4, 0), EFI_INVALID_PARAMETER);

  UINTN Size = 5;
  EXPECT_EQ(Pcd->SetPtr(5, &Size, "vwxyz"), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Size, 4u);
  EXPECT_SUCCESS(SetPointer(5, "wxyz"));
  EXPECT_EQ(PointerValue(5), "wxyz");
  EXPECT_EQ(Pcd->Get32(4), 0xDEADBEEF);
}

TEST_F(Tuneboard, WithoutAHandOverNumberingStartsInItsOwnPart) {
  StartWith(FromHex(kDxe));
  EXPECT_EQ(Pcd->Get32(1), 0xDEADBEEF);
  EXPECT_THROW(Pcd->Get8(4), MachineStop);
}

TEST_F(Tuneboard, AnotherVersionIsAnAssertion) {
  Bytes Dxe = FromHex(kDxe);
  Dxe[16] = 6;
  EXPECT_THROW(StartWith(Dxe), MachineStop);
  ExpectLeaks();
}

// Token 3 is 0x1234 in the pre-boot part and token 4 is 0xDEADBEEF in the other; each good delta changes the low byte.
const std::string kPeiDelta = " 00000000 0500000001000000 0000000000000000 18000000 5E000099";
const std::string kDxeDelta = " 0500000001000000 0000000000000000 18000000 5C000077";
constexpr UINTN kSku = 0x1'0000'0005;

struct SkuCase {
  const char* Name;
  std::string PeiRecords, DxeRecords;
  UINTN Asked;
  bool Selected;
};
void PrintTo(const SkuCase& Case, std::ostream* Out) { *Out << Case.Name; }

struct TuneboardSku : Tuneboard, testing::WithParamInterface<SkuCase> {};

TEST_P(TuneboardSku, IsAppliedToBothPartsOrNeither) {
  const SkuCase& Case = GetParam();
  StartWith(FromHex(kDxe + Case.DxeRecords), {FromHex(kPei), FromHex(kPei + Case.PeiRecords)});
  Pcd->SetSku(Case.Asked);
  EXPECT_EQ(Info->GetSku(), Case.Selected ? Case.Asked : 0);
  EXPECT_EQ(Pcd->Get16(3), Case.Selected ? 0x1299 : 0x1234);
  EXPECT_EQ(Pcd->Get32(4), Case.Selected ? 0xDEADBE77 : 0xDEADBEEF);
}

const SkuCase kSkuCases[] = {
    {"Both", kPeiDelta, kDxeDelta, kSku, true},
    {"AfterAnUnalignedRecord", kPeiDelta, " 0700000000000000 0000000000000000 14000000 00000000" + kDxeDelta, kSku,
     true},
    {"PatchOutsideThePart", kPeiDelta, " 0500000001000000 0000000000000000 1C000000 88000001 5C000077", kSku, true},
    {"LowBitsOnly", kPeiDelta, kDxeDelta, 5, false},
    {"OnlyPreBoot", kPeiDelta, "", kSku, false},
    {"OnlyBootServices", "", kDxeDelta, kSku, false},
    {"AgainstAnotherSku", kPeiDelta, " 0500000001000000 0700000000000000 18000000 5C000077", kSku, false},
    {"RecordOfNoLength", kPeiDelta, " 0700000000000000 0000000000000000 00000000 00000000" + kDxeDelta, kSku, false},
    {"RecordPastTheImage", kPeiDelta, " 0500000001000000 0000000000000000 1C000000 5C000077", kSku, false},
};
INSTANTIATE_TEST_SUITE_P(, TuneboardSku, testing::ValuesIn(kSkuCases));

TEST_F(Tuneboard, TakesTheSkuOfTheHandOverAndKeepsIt) {
  Bytes Pei = FromHex(kPei);
  ASSERT_SUCCESS(WriteAt(Pei, 24, kSku));
  StartWith(FromHex(kDxe + kDxeDelta), {Pei});
  EXPECT_EQ(Pcd->Get32(4), 0xDEADBE77);
  Pcd->SetSku(kSku);
  EXPECT_EQ(DebugOutput(), "");
  EXPECT_THROW(Pcd->SetSku(7), MachineStop);
  EXPECT_EQ(DebugOutput().substr(0, DebugOutput().find("ASSERT")),
            "Tuneboard - The SKU Id could be changed only once.\r\n"
            "Tuneboard - The SKU Id was set to 0x100000005 already, it could not be set to 0x7 any more.\r\n");
}

constexpr PcdTokenSpace kOne{"One", kFirst}, kTwo{"Two", kSecond};
constexpr PcdToken kEarly[] = {
    {kOne, "Flag", EFI_PCD_TYPE_BOOL, TRUE},
    {.Space = kOne, .Name = "Speed", .Type = EFI_PCD_TYPE_16, .Number = 0x0201, .Variable = {u"Setup", kVendor, 1}},
    {.Space = kOne, .Name = "Early", .Type = EFI_PCD_TYPE_8, .Number = 8, .ExTokenNumber = 10},
};
constexpr PcdToken kLate[] = {
    {.Space = kOne,
     .Name = "Motto",
     .Type = EFI_PCD_TYPE_PTR,
     .Bytes = "abc",
     .MaximumSize = 6,
     .Variable = {u"Setup", kVendor, 4}},
    {.Space = kOne,
     .Name = "Serial",
     .Type = EFI_PCD_TYPE_32,
     .Number = 99,
     .Variable = {u"Fixed", kVendor, 0, kVariableNvBs, true}},
    {kOne, "Title", EFI_PCD_TYPE_PTR, 0, "title", 8},
    {.Space = kTwo, .Name = "Other", .Type = EFI_PCD_TYPE_64, .Number = 1, .ExTokenNumber = 10},
    {.Space = kOne, .Name = "Late", .Type = EFI_PCD_TYPE_32, .Number = 32, .ExTokenNumber = 5},
};
enum : UINTN { Flag = 1, Speed, Early, Motto, Serial, Title };

class TuneboardTokens : public Tuneboard {
  void SetUp() override {
    StartWith(ToVector(LayOutPcdDatabase<kLate, Motto>()), {ToVector(LayOutPcdDatabase<kEarly, Flag>())});
  }
};

TEST_F(TuneboardTokens, AreWalkedAndDescribed) {
  EXPECT_EQ(Walk(nullptr), (std::vector<UINTN>{1, 2, 4, 5, 6}));
  EXPECT_EQ(Walk(&kFirst), (std::vector<UINTN>{10, 5}));
  EXPECT_EQ(Walk(&kSecond), std::vector<UINTN>{10});
  UINTN Number = Early;
  EXPECT_EQ(Pcd->GetNextToken(&kVendor, &Number), EFI_NOT_FOUND);
  EXPECT_EQ(Pcd->GetNextToken(nullptr, &Number), EFI_NOT_FOUND);
  EXPECT_EQ(Number, Early);

  std::vector<EFI_GUID> Spaces;
  const EFI_GUID* Space = nullptr;
  while (Pcd->GetNextTokenSpace(&Space) == EFI_SUCCESS)
    Spaces.push_back(*Space);
  EXPECT_EQ(Spaces, (std::vector{kFirst, kSecond}));
  EXPECT_EQ(Space, nullptr);

  const struct {
    const EFI_GUID* Space;
    UINTN Number;
    const char* Expected;
  } Cases[] = {
      {nullptr, 0, "0 0 -"},           {nullptr, Speed, "1 2 One.Speed"}, {nullptr, Title, "5 5 One.Title"},
      {nullptr, Early, "not found"},   {nullptr, 7, "not found"},         {&kSecond, 0, "0 0 Two"},
      {&kSecond, 10, "3 8 Two.Other"}, {&kFirst, 10, "0 1 One.Early"},    {&kFirst, 5, "2 4 One.Late"},
      {&kSecond, 5, "not found"},
  };
  for (const auto& [Space, Number, Expected] : Cases)
    EXPECT_EQ(Describe(Space, Number), Expected);
}

TEST_F(TuneboardTokens, AFirstWriteMakesTheVariableFromAllItsDefaults) {
  FailVariableWrite(1);
  EXPECT_EQ(SetPointer(Motto, "z"), EFI_DEVICE_ERROR);
  EXPECT_EQ(PointerValue(Motto), "abc");

  EXPECT_SUCCESS(Pcd->Set16(Speed, 0xBBAA));
  UINT32 Attributes = 0;
  EXPECT_EQ(ToVector(*PlatVariableReadAlloc(u"Setup", kVendor, &Attributes)), FromHex("00 AABB 00 616263"));
  EXPECT_EQ(Attributes, 7u);
  EXPECT_SUCCESS(SetPointer(Motto, "uvwxyz"));
  EXPECT_EQ(ToVector(*PlatVariableReadAlloc(u"Setup", kVendor)), FromHex("00 AABB 00 75767778797A"));
  EXPECT_EQ(PointerValue(Motto), "uvwxyz");
}

// Nothing can run without the database, so a start that cannot be had is an assertion, never a half-built one.
TEST_F(Tuneboard, StartsWholeOrAssertsWhereverThePoolRunsOut) {
  const Bytes Late = ToVector(LayOutPcdDatabase<kLate, Motto>()), Early = ToVector(LayOutPcdDatabase<kEarly, Flag>());
  const UINT64 Before = AllocationCount();
  StartWith(Late, {Early});
  const UINT64 Needed = AllocationCount() - Before;
  for (UINT64 Nth = 1; Nth <= Needed; ++Nth) {
    Restart();
    try {
      StartWith(Late, {Early}, Nth);
    } catch (const MachineStop& Stop) {
      EXPECT_EQ(Stop.Why, MachineStop::Cause::Halt) << Nth;
      EXPECT_TRUE(DebugOutput().contains("ASSERT")) << Nth << DebugOutput();
      continue;
    }
    ASSERT_NE(Pcd, nullptr) << Nth;
    EXPECT_EQ(Pcd->Get16(Speed), 0x0201) << Nth;
    EXPECT_EQ(PointerValue(Motto), "abc") << Nth;
    EXPECT_EQ(PointerValue(Title), "title") << Nth;
  }
}

TEST_F(TuneboardTokens, AWriteThatRunsOutOfPoolLeavesTheVariableWhole) {
  ASSERT_SUCCESS(Pcd->Set16(Speed, 0xBBAA));
  const Bytes Stored = FromHex("00 AABB 00 616263");
  for (UINT64 Nth = 1;; ++Nth) {
    FailAllocation(Nth);
    const EFI_STATUS Status = SetPointer(Motto, "uvwxyz");
    FailAllocation(0);
    const Bytes Now = ToVector(*PlatVariableReadAlloc(u"Setup", kVendor));
    if (Status == EFI_SUCCESS) {
      EXPECT_EQ(Now, FromHex("00 AABB 00 75767778797A"));
      EXPECT_EQ(PointerValue(Motto), "uvwxyz");
      break;
    }
    EXPECT_EQ(Status, EFI_OUT_OF_RESOURCES) << Nth;
    ASSERT_EQ(Now, Stored) << Nth;
    ASSERT_EQ(PointerValue(Motto), "abc") << Nth;
  }
}

TEST_F(TuneboardTokens, AVariableOfAnySizeStaysWithinItsToken) {
  ASSERT_SUCCESS(WriteVariable(u"Setup", kVendor, kVariableNvBs, FromHex("FFFF")));
  EXPECT_EQ(Pcd->Get16(Speed), 0x0201);
  EXPECT_EQ(PointerValue(Motto), "abc");
  ASSERT_SUCCESS(WriteVariable(u"Setup", kVendor, kVariableNvBs, FromHex("00 0304 00 58")));
  EXPECT_EQ(Pcd->Get16(Speed), 0x0403);
  EXPECT_EQ(PointerValue(Motto), "Xbc");
  ASSERT_SUCCESS(WriteVariable(u"Setup", kVendor, kVariableNvBs, Bytes(2000, 'Y')));
  EXPECT_EQ(PointerValue(Motto), "YYY");
  EXPECT_EQ(Describe(nullptr, Motto), "5 3 One.Motto");
  EXPECT_SUCCESS(Pcd->Set16(Speed, 1));  // With the variable's own attributes, or the store would refuse.
}

TEST_F(TuneboardTokens, AReadOnlyVariableIsLockedWhenTheLockArrives) {
  EXPECT_SUCCESS(Pcd->Set32(Serial, 100));
  StartDriver("VariableLock");
  EXPECT_EQ(Pcd->Set32(Serial, 101), EFI_WRITE_PROTECTED);
  EXPECT_EQ(DeleteVariable(u"Fixed", kVendor), EFI_WRITE_PROTECTED);
  EXPECT_EQ(Pcd->Get32(Serial), 100u);
  EXPECT_SUCCESS(Pcd->Set16(Speed, 1));
}

TEST_F(TuneboardTokens, CallbacksRunInOrderBeforeTheValueChanges) {
  static std::string Log;
  static PcdProtocol* Database;
  Log.clear();
  Database = Pcd;
  static const PCD_PROTOCOL_CALLBACK Once = [](const EFI_GUID* Space, UINTN Number, const void*, UINTN) {
    Log += "once ";
    Database->CancelCallback(Space, Number, Once);
  };
  const PCD_PROTOCOL_CALLBACK Always = [](const EFI_GUID* Space, UINTN Number, const void* Data, UINTN) {
    Log += std::to_string(Number) + ":" + std::to_string(Database->Getters.Get8Ex(Space, Number)) + ">" +
           std::to_string(*static_cast<const UINT8*>(Data)) + " ";
  };
  for (const auto Routine : {Once, Always, Always})
    EXPECT_SUCCESS(Pcd->CallbackOnSet(nullptr, Flag, Routine));
  EXPECT_SUCCESS(Pi->CallbackOnSet(&kFirst, 10, Always));
  EXPECT_EQ(Pcd->CallbackOnSet(nullptr, Flag, nullptr), EFI_INVALID_PARAMETER);

  EXPECT_EQ(Pcd->Set16(Flag, 5), EFI_INVALID_PARAMETER);
  EXPECT_SUCCESS(Pcd->SetBool(Flag, FALSE));
  EXPECT_SUCCESS(Pcd->Set8(Flag, 3));
  EXPECT_SUCCESS(Pi->Setters.Set8Ex(&kFirst, 10, 9));
  EXPECT_SUCCESS(Pcd->CancelCallback(nullptr, Flag, Always));
  EXPECT_EQ(Pcd->CancelCallback(nullptr, Flag, Always), EFI_INVALID_PARAMETER);
  EXPECT_SUCCESS(Pcd->Set8(Flag, 4));
  EXPECT_EQ(Log, "once 1:1>0 1:0>3 10:8>9 ");
}

}  // namespace
