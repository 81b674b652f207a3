// pci and mm over the configuration space of QEMU's PCI Express host bridge, with a root port and a device behind it.
#include <regex>

#include "tests/arm/ArmTest.h"

namespace {

TEST_F(ArmTest, PciListsAndDecodesQemusDevices) {
  Options = {"-device", "pcie-root-port,id=slot3,chassis=1,slot=3", "-device", "virtio-rng-pci,bus=slot3"};
  const std::string Output = Script("pci\npci 0 1 -i\nmm 0000000100100 -pcie -w 4 -n\nmm 000001000000 -pci -w 4 -n\n");
  for (const char* Piece : {
           // The host bridge, the root port and the random number generator, by QEMU's ids.
           "   Seg  Bus  Dev  Func\n   ---  ---  ---  ----\n"
           "    00   00   00    00 ==> Bridge Device - Host/PCI bridge\n"
           "             Vendor 1B36 Device 0008 Prog Interface 0\n"
           "    00   00   01    00 ==> Bridge Device - PCI/PCI bridge\n"
           "             Vendor 1B36 Device 000C Prog Interface 0\n"
           "    00   01   00    00 ==> ",
           "             Vendor 1AF4 Device 1044 Prog Interface 0\n",
           "  PCI Segment 00 Bus 00 Device 01 Func 00 [EFI 0000010000]\n",
           "Start dumping PCIex extended configuration space (0x100 - 0xFFF).",
           "  Device/PortType(7:4):                     Root Port of PCI Express Root Complex\n"
           "  Slot Implemented(8):                      1\n",
           "  Physical Slot Number(31:19):              3\n",
           "\nAdvanced Error Reporting (100h):\n",
           "\n0x10441AF4\n",
       })
    EXPECT_TRUE(Output.contains(Piece)) << Piece << " is not in\n" << Output;
  // In a script mm prints the value alone: here the header of Advanced Error Reporting, version 2.
  EXPECT_TRUE(std::regex_search(Output, std::regex("\n0x[0-9A-F]{3}20001\n"))) << Output;
}

}  // namespace
