// smbiosview on the table that U-Boot made.
#include <regex>

#include "tests/arm/ArmTest.h"

namespace {

TEST_F(ArmTest, ShowsTheFirmwaresSmbiosTable) {
  const std::string Output = Script("smbiosview -s\nsmbiosview\necho ended with %lasterror%");
  for (const char* Piece :
       {"SMBIOS Entry Point Structure:\nAnchor String:        _SM_\n", "Inter Anchor:         _DMI_\n",
        "Index=0001   Type=000   Handle=0x0000   Offset=0x0000   Length=0x", "Structure Type: BIOS Information\n",
        "Vendor: U-Boot\n", "UEFI Specification is supported\n", "Structure Type: End-of-Table\n",
        "This structure indicates the End-of-table!\n", "\nended with 0x0\n"})
    EXPECT_TRUE(Output.contains(Piece)) << Piece << " is not in\n" << Output;

  // The list has a row for each structure that the entry point counts, and each is shown in turn.
  std::smatch Count;
  ASSERT_TRUE(std::regex_search(Output, Count, std::regex("Number of Structures: ([0-9]+)\n"))) << Output;
  const auto Occurrences = [&](std::string_view Text) {
    UINTN Count = 0;
    for (size_t At = Output.find(Text); At != std::string::npos; At = Output.find(Text, At + 1))
      ++Count;
    return Count;
  };
  const UINTN Rows = Occurrences("   Type="), Shown = Occurrences("Dump Structure as:\n");
  EXPECT_EQ(Rows, std::stoul(Count[1]));
  EXPECT_EQ(Shown, Rows);
  EXPECT_TRUE(std::regex_search(Output, std::regex("Index=[0-9]{4}   Type=127 [^\n]*\n[^I]"))) << Output;
}

}  // namespace
