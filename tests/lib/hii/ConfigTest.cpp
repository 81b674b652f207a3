// Configuration headers, and the exchange of a block with a form browser.
#include "lib/hii/Config.h"

#include "tests/lib/hii/HiiTest.h"
#include "uefi/protocol/FormBrowser2.h"

namespace {

using Config = HiiTest;

// Tests the text form of configuration headers, then sends a block of bytes through a fake form
// browser and fetches it again. The two constants are the expected header in pieces, which the
// first two tests extend or damage. The browser test depends on its order: it asks before a
// browser is installed, then while nothing is pending, and only then pushes data. The GUID's
// digits follow its bytes in memory, so 642237C7 is written c7372264.
const std::u16string kGuidPart = u"GUID=c7372264d4352d47836512e0ccf27a22";
// Each character of the name becomes four lower-case digits, so B is 0042. PATH stays empty when
// no driver is given.
const std::u16string kHeader = kGuidPart + u"&NAME=0042006d006d0044006100740061&PATH=";

TEST_F(Config, AHeaderNamesTheStoreAndItsDriversPath) {
  static constexpr UINT8 kPath[] = {1, 1, 6, 0, 0xAB, 0x1F, 0x7F, 0xFF, 4, 0};
  const EFI_HANDLE Driver = Install(EFI_DEVICE_PATH_PROTOCOL::Guid, kPath);
  EXPECT_EQ(BuildConfigHeader(kListGuid, u"BmmData")->View(), kHeader);
  EXPECT_EQ(BuildConfigHeader(kListGuid, u"BmmData", Driver)->View(), kHeader + u"01010600ab1f7fff0400");
  // A driver handle was given but carries no device path, which is an error and not an empty PATH.
  EXPECT_EQ(StatusOf(BuildConfigHeader(kListGuid, u"BmmData", Install(kListGuid, nullptr))), EFI_NOT_FOUND);
}

TEST_F(Config, OnlyTheGuidAndTheNameOfARequestCount) {
  const struct {
    std::u16string Request;
    bool Matches;
  } Cases[] = {
      {kHeader + u"7fff0400&OFFSET=0&WIDTH=1", true},
      {kGuidPart + u"&NAME=0042006D006d0044006100740061&PATH=", false},
      {kGuidPart + u"&NAME=0042006d006d00440061007400610061&PATH=", false},
      {kGuidPart + u"&NAME=0042006d006d0044006100740061", false},
      {u"GUID=d" + kHeader.substr(6), false},
      {u"", false},
  };
  // The match is on exact text: 006D in place of 006d fails, as does a name with one more letter
  // or a missing &PATH=. What follows PATH= is free.
  for (const auto& [Request, Matches] : Cases)
    EXPECT_EQ(ConfigHeaderMatches(Request, kListGuid, u"BmmData"), Matches) << ToUtf8(Request);
}

// One test, because the library keeps the first browser that it finds.
TEST_F(Config, ABlockTravelsToTheBrowserAndBack) {
  // Static, because a lambda that serves as a plain function pointer cannot capture a local.
  static std::u16string Pending;
  static constexpr EFI_FORM_BROWSER2_PROTOCOL kBrowser{.BrowserCallback = [](auto*, UINTN* Size, CHAR16* Data,
                                                                             BOOLEAN Retrieve, const EFI_GUID* Guid,
                                                                             const CHAR16* Name) {
    if (Data == nullptr || *Guid != kListGuid || TextView(Name) != u"Nv")
      return EFI_INVALID_PARAMETER;
    if (!Retrieve)
      Pending = Data;
    else if (!Pending.empty())
      return AnswerSized(BytesOfElements(std::span(Pending.data(), Pending.size() + 1)), Size, Data);
    return EFI_SUCCESS;
  }};
  std::vector<UINT8> Block(10);
  EXPECT_EQ(FetchBrowserData(kListGuid, u"Nv", Block), EFI_NOT_FOUND);

  Install<EFI_FORM_BROWSER2_PROTOCOL>(&kBrowser);
  EXPECT_EQ(ExchangeBrowserResults(kListGuid, u"Nv")->View(), u"");
  EXPECT_EQ(PushBrowserData(kListGuid, u"Other", Block), EFI_INVALID_PARAMETER);
  const auto Pushed = FromHex("0102030405060708090A");
  ASSERT_SUCCESS(PushBrowserData(kListGuid, u"Nv", Pushed));
  // The value is written as one large number, last byte first, so 0A leads and 01 ends it. The
  // width is the block's 10 bytes.
  EXPECT_EQ(Pending, u"OFFSET=0&WIDTH=000000000000000A&VALUE=0a090807060504030201");

  EXPECT_EQ(FetchBrowserData(kListGuid, u"Nv", std::span(Block).first(9)), EFI_BUFFER_TOO_SMALL);
  // A fetch that runs out of memory must leave the block as it was, here ten zeros.
  FailEachAllocation([&] { return FetchBrowserData(kListGuid, u"Nv", Block); },
                     [&] { EXPECT_EQ(Block, std::vector<UINT8>(10)); });
  EXPECT_EQ(Block, Pushed);
}

}  // namespace
