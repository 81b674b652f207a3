// Opcodes built at run time, and their way into a published form.
#include "lib/hii/OpcodeStream.h"

#include "lib/hii/Packages.h"
#include "tests/lib/hii/HiiTest.h"

namespace {

using namespace Ifr;

// Builds opcodes at run time, splices them into published forms, and reads the lists back to see
// what changed. Most tests publish a list, update it with a stream that begins with a label, and
// compare the exported form packages with ones built at compile time. The failure tests check that
// the published forms stay as they were. The rest walk damaged lists and look at single opcodes
// through typed views.
constexpr EFI_GUID kOtherSet = "00112233-4455-6677-8899-AABBCCDDEEFF"_guid;
constexpr UINT16 kStart = 0x1000;

// The same start label stands in another form set and in another form; `Content` follows the one that is meant.
constexpr auto FormsWith(const auto&... Content) {
  return FormPackage(FormSet({kOtherSet, 2, 2}, Classes(kListGuid, EFI_HII_PLATFORM_SETUP_FORMSET_GUID),
                             Form(2, 2, Label(kStart), Label(kEndLabel))),
                     FormSet({kListGuid, 2, 2}, Classes(), Form(1, 2, Label(kStart), Label(kEndLabel)),
                             Form(2, 2, Subtitle(1), Label(kStart), Content..., Label(kEndLabel), Subtitle(3))));
}
// The forms before an update: one subtitle between the labels, which a replacing update must
// remove.
constexpr auto kForms = FormsWith(Subtitle(2));

// Adds to the fixture a comparison of the published forms and a small stream to update them with.
class Opcodes : public HiiTest {
 protected:
  // Exports the list and joins its form packages, leaving out strings and other kinds, so a test
  // can publish strings beside its forms.
  void ExpectForms(ConstByteSpan Array) {
    const Buffer Exported = ExportPackageList(List).value();
    std::vector<UINT8> Found;
    for (const HiiPackage Package : Records(PackagesOf(Exported).value()))
      if (Package.Type() == EFI_HII_PACKAGE_FORMS)
        Found.insert(Found.end(), Package.Bytes.begin(), Package.Bytes.end());
    // A built array starts with its own four-byte length, which does not become part of the
    // published list.
    EXPECT_EQ(Found, ToVector(Array.subspan(sizeof(UINT32))));
  }

