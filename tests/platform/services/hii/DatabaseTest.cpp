// The database and string protocols, called as a driver from elsewhere would call them.
#include "lib/hii/Hii.h"
#include "lib/hii/Packages.h"
#include "tests/support/Hex.h"
#include "tests/support/MachineTest.h"

namespace {

using Bytes = std::vector<UINT8>;

Bytes Package(UINT8 Type, const std::string& Data) {
  Bytes Whole = FromHex("00000000" + Data);
  WriteAt(Whole, 0, EFI_HII_PACKAGE_HEADER::Of(Type, Whole.size()));
  return Whole;
}

// In the language "en;de".
Bytes Strings(const std::string& Blocks) {
  return Package(EFI_HII_PACKAGE_STRINGS, "34000000 34000000" + std::string(64, '0') + "0100 656E3B646500" + Blocks);
}

Bytes ListOf(std::initializer_list<Bytes> Packages) {
  Bytes List(sizeof(EFI_HII_PACKAGE_LIST_HEADER));
  for (const Bytes& Each : Packages)
    List.insert(List.end(), Each.begin(), Each.end());
  List.insert(List.end(), {0x04, 0x00, 0x00, 0xDF});
  WriteAt<UINT32>(List, sizeof(EFI_GUID), List.size());
  return List;
}

const Bytes kForm = Package(EFI_HII_PACKAGE_FORMS, "2902");
const Bytes kOtherForm = Package(EFI_HII_PACKAGE_FORMS, "4602 2902");

class HiiDatabase : public MachineTest {
 protected:
  HiiDatabase() { LocateHiiServices(); }

  EFI_STATUS Add(const Bytes& List, EFI_HANDLE Driver = nullptr) {
    return gHiiDatabase->NewPackageList(gHiiDatabase, HiiPackageList{List}.Get(), Driver, &Handle);
  }
  EFI_STATUS Update(const Bytes& List) {
    return gHiiDatabase->UpdatePackageList(gHiiDatabase, Handle, HiiPackageList{List}.Get());
  }
  Bytes Exported() { return ToVector(ExportPackageList(Handle).value()); }

  EFI_STATUS Get(EFI_STRING_ID Id, const CHAR8* Language, CHAR16* String, UINTN& Size) {
    return gHiiString->GetString(gHiiString, Language, Handle, Id, String, &Size, nullptr);
  }
  // Strings 1 to Last, with "-" for one that is missing.
  std::u16string Read(EFI_STRING_ID Last, const CHAR8* Language = "en") {
    std::u16string All;
    for (EFI_STRING_ID Id = 1; Id <= Last; ++Id) {
      CHAR16 String[16];
      UINTN Size = sizeof String;
      All += Get(Id, Language, String, Size) == EFI_SUCCESS ? String : u"-";
    }
    return All;
  }
  EFI_STRING_ID New(const CHAR16* String, const CHAR8* Language = "en") {
    EFI_STRING_ID Id = 0;
    gHiiString->NewString(gHiiString, Handle, &Id, Language, u"Name", String, nullptr);
    return Id;
  }

