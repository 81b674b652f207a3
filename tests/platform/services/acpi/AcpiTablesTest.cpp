// The ACPI table protocol: tables installed and removed, and the root tables that lead to them, read as an
// operating system reads them.
#include <cstring>

#include "lib/base/Services.h"
#include "tests/support/MachineTest.h"
#include "uefi/Acpi.h"
#include "uefi/protocol/AcpiTable.h"

namespace {

using Bytes = std::vector<UINT8>;

// Installs tables through the ACPI table protocol and then walks from the RSDP to the RSDT and
// XSDT by raw byte offsets, without relying on the driver's own structures. MakeTable builds the
// input, Listed checks the root tables and returns the addresses in the XSDT, and ExpectCopyOf
// compares what lies at such an address with the input. Keys from Install are what
// UninstallAcpiTable takes later. Each test ends by checking that the roots are empty again.
const UINT8* At(UINT64 Address) { return reinterpret_cast<const UINT8*>(static_cast<uintptr_t>(Address)); }

// Reads a little-endian number of at most 4 bytes, at any alignment, starting from the highest
// byte: 24 00 00 00 (hex) gives 36.
UINT32 Number(const UINT8* Data, int Width) {
  UINT32 Value = 0;
  for (int Index = Width - 1; Index >= 0; --Index)
    Value = Value << 8 | Data[Index];
  return Value;
}

// The ACPI checksum rule: all bytes, the checksum included, add up to 0 modulo 256, which the
// 8-bit sum does by wrapping.
bool SumsToZero(const UINT8* Data, size_t Size) {
  UINT8 Sum = 0;
  for (size_t Index = 0; Index < Size; ++Index)
    Sum += Data[Index];
  return Sum == 0;
}

// A table of Size bytes whose checksum is wrong on purpose, as a driver may leave it to the protocol.
Bytes MakeTable(const char* Name, UINT32 Size, UINT8 Fill) {
  // Fill goes everywhere first, and the name at 0, the length at 4 and the checksum at 9 are then
  // written over it. Size must be at least 10.
  Bytes Table(Size, Fill);
  std::memcpy(Table.data(), Name, 4);
  // The multiplication binds tighter than the shift, so this writes the length from its low byte
  // up: 2048 becomes 00 08 00 00.
  for (int Index = 0; Index < 4; ++Index)
    Table[4 + Index] = Size >> 8 * Index;
  Table[9] = 0x5A;
  return Table;
}

class AcpiTables : public MachineTest {
 protected:
  AcpiTables() : mImage(StartDriver("AcpiTables")), mProtocol(Find<EFI_ACPI_TABLE_PROTOCOL>()) {}

  EFI_STATUS Install(const Bytes& Table, UINTN& Key) {
    return mProtocol->InstallAcpiTable(mProtocol, Table.data(), Table.size(), &Key);
  }

  // What the roots list, after checking the RSDP, the RSDT and the XSDT; the RSDT must agree with the XSDT.
  std::vector<UINT64> Listed() {
    const UINT8* const Rsdp = static_cast<const UINT8*>(PlatConfigTableLookup(EFI_ACPI_20_TABLE_GUID));
    EXPECT_NE(Rsdp, nullptr);
    if (Rsdp == nullptr)
      return {};
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Rsdp), 8), "RSD PTR ");
    // The first 20 bytes are the ACPI 1.0 structure with a checksum of its own; the second
    // checksum below covers all 36 bytes.
    EXPECT_TRUE(SumsToZero(Rsdp, 20));
    EXPECT_EQ(Rsdp[15], 2) << "revision";
    EXPECT_EQ(Number(Rsdp + 20, 4), 36);
    EXPECT_TRUE(SumsToZero(Rsdp, 36));

    const UINT8* const Rsdt = At(Number(Rsdp + 16, 4));
    // The XSDT address has 64 bits, more than Number can return.
    UINT64 XsdtAddress;
    std::memcpy(&XsdtAddress, Rsdp + 24, 8);
    const UINT8* const Xsdt = At(XsdtAddress);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Rsdt), 4), "RSDT");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Xsdt), 4), "XSDT");
    const UINT32 RsdtLength = Number(Rsdt + 4, 4), XsdtLength = Number(Xsdt + 4, 4);
    EXPECT_TRUE(SumsToZero(Rsdt, RsdtLength));
    EXPECT_TRUE(SumsToZero(Xsdt, XsdtLength));
    // Behind the 36-byte headers the RSDT has 4 bytes for each table and the XSDT 8. With three
    // tables the lengths are 48 and 60, and 12 * 2 is 24.
    EXPECT_EQ((RsdtLength - 36) * 2, XsdtLength - 36);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Rsdp + 9), 6),
              std::string(reinterpret_cast<const char*>(Xsdt + 10), 6))
        << "the OEM named alike";

    std::vector<UINT64> Entries;
    // An empty XSDT is 36 bytes long, so the loop does not run at all.
    for (UINT32 Offset = 36; Offset + 8 <= XsdtLength; Offset += 8) {
      UINT64 Entry;
      std::memcpy(&Entry, Xsdt + Offset, 8);
      Entries.push_back(Entry);
      // Halving the distance from the header finds the same entry in the RSDT: XSDT offset 44
      // belongs to RSDT offset 40. An address above 4 GB could not be equal here.
      EXPECT_EQ(Number(Rsdt + 36 + (Offset - 36) / 2, 4), Entry);
    }
    return Entries;
  }

  // The table that the roots list at Address: its checksum is right, and the rest is what was installed.
  void ExpectCopyOf(UINT64 Address, const Bytes& Table) {
    const UINT8* const Copy = At(Address);
    // The length is settled first, since the checks below read that many bytes from the copy. A
    // failure leaves only this helper, not the test.
    ASSERT_EQ(Number(Copy + 4, 4), Table.size());
    EXPECT_TRUE(SumsToZero(Copy, Table.size()));
    Bytes Seen(Copy, Copy + Table.size());
    // The checksum is the one byte that may differ from the input, so it is put back before the
    // comparison.
    Seen[9] = Table[9];
    EXPECT_EQ(Seen, Table);
  }

  // Must stay declared before mProtocol: members are initialised in this order, and the protocol
  // can be found only once the driver has started.
  const EFI_HANDLE mImage;
  EFI_ACPI_TABLE_PROTOCOL* const mProtocol;
};

