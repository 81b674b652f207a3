// The driver commands over handles and protocols that U-Boot made.
#include "tests/arm/ArmTest.h"

namespace {

TEST_F(ArmTest, DescribesTheFirmwaresOwnHandles) {
  const std::string Output = Script("dh -v -d\ndrivers\ndevices\ndevtree\necho ended with %lasterror%");
  for (const char* Piece : {"bsize 200, lblock 1FFFF (67,108,864), partition", "  Name..........: Shell\n",
                            "Driver Type        : Bus\n", " Netherd\n", " R - -  0 ", "\n   Ctrl[", "ended with 0x0\n"})
    EXPECT_TRUE(Output.contains(Piece)) << Piece << " is not in\n" << Output;
}

// U-Boot tries each driver once, in the order of their handles, so TCP must come after the IPv4 under it.
TEST_F(ArmTest, TheInterfaceGetsTcpAndTheTablesGetTheirProtocol) {
  const std::string Output = Script("dh -p TCPv4ServiceBinding\ndh -p AcpiTable\necho ended with %lasterror%");
  // Each header names the protocol too, so the pieces are those of the handles' lines.
  for (const char* Piece : {" IPv4Config2 TCPv4ServiceBinding ", " AcpiTable \n", "ended with 0x0\n"})
    EXPECT_TRUE(Output.contains(Piece)) << Piece << " is not in\n" << Output;
}

}  // namespace