  const EFI_HANDLE Image = StartDriver("HiiServices");
  EFI_HII_HANDLE Handle = nullptr;
};

TEST_F(HiiDatabase, ReadsEveryKindOfBlockAndKeepsTheIdsWhenItLaysThemOutAfresh) {
  const Bytes List =
      ListOf({Strings("10 6100  11 07 E900  12 0200 6300 6400  13 07 0100 6500"  // SCSU
                      "14 91210000  15 07 67000000  16 0200 68000000 69000000  17 07 0100 6A000000"
                      "30 40 04 AA  31 40 0500 AA  32 40 06000000"  // extensions
                      "22 02  20 0600  21 0100  10 6B00  22 01  00")});
  ASSERT_SUCCESS(Add(List));
  EXPECT_EQ(Read(17), u"aécde↑ghij--↑-k--");
  EXPECT_EQ(Exported(), List);

  ASSERT_SUCCESS(gHiiString->SetString(gHiiString, Handle, 6, "EN", u"F", nullptr));
  EXPECT_EQ(New(u"n"), 17);
  ASSERT_SUCCESS(Add(Exported()));
  EXPECT_EQ(Read(17), u"aécdeFghij--↑-k-n");
}

TEST_F(HiiDatabase, RefusesAMalformedListAndKeepsTheOldOne) {
  const Bytes Good = ListOf({Strings("10 6100 00"), kForm});
  ASSERT_SUCCESS(Add(Good));
  const Bytes Cases[] = {
      Strings("10 6100"),
      Strings("10 61"),
      Strings("14 610000"),
      Strings("12 0300 6100 00"),
      Strings("18 6100 00"),
      Strings("20 0100 00"),
      Strings("10 6100 20 0000 00"),
      Strings("21 FFFF 10 6100 00"),
      Strings("30 40 00 00"),
      Strings("32 40 FFFFFFFF 00"),
      Package(EFI_HII_PACKAGE_STRINGS, "34000000"),
      Package(EFI_HII_PACKAGE_STRINGS, "30000000 FF000000" + std::string(64, '0') + "0100 6500 00"),
      Package(EFI_HII_PACKAGE_STRINGS, "30000000 30000000" + std::string(64, '0') + "0100 656E 00"),
      Package(EFI_HII_PACKAGE_FORMS, "2900"),
      Package(EFI_HII_PACKAGE_DEVICE_PATH, "01010400"),
      Package(EFI_HII_PACKAGE_TYPE_GUID, "0102"),
      FromHex("00000002"),
      FromHex("FF000002"),
  };
  for (const Bytes& Bad : Cases) {
    EXPECT_EQ(Add(ListOf({Bad})), EFI_INVALID_PARAMETER) << &Bad - Cases;
    EXPECT_EQ(Update(ListOf({kOtherForm, Bad})), EFI_INVALID_PARAMETER) << &Bad - Cases;
  }
  EXPECT_EQ(ToVector(ExportPackageList(nullptr).value()), Good);
}

TEST_F(HiiDatabase, AnUpdateReplacesOnlyItsTypesAndKeepsStringsAddedSince) {
  const Bytes Texts = Strings("10 6100 10 6200 00");
  ASSERT_SUCCESS(Add(ListOf({Texts, kForm, kForm})));
  ASSERT_SUCCESS(Update(ListOf({kOtherForm})));
  EXPECT_EQ(Exported(), ListOf({Texts, kOtherForm}));

  EXPECT_EQ(New(u"c"), 3);
  ASSERT_SUCCESS(Update(ListOf({Strings("10 4100 10 4200 00")})));
  EXPECT_EQ(Exported(), ListOf({kOtherForm, Strings("10 4100 10 4200 14 63000000 00")}));
}

TEST_F(HiiDatabase, AListCarriesItsDriversPathAndIsFoundByItsPackages) {
  static constexpr UINT8 kPath[] = {1, 1, 6, 0, 2, 3, 0x7F, 0xFF, 4, 0};
  const EFI_HANDLE Driver = Install(EFI_DEVICE_PATH_PROTOCOL::Guid, kPath);
  const Bytes Tagged = ListOf({Package(EFI_HII_PACKAGE_TYPE_GUID, std::string(32, '0'))});
  ASSERT_SUCCESS(Add(Tagged));
  const EFI_HII_HANDLE First = Handle;
  ASSERT_SUCCESS(Add(ListOf({kForm}), Driver));
  Bytes Both = Tagged;
  std::ranges::copy(ListOf({kForm, Package(EFI_HII_PACKAGE_DEVICE_PATH, "010106000203 7FFF0400")}),
                    std::back_inserter(Both));
  EXPECT_EQ(ToVector(ExportPackageList(nullptr).value()), Both);

  EFI_HANDLE Found = nullptr;
  UINTN Size = sizeof Found;
  const auto Holder = [&](UINT8 Type, const EFI_GUID* Guid) {
    return gHiiDatabase->ListPackageLists(gHiiDatabase, Type, Guid, &Size, &Found) == EFI_SUCCESS ? Found : nullptr;
  };
  constexpr EFI_GUID kZero{};
  EXPECT_EQ(Holder(EFI_HII_PACKAGE_DEVICE_PATH, nullptr), Handle);
  EXPECT_EQ(Holder(EFI_HII_PACKAGE_TYPE_GUID, &kZero), First);
  EXPECT_EQ(Holder(EFI_HII_PACKAGE_TYPE_GUID, &LABEL_OPCODE_GUID), nullptr);
  EXPECT_EQ(Holder(EFI_HII_PACKAGE_TYPE_GUID, nullptr), nullptr);
  ASSERT_SUCCESS(gHiiDatabase->GetPackageListHandle(gHiiDatabase, Handle, &Found));
  EXPECT_EQ(Found, Driver);

  ASSERT_SUCCESS(gHiiDatabase->RemovePackageList(gHiiDatabase, First));
  ASSERT_SUCCESS(Add(Tagged));
  EXPECT_EQ(gHiiDatabase->RemovePackageList(gHiiDatabase, First), EFI_NOT_FOUND);
  EXPECT_EQ(StatusOf(ExportPackageList(First)), EFI_NOT_FOUND);
}

TEST_F(HiiDatabase, LanguagesShareTheirIds) {
  ASSERT_SUCCESS(Add(ListOf({Strings("10 6100 10 6200 00")})));
  EXPECT_EQ(New(u"c", "fr"), 3);
  EXPECT_EQ(New(u"d"), 4);
  EXPECT_EQ(Read(4), u"ab-d");
  EXPECT_EQ(Read(4, "fr"), u"Name-c-");
  EXPECT_EQ(ReadSupportedLanguages(Handle)->View(), "en;fr");

  UINTN Size = 0;
  EXPECT_EQ(Get(3, "en", nullptr, Size), EFI_INVALID_LANGUAGE);
  EXPECT_EQ(Get(5, "en", nullptr, Size), EFI_NOT_FOUND);
  EXPECT_EQ(Get(0, "en", nullptr, Size), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Get(2, "en", nullptr, Size), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(Size, 4U);

  CHAR8 Secondary[4];
  ASSERT_SUCCESS(gHiiString->GetSecondaryLanguages(gHiiString, Handle, "en", Secondary, &Size));
  EXPECT_STREQ(Secondary, "de");
}

TEST_F(HiiDatabase, IdsRunOutButRewritingNeverDoes) {
  ASSERT_SUCCESS(Add(ListOf({Strings("10 6100 21 FDFF 00")})));
  EXPECT_EQ(New(u"last"), 0xFFFF);
  EXPECT_EQ(New(u"beyond"), 0);

  // Together these are more than a package can hold.
  const std::u16string Long(100'000, u'x');
  for (int Time = 0; Time < 100; ++Time)
    ASSERT_SUCCESS(gHiiString->SetString(gHiiString, Handle, 2, "en", Long.c_str(), nullptr));
  EXPECT_EQ(LookupHiiString(Handle, 2)->View(), Long);
  EXPECT_EQ(LookupHiiString(Handle, 0xFFFF)->View(), u"last");
}

TEST_F(HiiDatabase, ListenersHearOfTheirPackagesAndMayLeaveMeanwhile) {
  static std::vector<std::pair<UINTN, UINTN>> Heard;  // the event, and the length of the package
  static EFI_HANDLE Registration;
  const EFI_HII_DATABASE_NOTIFY Listener = [](UINT8, auto*, auto* Package, EFI_HII_HANDLE, UINTN Event) {
    Heard.emplace_back(Event, Package->Length());
    return Heard.size() == 5 ? gHiiDatabase->UnregisterPackageNotify(gHiiDatabase, Registration) : EFI_SUCCESS;
  };
  ASSERT_SUCCESS(
      gHiiDatabase->RegisterPackageNotify(gHiiDatabase, EFI_HII_PACKAGE_FORMS, nullptr, Listener, 0xF, &Registration));
  ASSERT_SUCCESS(Add(ListOf({kForm, Strings("00")})));
  Exported();
  ASSERT_SUCCESS(Update(ListOf({Strings("00")})));
  ASSERT_SUCCESS(Update(ListOf({kOtherForm, kOtherForm, kOtherForm})));
  WithdrawPackageList(Handle);
  EXPECT_EQ(Heard, (decltype(Heard){{1, 6}, {4, 6}, {2, 6}, {8, 8}, {8, 8}}));
  EXPECT_EQ(gHiiDatabase->UnregisterPackageNotify(gHiiDatabase, Registration), EFI_NOT_FOUND);
}

TEST_F(HiiDatabase, TakesThePlaceOfTheFirmwaresOwn) {
  ASSERT_SUCCESS(gBS->UnloadImage(Image));
  EXPECT_EQ(Find<EFI_HII_DATABASE_PROTOCOL>(), nullptr);

  static constexpr EFI_HII_DATABASE_PROTOCOL kDatabase{};
  static constexpr EFI_HII_STRING_PROTOCOL kStrings{};
  Install<EFI_HII_STRING_PROTOCOL>(&kStrings, Install<EFI_HII_DATABASE_PROTOCOL>(&kDatabase));
  const EFI_HANDLE Ours = StartDriver("HiiServices");
  EXPECT_EQ(Find<EFI_HII_DATABASE_PROTOCOL>(), Find<EFI_HII_DATABASE_PROTOCOL>(Ours));
  EXPECT_EQ(Find<EFI_HII_STRING_PROTOCOL>(), Find<EFI_HII_STRING_PROTOCOL>(Ours));
}

}  // namespace
