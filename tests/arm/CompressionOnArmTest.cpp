// eficompress and efidecompress over the decompress protocol of our own services, on U-Boot's FAT.
#include <string>

#include "tests/arm/ArmTest.h"

namespace {

TEST_F(ArmTest, ExpandsWhatItCompressedInPlaceOfALongerFile) {
  std::string Original;
  for (int Line = 0; Original.size() < 40'000; ++Line)
    Original += "line " + std::to_string(Line * Line % 9973) + " of the table\r\n";
  WriteFile("a.txt", Original);
  WriteFile("b.txt", std::string(60'000, 'z'));
  EXPECT_EQ(Script("eficompress a.txt a.cmp\necho %lasterror%\nefidecompress a.cmp b.txt\necho %lasterror%\n"),
            "0x0\n0x0\n");
  EXPECT_EQ(ReadFile("b.txt"), Original);
  EXPECT_LT(ReadFile("a.cmp").size(), Original.size() / 2);
}

}  // namespace
