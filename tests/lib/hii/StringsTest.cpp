// Publishing package lists, and strings from the compile-time builder read back through the database.
#include "lib/base/Variable.h"
#include "tests/lib/hii/HiiTest.h"

namespace {

// Publishes arrays of packages as lists and reads their strings back by id and language. The tests
// share the fixture's list, and publishing again replaces it. They cover how a list is put
// together and withdrawn, which language is chosen when the wanted one is absent, how strings are
// stored later, and what is left after a failed allocation.
class HiiStrings : public HiiTest {
 protected:
  // A missing string comes back as (none), which keeps it apart from a string that exists and is
  // empty.
  std::u16string Lookup(EFI_STRING_ID Id, AsciiView Language = {}) {
    const auto Found = LookupHiiString(List, Id, Language);
    return std::u16string(Found ? Found->View() : u"(none)");
  }
};

TEST_F(HiiStrings, ArraysBecomeOneListThatItsOwnerWithdraws) {
  // An array of four bytes holds only its own length and no package. Two of them make no list, but
  // one between others does no harm.
  const auto Nothing = FromHex("04000000");
  EXPECT_EQ(StatusOf(PublishPackageList(kListGuid, nullptr, {Nothing, Nothing})), EFI_INVALID_PARAMETER);
  EXPECT_EQ(StatusOf(ListHiiHandles()), EFI_NOT_FOUND);

  Publish({FromHex("09000000 050000E0 AA"), Nothing, FromHex("0A000000 060000E1 BBCC")});
  // The length 0x23 is 35: a header of 20, packages of 5 and 6, and an end package of 4.
  EXPECT_EQ(ToVector(*ExportPackageList(List)),
            FromHex("C7372264 D435 2D47 836512E0CCF27A22 23000000  050000E0AA 060000E1BBCC 040000DF"));
  {
    // Second ends with this block and takes its list with it, so one handle is left afterwards.
    const auto Second = PublishPackageList(kListGuid, nullptr, {kSampleStrings});
    const auto Handles = ListHiiHandles();
    EXPECT_EQ(std::vector(Handles->begin(), Handles->end()), (std::vector{List.Handle(), Second->Handle()}));
  }
  EXPECT_EQ(ListHiiHandles()->size(), 1U);
}

TEST_F(HiiStrings, EveryKindOfDeclaredStringReadsBack) {
  Publish({kSampleStrings});
  EXPECT_EQ(ReadSupportedLanguages(List)->View(), "en-US;fr-FR");
  // Id 1 is the language's own name. Ids 3 and 301 were not declared, and 4 has no French text, so
  // a lookup that names French does not fall back to English. The page's line ends become \r\n.
  const struct {
    EFI_STRING_ID Id;
    std::u16string English, French;
  } Cases[] = {
      {1, u"English", u"Français"},
      {2, u"Hello", u"Allô"},
      {3, u"(none)", u"(none)"},
      {4, u"Only", u"(none)"},
      {5, u"", u""},
      {6, u".TH a\r\n.SH b\r\n", u".TH a\r\n.SH b\r\n"},
      {300, u"<↑>", u"<↑>"},
      {301, u"(none)", u"(none)"},
  };
  for (const auto& [Id, English, French] : Cases) {
    EXPECT_EQ(Lookup(Id, "en-US"), English) << Id;
    EXPECT_EQ(Lookup(Id, "fr-FR"), French) << Id;
  }
}

TEST_F(HiiStrings, TheCallersLanguageComesBeforeThePlatformsAndThatBeforeTheFirst) {
  Publish({kSampleStrings});
  EXPECT_EQ(Lookup(SampleText.Hello), u"Hello");
  ASSERT_SUCCESS(WriteVariable(u"PlatformLang", EFI_GLOBAL_VARIABLE, kVariableBsRt, BytesOf("fr-FR")));
  EXPECT_EQ(Lookup(SampleText.Hello), u"Allô");
  // No German text exists, so the platform's language decides, while en is close enough to en-US
  // to be served.
  EXPECT_EQ(Lookup(SampleText.Hello, "de"), u"Allô");
  EXPECT_EQ(Lookup(SampleText.Hello, "en"), u"Hello");

  // PlatformLang still asks for French, which this list lacks, so its first language is used.
  Publish({StringPackages<kEnglishOnly, SampleMessages>()});
  EXPECT_EQ(Lookup(SampleText.Hello), u"Hello");
}

TEST_F(HiiStrings, AStoredStringHasOneIdInEveryLanguage) {
  Publish({kSampleStrings});
  const std::u16string Long(1000, u'é');
  // Id 0 asks for a new string, which gets the number after the highest one, 300. Any other id
  // must exist already, so 302 is refused.
  EXPECT_EQ(StoreHiiString(List, 0, Long), 301);
  EXPECT_EQ(StoreHiiString(List, SampleText.Hello, u"Hi"), 2);
  EXPECT_EQ(StatusOf(StoreHiiString(List, 302, u"Hi")), EFI_NOT_FOUND);
  for (const AsciiView Language : {"en-US", "fr-FR"}) {
    EXPECT_EQ(Lookup(301, Language), Long);
    EXPECT_EQ(Lookup(SampleText.Hello, Language), u"Hi");
  }
}

// The keywords come first, so a store that simply wrote to the first language would be caught.
constexpr std::array kKeywordsFirst = {HiiLanguage{"x-UEFI-ns", u"Keywords"}, kEnglishOnly[0]};
constexpr std::array kKeywordsOnly = {kKeywordsFirst[0]};

TEST_F(HiiStrings, KeywordLanguagesAreNeverWritten) {
  Publish({StringPackages<kKeywordsFirst, SampleMessages>()});
  ASSERT_SUCCESS(StoreHiiString(List, SampleText.Hello, u"Hi"));
  EXPECT_EQ(Lookup(SampleText.Hello, "en-US"), u"Hi");
  EXPECT_EQ(Lookup(SampleText.Hello, "x-UEFI-ns"), u"Hello");

  Publish({StringPackages<kKeywordsOnly, SampleMessages>()});
  // With only a keyword language there is nowhere to write, which counts as not found.
  EXPECT_EQ(StatusOf(StoreHiiString(List, SampleText.Hello, u"Hi")), EFI_NOT_FOUND);
}

TEST_F(HiiStrings, WithoutMemoryNothingIsPublished) {
  FailEachAllocation([] { return StatusOf(PublishPackageList(kListGuid, nullptr, {kSampleStrings})); },
                     [] { EXPECT_EQ(StatusOf(ListHiiHandles()), EFI_NOT_FOUND); });
}

}  // namespace
