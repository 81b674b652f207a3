// Dumps as lspci prints them, read into root bridges, and the root bridge's configuration accesses.
#include <gtest/gtest.h>

#include "platform/host/devices/PciDump.h"
#include "tests/platform/host/devices/Bench.h"
#include "tests/support/PciListing.h"

namespace {

// Turns a listing into root bridges found through the boot services, and reads their configuration
// space with each access expected to succeed; refusals are tested on the protocol directly.
struct PciBridges : testing::Test, Bench {
  std::vector<EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL*> Attach(const std::string& Listing) {
    Host.Attach<PciDump>(Listing, "dump");
    UINTN Count = 0;
    EFI_HANDLE* Handles = nullptr;
    EXPECT_EQ(System.BootServices->LocateHandleBuffer(ByProtocol, &EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL::Guid, nullptr,
                                                      &Count, &Handles),
              EFI_SUCCESS);
    std::vector<EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL*> Bridges;
    for (EFI_HANDLE Handle : std::span(Handles, Count)) {
      void* Interface = nullptr;
      System.BootServices->HandleProtocol(Handle, &EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL::Guid, &Interface);
      Bridges.push_back(static_cast<EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL*>(Interface));
    }
    // LocateHandleBuffer allocates the array for its caller, who has to free it; the interfaces
    // remain valid without it.
    System.BootServices->FreePool(Handles);
    return Bridges;
  }

