// EFI_ISCSI_INITIATOR_NAME_PROTOCOL over "I_NAME".
#include "diskreach/config/Config.h"
#include "lib/base/Variable.h"
#include "tests/support/MachineTest.h"

namespace {

class InitiatorName : public MachineTest {
 protected:
  EFI_STATUS Set(std::string_view Name, UINTN* Size = nullptr) {
    UINTN Given = Name.size() + 1;
    return gIscsiInitiatorName.Set(&gIscsiInitiatorName, Size != nullptr ? Size : &Given, std::string(Name).c_str());
  }

  static std::optional<std::string> Stored() {
    const auto Data = PlatVariableReadAlloc(u"I_NAME", kIscsiSettingsVendor);
    return Data ? std::optional(std::string(Data->begin(), Data->end())) : std::nullopt;
  }
};

TEST_F(InitiatorName, StoresOnlyANameThatFollowsTheRule) {
  EXPECT_SUCCESS(Set("IQN.2004-05.Com.Example:Boot"));
  EXPECT_EQ(Stored(), std::string("iqn.2004-05.com.example:boot", 29));
  UINT32 Attributes = 0;
  ASSERT_SUCCESS(PlatVariableReadAlloc(u"I_NAME", kIscsiSettingsVendor, &Attributes));
  EXPECT_EQ(Attributes, EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS);

  for (const std::string_view Refused : {"eui.0123456789ABCDEF", "iqn.with space", "iq", ""})
    EXPECT_EQ(Set(Refused), EFI_PROTOCOL_ERROR) << Refused;
  UINTN Empty = 0;
  EXPECT_EQ(gIscsiInitiatorName.Set(&gIscsiInitiatorName, &Empty, ""), EFI_PROTOCOL_ERROR);

  UINTN Size = 225;
  EXPECT_EQ(Set(std::string(224, 'i'), &Size), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Size, 224);
  EXPECT_EQ(Stored(), std::string("iqn.2004-05.com.example:boot", 29));

  // The size counts the terminator; the caller's last byte is not taken for one.
  Size = 9;
  EXPECT_SUCCESS(gIscsiInitiatorName.Set(&gIscsiInitiatorName, &Size, "iqn.abcdX"));
  EXPECT_EQ(Stored(), std::string("iqn.abcd", 9));
}

TEST_F(InitiatorName, GetGivesTheStoredNameWithItsTerminator) {
  UINTN Size = 0;
  CHAR8 Name[224];
  EXPECT_EQ(gIscsiInitiatorName.Get(&gIscsiInitiatorName, nullptr, Name), EFI_INVALID_PARAMETER);
  EXPECT_EQ(gIscsiInitiatorName.Get(&gIscsiInitiatorName, &Size, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(gIscsiInitiatorName.Set(&gIscsiInitiatorName, &Size, nullptr), EFI_INVALID_PARAMETER);
  Size = sizeof(Name);
  EXPECT_EQ(gIscsiInitiatorName.Get(&gIscsiInitiatorName, &Size, Name), EFI_NOT_FOUND);

  ASSERT_SUCCESS(Set("iqn.2004-05.com.example:a"));
  Size = 4;
  EXPECT_EQ(gIscsiInitiatorName.Get(&gIscsiInitiatorName, &Size, Name), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(Size, 26);
  EXPECT_SUCCESS(gIscsiInitiatorName.Get(&gIscsiInitiatorName, &Size, Name));
  EXPECT_EQ(std::string_view(Name, Size), std::string_view("iqn.2004-05.com.example:a", 26));

  // Written by someone else, without its NUL.
  const std::string_view Bare = "iqn.bare";
  ASSERT_SUCCESS(WriteVariable(u"I_NAME", kIscsiSettingsVendor, kVariableNvBs,
                               {reinterpret_cast<const UINT8*>(Bare.data()), Bare.size()}));
  Size = Bare.size();
  EXPECT_EQ(gIscsiInitiatorName.Get(&gIscsiInitiatorName, &Size, Name), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(Size, Bare.size() + 1);
  EXPECT_SUCCESS(gIscsiInitiatorName.Get(&gIscsiInitiatorName, &Size, Name));
  EXPECT_STREQ(Name, "iqn.bare");
}

}  // namespace
