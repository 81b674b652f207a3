// Configuration strings: to and from blocks, and to and from the drivers that they name.
#include "lib/base/Protocol.h"
#include "lib/hii/Hii.h"
#include "tests/support/Hex.h"
#include "tests/support/MachineTest.h"
#include "uefi/protocol/HiiConfigAccess.h"

namespace {

std::u16string HeaderOf(CHAR16 Device) {
  return std::u16string(u"GUID=00&NAME=0041&PATH=01010600000") + Device + u"7fff0400";
}
const std::u16string kHeader = HeaderOf(u'1');

// A driver with a block of settings.
struct Owner : EFI_HII_CONFIG_ACCESS_PROTOCOL {
  explicit Owner(UINT8 Device)
      : EFI_HII_CONFIG_ACCESS_PROTOCOL{.ExtractConfig = Method<&Owner::Extract>, .RouteConfig = Method<&Owner::Route>},
        Path{1, 1, 6, 0, 0, Device, 0x7F, 0xFF, 4, 0},
        Setting(Device) {}

  EFI_STATUS Extract(const CHAR16* Request, const CHAR16** Progress, CHAR16** Results) {
    if (Setting == 0)
      return EFI_NOT_FOUND;
    const std::u16string Whole = HeaderOf(u'0' + Path[5]) + u"&OFFSET=0&WIDTH=1";
    return gHiiConfigRouting->BlockToConfig(gHiiConfigRouting, Request != nullptr ? Request : Whole.c_str(), &Setting,
                                            1, Results, Progress);
  }
  EFI_STATUS Route(const CHAR16* Config, const CHAR16** Progress) {
    UINTN Size = 1;
    return gHiiConfigRouting->ConfigToBlock(gHiiConfigRouting, Config, &Setting, &Size, Progress);
  }

  UINT8 Path[10];
  UINT8 Setting;
};

class ConfigRouting : public MachineTest {
 protected:
  ConfigRouting() {
    StartDriver("HiiServices");
    LocateHiiServices();
  }

  Owner& AddOwner(UINT8 Device) {
    Owner& Added = Keep<Owner>(Device);
    Install<EFI_HII_CONFIG_ACCESS_PROTOCOL>(&Added, Install(EFI_DEVICE_PATH_PROTOCOL::Guid, Added.Path));
    return Added;
  }