  static UINT64 Read(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* Bridge, UINT64 Address, UINT32 Width = EfiPciWidthUint32) {
    // Starts at zero because a narrow access fills the low bytes alone.
    UINT64 Value = 0;
    EXPECT_EQ(Bridge->Pci.Read(Bridge, EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH(Width), Address, 1, &Value), EFI_SUCCESS);
    return Value;
  }
};

TEST_F(PciBridges, ServeEachSegmentsFunctions) {
  PciFunctionSpace Storage("02:1f.7", 0x8086, 0x2922, 0x010601);
  // The last 32-bit register of the 4096 bytes that a function has.
  Storage.Put<UINT32>(0xFFC, 0xDEADBEEF);
  // The second listing has another segment number and 64 bytes per function. Each segment gets a
  // bridge of its own.
  const auto Bridges = Attach(PciListing({Storage}) + PciListing({{"0003:00:00.0", 0x1AF4, 0x1000, 0x020000}}, 64));
  ASSERT_EQ(Bridges.size(), 2U);
  auto* const First = Bridges[0];
  EXPECT_EQ(First->SegmentNumber, 0U);
  EXPECT_EQ(Bridges[1]->SegmentNumber, 3U);

  // The device ID forms the upper half of the register and the vendor ID the lower.
  EXPECT_EQ(Read(First, PciRootBridgeAddress(2, 0x1F, 7, 0)), 0x29228086U);
  EXPECT_EQ(Read(First, PciRootBridgeAddress(2, 0x1F, 7, 0xFFC)), 0xDEADBEEFU) << "an extended register";
  // An absent function reads as all ones and is not an error, which is how software probing a bus
  // notices it.
  EXPECT_EQ(Read(First, PciRootBridgeAddress(2, 0x1F, 6, 0)), 0xFFFFFFFFU) << "no such function";
  EXPECT_EQ(Read(First, PciRootBridgeAddress(2, 0x1F, 7, 0x0B), EfiPciWidthUint8), 0x01U);
  EXPECT_EQ(Read(Bridges[1], PciRootBridgeAddress(0, 0, 0, 0x100)), 0U) << "past what the dump gave";

  // A write lands in the bridge's copy of the registers and can be read back.
  UINT16 Written = 0x0406;
  EXPECT_EQ(First->Pci.Write(First, EfiPciWidthUint16, PciRootBridgeAddress(2, 0x1F, 7, 4), 1, &Written), EFI_SUCCESS);
  EXPECT_EQ(Read(First, PciRootBridgeAddress(2, 0x1F, 7, 4), EfiPciWidthUint16), 0x0406U);

  UINT32 Run[4] = {};
  EXPECT_EQ(First->Pci.Read(First, EfiPciWidthUint32, PciRootBridgeAddress(2, 0x1F, 7, 0), 4, Run), EFI_SUCCESS);
  // The third register, at offset 8, holds the class code 0x010601 above the revision, 0x01.
  EXPECT_EQ(Run[2], 0x01060101U);
  // Beyond the cases noted below: a bus has devices up to 0x1F with functions up to 7, a 32-bit
  // access must not start at offset 2, and register 0x1000, given in the upper half of the
  // address, is one past the end.
  const struct {
    UINT64 Address;
    UINT32 Width;
    UINTN Count;
  } Refused[] = {
      {PciRootBridgeAddress(2, 0x1F, 7, 0xFFC), EfiPciWidthUint32, 2},  // into the next function
      {PciRootBridgeAddress(2, 0x20, 0, 0), EfiPciWidthUint32, 1},
      {PciRootBridgeAddress(2, 0x1F, 8, 0), EfiPciWidthUint32, 1},
      {PciRootBridgeAddress(2, 0x1F, 7, 2), EfiPciWidthUint32, 1},
      {UINT64{0x1000} << 32, EfiPciWidthUint8, 1},
      {0, 4, 1},  // the FIFO widths are not offered
  };
  for (const auto& [Address, Width, Count] : Refused)
    EXPECT_EQ(First->Pci.Read(First, EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH(Width), Address, Count, Run),
              EFI_INVALID_PARAMETER)
        << std::hex << Address;

  void* Resources = nullptr;
  ASSERT_EQ(First->Configuration(First, &Resources), EFI_SUCCESS);
  const auto* Buses = static_cast<const EFI_ACPI_ADDRESS_SPACE_DESCRIPTOR*>(Resources);
  EXPECT_EQ(Buses->Desc, ACPI_ADDRESS_SPACE_DESCRIPTOR);
  EXPECT_EQ(Buses->ResType, ACPI_ADDRESS_SPACE_TYPE_BUS);
  EXPECT_EQ(Buses->AddrRangeMin, 0U);
  EXPECT_EQ(Buses->AddrRangeMax, 0xFFU);
  // The list consists of the one bus range, so the end tag follows right behind it.
  EXPECT_EQ(reinterpret_cast<const UINT8*>(Buses + 1)[0], ACPI_END_TAG_DESCRIPTOR);
}

TEST(PciDumpFile, NamesTheLineThatIsWrong) {
  const std::string Header = "00:00.0 Host bridge\n";
  const std::string Bytes = PciListing({{"00:00.0", 0x1B36, 0x0008, 0x060000}}, 64);
  const struct {
    std::string Listing;
    // Compared as a prefix, so a message may go on with details.
    const char* Complaint;
  } Cases[] = {
      {"", "dump holds no PCI function"},
      {"00: 36 1b\n", "dump:1: bytes before the first function"},
      {Header + "10: 00\n", "dump:2: the bytes of a function go in order from offset 0"},
      {Header + "00: 36 1b 08 00\n", "dump:2: a line holds 16 bytes"},
      {Header + "00: 36 1b 08 zz 00 00 00 00 00 00 00 00 00 00 00 00\n", "dump:2: a byte is two hexadecimal digits"},
      {Header + "00: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n\n", "dump:3: a function needs at least"},
      {Bytes + "lspci: Unable to load libkmod resources\n", "dump:7: neither a function"},
      {Bytes + Bytes, "dump:7: the function is there twice"},
      {"00:20.0 Bridge\n", "dump:1: no such bus, device or function"},
      {"100:00.0 Bridge\n", "dump:1: no such bus, device or function"},
      {"00:00.8 Bridge\n", "dump:1: no such bus, device or function"},
  };
  for (const auto& [Listing, Complaint] : Cases) {
    try {
      PciDump Dump(Listing, "dump");
      // Reached only if the bad listing was accepted without an exception.
      ADD_FAILURE() << Listing;
    } catch (const std::runtime_error& Error) {
      EXPECT_TRUE(std::string(Error.what()).starts_with(Complaint)) << Error.what();
    }
  }
  // Carriage returns, a segment before the bus number and functions dumped at different lengths
  // are all valid.
  EXPECT_NO_THROW(PciDump(Bytes + "\r\n" + PciListing({{"0001:00:1f.3", 1, 2, 3}}, 256), "dump"));
}

}  // namespace