TEST_F(AcpiTables, TheRootsListWhatIsInstalledInOrder) {
  EXPECT_TRUE(Listed().empty());
  // The sizes vary the length field and the body: 37 leaves a single byte after the header, and
  // 300 and 2048 need the second length byte.
  const Bytes Tables[] = {MakeTable("iBFT", 2048, 0), MakeTable("SSDT", 37, 0xA5), MakeTable("APIC", 300, 7)};
  UINTN Keys[3];
  for (int Index = 0; Index < 3; ++Index)
    ASSERT_SUCCESS(Install(Tables[Index], Keys[Index]));
  EXPECT_TRUE(Keys[0] != Keys[1] && Keys[1] != Keys[2] && Keys[0] != Keys[2]);
  std::vector<UINT64> Entries = Listed();
  ASSERT_EQ(Entries.size(), 3);
  for (int Index = 0; Index < 3; ++Index)
    ExpectCopyOf(Entries[Index], Tables[Index]);

  ASSERT_SUCCESS(mProtocol->UninstallAcpiTable(mProtocol, Keys[1]));
  // A key is good for one removal.
  EXPECT_EQ(mProtocol->UninstallAcpiTable(mProtocol, Keys[1]), EFI_NOT_FOUND);
  Entries = Listed();
  ASSERT_EQ(Entries.size(), 2);
  ExpectCopyOf(Entries[0], Tables[0]);
  // With the middle table gone, the last one moves up and the order stays.
  ExpectCopyOf(Entries[1], Tables[2]);
  ASSERT_SUCCESS(mProtocol->UninstallAcpiTable(mProtocol, Keys[0]));
  ASSERT_SUCCESS(mProtocol->UninstallAcpiTable(mProtocol, Keys[2]));
  EXPECT_TRUE(Listed().empty());
}

TEST_F(AcpiTables, TheRootsGrowAndMove) {
  std::vector<Bytes> Tables;
  std::vector<UINTN> Keys;
  // Forty tables need an RSDT of 196 bytes and an XSDT of 356. Each table has its own size and
  // fill, so a mixed-up entry shows.
  for (int Index = 0; Index < 40; ++Index) {
    Tables.push_back(MakeTable("SSDT", 40 + Index, static_cast<UINT8>(Index)));
    // Install writes the key through the reference to the new element before the vector can grow
    // again.
    ASSERT_SUCCESS(Install(Tables.back(), Keys.emplace_back()));
  }
  const std::vector<UINT64> Entries = Listed();
  ASSERT_EQ(Entries.size(), 40);
  for (int Index = 0; Index < 40; ++Index)
    ExpectCopyOf(Entries[Index], Tables[Index]);
  for (const UINTN Key : Keys)
    EXPECT_SUCCESS(mProtocol->UninstallAcpiTable(mProtocol, Key));
  EXPECT_TRUE(Listed().empty());
}

TEST_F(AcpiTables, RefusesWhatItCannotList) {
  const Bytes Good = MakeTable("SSDT", 40, 1);
  // The header still says 40 bytes while 39 are passed.
  Bytes Short = Good;
  Short.resize(39);
  UINTN Key = 0;
  const struct {
    const char* Case;
    const void* Buffer;
    UINTN Size;
    UINTN* Key;
    EFI_STATUS Status;
  } Cases[] = {
      {"no table", nullptr, 40, &Key, EFI_INVALID_PARAMETER},
      {"no key", Good.data(), 40, nullptr, EFI_INVALID_PARAMETER},
      {"a size that its header does not tell", Short.data(), 39, &Key, EFI_INVALID_PARAMETER},
      {"less than a header", Good.data(), 20, &Key, EFI_INVALID_PARAMETER},
  };
  // Calls the protocol directly, as Install cannot pass a null table or key.
  for (const auto& [Case, Buffer, Size, KeyOut, Status] : Cases)
    EXPECT_EQ(mProtocol->InstallAcpiTable(mProtocol, Buffer, Size, KeyOut), Status) << Case;
  // RSDT and XSDT are the roots themselves, and an operating system reaches DSDT and FACS through
  // the FADT, not through the roots.
  for (const char* Name : {"DSDT", "FACS", "XSDT", "RSDT"})
    EXPECT_EQ(Install(MakeTable(Name, 64, 0), Key), EFI_UNSUPPORTED) << Name;
  EXPECT_EQ(mProtocol->UninstallAcpiTable(mProtocol, 12345), EFI_NOT_FOUND);
  EXPECT_TRUE(Listed().empty());
}

}  // namespace