  const CHAR16* Progress = nullptr;
};

TEST_F(ConfigRouting, BlockToConfig) {
  const auto Block = FromHex("01 02 AB CD");
  const struct {
    std::u16string Elements;
    EFI_STATUS Status;
    std::u16string Outcome;  // the elements of the answer, or what is left at Progress
  } Cases[] = {
      {u"&OFFSET=2&WIDTH=0002&OFFSET=0&WIDTH=1", EFI_SUCCESS,
       u"&OFFSET=2&WIDTH=0002&VALUE=cdab&OFFSET=0&WIDTH=1&VALUE=01"},
      {u"&ALTCFG=0001&OFFSET=1&WIDTH=1", EFI_SUCCESS, u"&ALTCFG=0001&OFFSET=1&WIDTH=1&VALUE=02"},
      {u"", EFI_SUCCESS, u""},
      {u"&OFFSET=0&WIDTH=1&OFFSET=3&WIDTH=2", EFI_DEVICE_ERROR, u"&OFFSET=3&WIDTH=2"},
      {u"&OFFSET=ffffffffffffffff&WIDTH=2", EFI_INVALID_PARAMETER, u"&OFFSET=ffffffffffffffff&WIDTH=2"},
      {u"&OFFSET=0&WIDTH=1&Name", EFI_INVALID_PARAMETER, u"&Name"},
      {u"&OFFSET=&WIDTH=1", EFI_INVALID_PARAMETER, u"&OFFSET=&WIDTH=1"},
  };
  for (const auto& [Elements, Status, Outcome] : Cases) {
    const std::u16string Request = kHeader + Elements;
    Owned<CHAR16> Answer;
    ASSERT_EQ(gHiiConfigRouting->BlockToConfig(gHiiConfigRouting, Request.c_str(), Block.data(), Block.size(),
                                               Answer.Out(), &Progress),
              Status)
        << ToUtf8(Elements);
    EXPECT_EQ(TextView(Progress), Status == EFI_SUCCESS ? u"" : Outcome);
    EXPECT_EQ(TextView(Answer ? Answer.Get() : u""), Status == EFI_SUCCESS ? kHeader + Outcome : u"");
  }
}

TEST_F(ConfigRouting, ConfigToBlockWritesAllOrNothing) {
  const struct {
    std::u16string Elements;
    EFI_STATUS Status;
    UINTN Size;
    const char* Block = "EEEEEEEE";
  } Cases[] = {
      {u"&OFFSET=2&WIDTH=2&VALUE=Cdab&OFFSET=0&WIDTH=1&VALUE=0001", EFI_SUCCESS, 3, "01EEABCD"},
      {u"&OFFSET=0&WIDTH=3&VALUE=123", EFI_SUCCESS, 2, "230100EE"},
      {u"&OFFSET=0&WIDTH=1&VALUE=1&OFFSET=10&WIDTH=2&VALUE=1", EFI_BUFFER_TOO_SMALL, 18},
      {u"&OFFSET=0&WIDTH=1&VALUE=1&OFFSET=1&WIDTH=1&VALUE=100", EFI_INVALID_PARAMETER, 4},
      {u"&OFFSET=0&WIDTH=1&VALUE=g", EFI_INVALID_PARAMETER, 4},
      {u"&OFFSET=0&WIDTH=1&VALUE=", EFI_INVALID_PARAMETER, 4},
      {u"&OFFSET=0&WIDTH=1", EFI_INVALID_PARAMETER, 4},
  };
  for (const auto& [Elements, Status, ExpectedSize, Expected] : Cases) {
    std::vector<UINT8> Block(4, 0xEE);
    UINTN Size = Block.size();
    EXPECT_EQ(gHiiConfigRouting->ConfigToBlock(gHiiConfigRouting, (kHeader + Elements).c_str(), Block.data(), &Size,
                                               &Progress),
              Status)
        << ToUtf8(Elements);
    EXPECT_EQ(Size, ExpectedSize) << ToUtf8(Elements);
    EXPECT_EQ(Block, FromHex(Expected)) << ToUtf8(Elements);
  }
}

TEST_F(ConfigRouting, EachPartGoesToTheDriverThatItsPathNames) {
  AddOwner(0);
  const Owner &First = AddOwner(1), &Second = AddOwner(2);
  const std::u16string One = HeaderOf(u'1') + u"&OFFSET=0&WIDTH=1", Two = HeaderOf(u'2') + u"&OFFSET=0&WIDTH=1";
  const std::u16string Config = Two + u"&VALUE=22&" + One + u"&VALUE=11", Request = Two + u"&" + One;
  ASSERT_SUCCESS(gHiiConfigRouting->RouteConfig(gHiiConfigRouting, Config.c_str(), &Progress));
  EXPECT_EQ(Progress, Config.c_str() + Config.size());
  EXPECT_EQ(std::pair(First.Setting, Second.Setting), (std::pair<UINT8, UINT8>(0x11, 0x22)));

  Owned<CHAR16> Answer;
  ASSERT_SUCCESS(gHiiConfigRouting->ExtractConfig(gHiiConfigRouting, Request.c_str(), &Progress, Answer.Out()));
  EXPECT_EQ(TextView(Answer.Get()), Config);
  ASSERT_SUCCESS(gHiiConfigRouting->ExportConfig(gHiiConfigRouting, Answer.Out()));
  EXPECT_EQ(TextView(Answer.Get()), One + u"&VALUE=11&" + Two + u"&VALUE=22");
}

TEST_F(ConfigRouting, ProgressPointsIntoTheCallersStringAtWhatFailed) {
  AddOwner(1);
  const struct {
    std::u16string Good, Bad;
    EFI_STATUS Status;
  } Cases[] = {
      {kHeader + u"&" + kHeader, u"&OFFSET=5&WIDTH=1", EFI_DEVICE_ERROR},
      {kHeader, u"&" + HeaderOf(u'7'), EFI_NOT_FOUND},
      {kHeader, u"&" + kHeader + u"0", EFI_INVALID_PARAMETER},
      {u"", u"OFFSET=0&WIDTH=1", EFI_INVALID_PARAMETER},
  };
  for (const auto& [Good, Bad, Status] : Cases) {
    const std::u16string Request = Good + Bad;
    Owned<CHAR16> Answer;
    EXPECT_EQ(gHiiConfigRouting->ExtractConfig(gHiiConfigRouting, Request.c_str(), &Progress, Answer.Out()), Status)
        << ToUtf8(Bad);
    EXPECT_EQ(Progress, Request.c_str() + Good.size()) << ToUtf8(Bad);
  }
}

}  // namespace