  // The leading label is not only content: the update looks for the same label in the form to find
  // its place. A test passes another number to make that search fail.
  static OpcodeStream Page(UINT16 Label = kStart) {
    OpcodeStream Stream;
    Stream.AppendLabelOpcode(Label);
    Stream.AppendSubtitleOpcode(7);
    Stream.AppendSubtitleOpcode(8);
    return Stream;
  }
};

TEST_F(Opcodes, EachBuilderWritesItsLayout) {
  constexpr Question kAsked{.Id = 1, .Prompt = 2, .Help = 3, .Store = 0x1000, .Offset = 5, .Flags = 4};
  OpcodeStream Options;
  // The value is cut to the size of its type: 0xAABBCC as a 16-bit number keeps 0xBBCC, stored
  // CCBB.
  Options.AppendOptionOpcode(9, 0x10, EFI_IFR_TYPE_NUM_SIZE_16, 0xAABBCC);
  const std::string Asked = " 0200 0300 0100 0010 0500 04 ", Plain = " 0200 0300 0100 0000 0000 ";
  const std::string Guid = " 33221100 5544 7766 8899AABBCCDDEEFF ", Listed = " 0908 0900 10 01 CCBB 2902";
  // A link to a form set grows with what it is given: 0F bytes with no GUID, 21 with one, and 23
  // with a device path string as well. A one-of's flags set the width of its three bounds, so 01
  // brings three zero words.
  const struct {
    std::function<void(OpcodeStream&)> Build;
    std::string Expected;
  } Cases[] = {
      {[](auto& To) { To.AppendSubtitleOpcode(2, true); }, "0287 0200 0000 00"},
      {[](auto& To) { To.AppendActionOpcode(1, 2, 3); }, "0C0F" + Plain + "04 0000"},
      {[&](auto& To) { To.AppendGotoOpcode(kAsked, 6); }, "0F0F" + Asked + "0600"},
      {[](auto& To) { To.AppendFormsetGotoOpcode(1, 2, 3, nullptr, 0); }, "0F0F" + Plain + "00 0000"},
      {[](auto& To) { To.AppendFormsetGotoOpcode(1, 2, 3, &kOtherSet, 0); }, "0F21" + Plain + "00 0000 0000" + Guid},
      {[](auto& To) { To.AppendFormsetGotoOpcode(1, 2, 3, &kOtherSet, 9); },
       "0F23" + Plain + "00 0000 0000" + Guid + "0900"},
      {[&](auto& To) { To.AppendCheckboxOpcode(kAsked, 1); }, "060E" + Asked + "01"},
      {[](auto& To) { To.AppendOptionOpcode(9, 0x31, EFI_IFR_TYPE_BOOLEAN, 1); }, "0907 0900 30 04 01"},
      {[](auto& To) { To.AppendOptionOpcode(9, 0, EFI_IFR_TYPE_TIME, 0x030201); }, "0909 0900 00 05 010203"},
      {[&](auto& To) { To.AppendOneOfOpcode(kAsked, 0x01, Options); }, "0594" + Asked + "01 0000 0000 0000" + Listed},
      {[&](auto& To) { To.AppendOrderedListOpcode(kAsked, 1, 100, Options); }, "238F" + Asked + "64 01" + Listed},
  };
  for (const auto& [Build, Expected] : Cases) {
    OpcodeStream Stream;
    Build(Stream);
    EXPECT_EQ(ToVector(Stream.Bytes()), FromHex(Expected)) << Expected;
  }
}

TEST_F(Opcodes, AnUpdateReplacesWhatLiesBetweenTheLabelsOrInsertsAfterOne) {
  Publish({kSampleStrings, kForms});
  // An update must also keep strings that were added after publishing, so this one is read again
  // at the end.
  const EFI_STRING_ID Added = StoreHiiString(List, 0, u"Added").value();
  // The second round replaces the output of the first, so the form must come out the same and not
  // hold the subtitles twice.
  for (int Time = 0; Time < 2; ++Time) {
    ASSERT_SUCCESS(UpdateFormBetweenLabels(List, &kListGuid, 2, Page()));
    ExpectForms(FormsWith(Subtitle(7), Subtitle(8)));
  }
  // Without an end label nothing is removed: the new lines go right after the start label, ahead
  // of the old ones.
  ASSERT_SUCCESS(UpdateFormBetweenLabels(List, &kListGuid, 2, Page(), std::nullopt));
  ExpectForms(FormsWith(Subtitle(7), Subtitle(8), Subtitle(7), Subtitle(8)));
  EXPECT_EQ(LookupHiiString(List, Added)->View(), u"Added");

  // With no form set named, the first form of that id is meant: here the first form 1.
  Publish({FormPackage(FormSet({kOtherSet}, Classes(), Form(1, 2, Label(kStart), Label(kEndLabel))))});
  ASSERT_SUCCESS(UpdateFormBetweenLabels(List, nullptr, 1, Page()));
  ExpectForms(FormPackage(
      FormSet({kOtherSet}, Classes(), Form(1, 2, Label(kStart), Subtitle(7), Subtitle(8), Label(kEndLabel)))));
}

TEST_F(Opcodes, AnUpdateThatFindsNoPlaceChangesNothing) {
  Publish({kForms});
  // Each of these calls gets one thing wrong: the form set, the form, the start label, and last
  // the end label. The end is looked for after the start, so a label cannot be its own end.
  EXPECT_EQ(UpdateFormBetweenLabels(List, &LABEL_OPCODE_GUID, 2, Page()), EFI_NOT_FOUND);
  EXPECT_EQ(UpdateFormBetweenLabels(List, &kListGuid, 3, Page()), EFI_NOT_FOUND);
  EXPECT_EQ(UpdateFormBetweenLabels(List, &kListGuid, 2, Page(7)), EFI_NOT_FOUND);
  EXPECT_EQ(UpdateFormBetweenLabels(List, &kListGuid, 2, Page(), kStart), EFI_NOT_FOUND);
  ExpectForms(kForms);

  // A list that has strings but no form package gives the same answer, both to an update and to a
  // collection.
  Publish({kSampleStrings});
  EXPECT_EQ(UpdateFormBetweenLabels(List, nullptr, 2, Page()), EFI_NOT_FOUND);
  EXPECT_EQ(StatusOf(CollectFormsetOpcodes(List)), EFI_NOT_FOUND);
}

TEST_F(Opcodes, WithoutMemoryNoHalfBuiltFormIsPublished) {
  Publish({kSampleStrings, kForms});
  // The streams are built inside the operation so that their allocations fail in turn too.
  // Appending reports nothing here, so a stream that ran out of memory must make the update itself
  // fail.
  const auto Update = [&] {
    OpcodeStream Options, Content = Page();
    for (UINT8 Value = 0; Value < 200; ++Value)
      Options.AppendOptionOpcode(2, 0, EFI_IFR_TYPE_NUM_SIZE_8, Value);
    Content.AppendOneOfOpcode({.Id = 1}, 0, Options);
    return UpdateFormBetweenLabels(List, &kListGuid, 2, Content);
  };
  FailEachAllocation(Update, [&] { ExpectForms(kForms); });
  // The list's frame, two subtitles for one, and the one-of with its options and its end.
  EXPECT_EQ(ExportPackageList(List)->size(), 24 + kSampleStrings.size() - 4 + kForms.size() - 4 + 7 + 17 + 200 * 7 + 2);
}

// Ours refuses such lists, so this takes a database that does not.
TEST_F(Opcodes, ALengthThatCannotBeEndsTheWalkWithAnError) {
  // Static, so that the lambda below can reach it without a capture.
  static std::vector<UINT8> Exported;
  EFI_HII_DATABASE_PROTOCOL Careless{.ExportPackageLists = [](auto*, EFI_HII_HANDLE, UINTN* Size, auto* To) {
    return AnswerSized(Exported, Size, To);
  }};
  const ScopedValue Swapped(gHiiDatabase, &Careless);
  for (const char* Rest : {
           "1C000000 00000002 040000DF",       // a package of length 0
           "1C000000 09000002 040000DF",       // one that runs past the list
           "1E000000 06000002 2900 040000DF",  // an opcode of length 0
           "1E000000 06000002 2903 040000DF",  // one that runs past the package
           "1D000000 040000DF",                // a list longer than what was exported
           "13000000 040000DF",                // one shorter than its header
       }) {
    // The 32 zeros are the list's 16-byte GUID, and the list's length comes next. 1C is 28: a
    // header of 20, a package header of 4 and an end package of 4.
    Exported = FromHex(std::string(32, '0') + Rest);
    // The fixture's address serves as a handle, since the careless database ignores which one it
    // gets.
    EXPECT_EQ(UpdateFormBetweenLabels(this, nullptr, 1, Page()), EFI_BAD_BUFFER_SIZE) << Rest;
    EXPECT_EQ(StatusOf(CollectFormsetOpcodes(this)), EFI_BAD_BUFFER_SIZE) << Rest;
  }
}

TEST_F(Opcodes, TheFirstFormSetOfEachPackageIsCollected) {
  Publish({kForms, kSampleStrings, FormPackage(FormSet({kListGuid, 8, 9}, Classes()))});
  const Buffer FormSets = CollectFormsetOpcodes(List).value();
  std::vector<std::tuple<EFI_GUID, bool, bool>> Found;
  for (const HiiOpcode Opcode : Records(OpcodesOf(FormSets).value()))
    Found.emplace_back(Opcode.As<EFI_IFR_FORM_SET>()->Guid, Opcode.HasClass(EFI_HII_PLATFORM_SETUP_FORMSET_GUID),
                       Opcode.HasClass(kOtherSet));
  // The first array holds two form sets in one package, and only the first of them, kOtherSet, is
  // expected. It has the setup class but not kOtherSet as a class, because a form set's own GUID
  // is not one of its classes.
  EXPECT_EQ(Found, (decltype(Found){{kOtherSet, true, false}, {kListGuid, false, false}}));
}

TEST(OpcodeView, IsOnlyOfItsOwnKindAndWithinItsLength) {
  const auto Line = Banner(7, 3, BannerAlignment::Right);
  EXPECT_NE(HiiOpcode{Line}.As<BannerExtension>(), nullptr);
  EXPECT_EQ(HiiOpcode{Line}.As<LabelExtension>(), nullptr);
  const auto Short = Goto({}, 1);
  EXPECT_NE(HiiOpcode{Short}.As<EFI_IFR_REF>(), nullptr);
  // The short link ends before the fields that EFI_IFR_REF2 adds, so viewing it as one would read
  // past its end.
  EXPECT_EQ(HiiOpcode{Short}.As<EFI_IFR_REF2>(), nullptr);
  // The flags claim three class GUIDs but only one follows, so the search must stop at the
  // opcode's length and not at the claimed count.
  const auto Boastful = Opcode(EFI_IFR_FORM_SET{.Flags = 3}, kOtherSet);
  EXPECT_FALSE(HiiOpcode{Boastful}.HasClass(kListGuid));
}

}  // namespace
