// The driver commands over handles and protocols that U-Boot made.
#include "tests/arm/ArmTest.h"

namespace {

TEST_F(ArmTest, DescribesTheFirmwaresOwnHandles) {
  const std::string Output = Script("dh -v -d\ndrivers\ndevices\ndevtree\necho ended with %lasterror%");
  for (const char* Piece : {"bsize 200, lblock 1FFFF (67,108,864), partition", "  Name..........: Shell\n",
                            "Driver Type        : Bus\n", " Netherd\n", " R - -  0 ", "\n   Ctrl[", "ended with 0x0\n"})
    EXPECT_TRUE(Output.contains(Piece)) << Piece << " is not in\n" << Output;
}

}  // namespace
