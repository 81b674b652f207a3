// The diagnostic commands on firmware that we did not write.
#include <fstream>
#include <map>
#include <regex>

#include "platform/host/BuildDirectory.h"
#include "tests/arm/ArmTest.h"
#include "tests/support/OptionRom.h"

namespace {

UINT64 Number(std::string Digits, int Base = 10) {
  std::erase(Digits, ',');
  return std::stoull(Digits, nullptr, Base);
}

std::string ReadBuilt(const std::string& Path) {
  std::ifstream File(BuildDirectory::OfProgram().Path() + "/../" + Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(File), {}};
}

TEST_F(ArmTest, ShowsTheMemoryMapKeepsVariablesAndStartsADriverFromARom) {
  WriteFile("a.bin", "ABCDEF");
  WriteFile("b.bin", "ABXDEF");
  const std::string Driver = ReadBuilt("arm/fixtures/RomDriver.efi");
  ASSERT_FALSE(Driver.empty());
  WriteFile("rom.bin", RomImage({.CodeType = 0}) + RomImage({.Driver = Driver, .Last = true}));
  const std::string Output = Script(R"(memmap
echo ==
memmap -sfo
echo ==
setvar Probe -guid 12345678-1234-1234-1234-123456789ABC -bs -rt =Shello
dmpstore -guid 12345678-1234-1234-1234-123456789ABC -s vars.bin
setvar Probe -guid 12345678-1234-1234-1234-123456789ABC =
dmpstore -guid 12345678-1234-1234-1234-123456789ABC -l vars.bin
setvar Probe -guid 12345678-1234-1234-1234-123456789ABC
echo ==
comp a.bin b.bin
echo ==
loadpcirom rom.bin
dh -p LoadedImage -v
)");
  std::vector<std::string> Parts;
  for (size_t Start = 0, End; Start <= Output.size(); Start = End + 3) {
    End = std::min(Output.find("==\n", Start), Output.size());
    Parts.push_back(Output.substr(Start, End - Start));
  }
  ASSERT_EQ(Parts.size(), 5u) << Output;

  // Each range ends where its pages do, and the pages of each type add up to the summary's.
  const std::regex Row("([A-Za-z_0-9]+) +([0-9A-F]{16})-([0-9A-F]{16}) ([0-9A-F]{16}) ([0-9A-F]{16})\n");
  std::map<std::string, UINT64> Pages;
  UINT64 Rows = 0;
  for (std::sregex_iterator Each(Parts[0].begin(), Parts[0].end(), Row), End; Each != End; ++Each, ++Rows) {
    const UINT64 Start = Number((*Each)[2], 16), Last = Number((*Each)[3], 16), Count = Number((*Each)[4], 16);
    EXPECT_EQ(Last, Start + Count * 4096 - 1) << (*Each)[0];
    Pages[(*Each)[1]] += Count;
  }
  EXPECT_GT(Rows, 3u) << Parts[0];
  EXPECT_TRUE(Parts[0].starts_with("Type       Start            End              # Pages          Attributes\n"));
  EXPECT_GT(Pages["Available"], 0u);
  EXPECT_GT(Pages["LoaderCode"], 0u);  // The Shell itself.
  UINT64 Counted = 0;
  const std::regex Summary("  ([A-Za-z_]+) *: +([0-9,]+) Pages \\(([0-9,]+) Bytes\\)\n");
  for (std::sregex_iterator Each(Parts[0].begin(), Parts[0].end(), Summary), End; Each != End; ++Each) {
    const std::string Type = (*Each)[1];
    EXPECT_EQ(Number((*Each)[2]), Pages[Type]) << Type;
    EXPECT_EQ(Number((*Each)[3]), Pages[Type] * 4096) << Type;
    if (Type != "Reserved" && Type != "MMIO" && Type != "MMIO_Port")
      Counted += Pages[Type];
  }
  std::smatch Total;
  ASSERT_TRUE(std::regex_search(Parts[0], Total, std::regex("Total Memory: +([0-9,]+) MB \\(([0-9,]+) Bytes\\)\n")));
  EXPECT_EQ(Number(Total[2]), Counted * 4096);
  // QEMU was given 512 MiB, some of which U-Boot keeps for itself.
  EXPECT_GT(Number(Total[1]), 256u);
  EXPECT_LE(Number(Total[1]), 512u);

  EXPECT_TRUE(Parts[1].starts_with("ShellCommand,\"memmap\"\nMemoryMap,\"")) << Parts[1];
  EXPECT_TRUE(Parts[1].contains("MemoryMapSummary,\"" + std::to_string(Counted * 4096) + "\",")) << Parts[1];

  const std::string Variable = "Variable RT+BS '12345678-1234-1234-1234-123456789ABC:Probe' DataSize = 0x05\n";
  EXPECT_EQ(Parts[2], "Save variable to file: vars.bin.\n" + Variable +
                          "Load and set variables from file: vars.bin.\n" + Variable +
                          "12345678-1234-1234-1234-123456789ABC - Probe - 0005 Bytes\n68 65 6C 6C 6F \n");
  EXPECT_EQ(ReadFile("vars.bin").size(), 32u + 12 + 5);

  EXPECT_EQ(Parts[3],
            "Difference # 1:\nFile1: a.bin\n  00000003: 43 44 45 46    *CDEF*\nFile2: b.bin\n"
            "  00000003: 58 44 45 46    *XDEF*\n[difference(s) encountered] \n");
}

}  // namespace
