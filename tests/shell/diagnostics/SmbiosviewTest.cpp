// smbiosview, on tables made here, and against dmidecode on the same table.
#include "lib/base/Smbios.h"
#include "lib/base/Strings.h"
#include "lib/base/Text.h"
#include "platform/host/devices/SmbiosTables.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/shell/CommandTest.h"

using namespace std::string_literals;

namespace {

using U8 = UINT8;
using U16 = UINT16;
using U32 = UINT32;
using U64 = UINT64;

// Appends the bytes of each value as they lie in memory, with no padding between them. The
// argument's type sets the width, which is why the callers write U8{1}: a plain 1 would add four
// bytes.
template <class... Values>
std::string Bytes(Values... Each) {
  std::string Out;
  (Out.append(reinterpret_cast<const char*>(&Each), sizeof Each), ...);
  return Out;
}

// The header, the rest of the formatted area, then the strings and the NUL that ends them.
std::string Structure(U8 Type, U16 Handle, const std::string& Rest,
                      std::initializer_list<std::string_view> Strings = {}) {
  // The length byte counts the 4-byte header and Rest but not the strings, so Rest can be at most
  // 251 bytes long.
  std::string Out = Bytes(Type, static_cast<U8>(sizeof(SMBIOS_STRUCTURE) + Rest.size()), Handle) + Rest;
  // Fields refer to strings by their place in this list, counted from 1, with 0 for none. An empty
  // string here would read as the end of the list.
  for (const std::string_view String : Strings)
    Out.append(String).push_back('\0');
  // Each string has brought its own NUL, so one more ends the set. Without strings there must be
  // two, which makes the smallest structure 4 + 2 = 6 bytes.
  return Out.append(Strings.size() == 0 ? 2 : 1, '\0');
}

// The ROM size 0x0F counts blocks of 64 KB from zero: (15 + 1) * 64 = 1024 KB. In 0x880 bits 7 and
// 11 are set. The 5 and 17 are the major and minor release.
const std::string kBios = Structure(0, 0x00,
                                    Bytes(U8{1}, U8{2}, U16{0xE800}, U8{3}, /*ROM*/ U8{0x0F}, /*PCI, Flash*/ U64{0x880},
                                          /*ACPI*/ U8{0x01}, /*UEFI*/ U8{0x08}, U8{5}, U8{17}, U8{0xFF}, U8{0xFF}),
                                    {"Acme", "1.0", "01/02/2020"});
// Version and serial number are 0, so they have no string. The last two bytes, the SKU number and
// the family, are what the version tests below show or hide.
const std::string kSystem = Structure(1, 0x01,
                                      Bytes(U8{1}, U8{2}, U8{0}, U8{0}, "6B1F0C52-8D37-4E9A-B4C6-2A75E9D0F381"_guid,
                                            /*Power Switch*/ U8{6}, U8{3}, U8{4}),
                                      {"Acme", "Rocket", "SKU-9", "Gadgets"});
// Family 0xFE sends the reader to the 16-bit family at the end, 0x101. Bit 7 of the voltage 0x8C
// says that the rest, 12, is in tenths of a volt. The structure ends with that second family, so
// the wider CoreCount2 has no bytes here.
const std::string kProcessor = Structure(
    4, 0x04,
    Bytes(U8{1}, /*Central*/ U8{3}, /*See family 2*/ U8{0xFE}, U8{2}, U64{}, U8{0}, /*1.2 V*/ U8{0x8C}, U16{100},
          U16{2600}, U16{2400}, /*Populated, enabled*/ U8{0x41}, /*None*/ U8{6}, U16{0xFFFF}, U16{0xFFFF}, U16{0xFFFF},
          U8{0}, U8{0}, U8{0}, U8{4}, U8{4}, U8{8}, /*64-bit*/ U16{0x4}, /*ARMv8*/ U16{0x101}),
    {"CPU 0", "Acme"});
// As short as SMBIOS 2.1 made it: no speed, and nothing after.
const std::string kMemoryDevice = Structure(17, 0x11,
                                            Bytes(U16{0x10}, U16{0xFFFE}, U16{72}, U16{64}, U16{8192}, /*DIMM*/ U8{9},
                                                  U8{0}, U8{1}, U8{2}, /*DDR4*/ U8{0x1A}, /*Synchronous*/ U16{0x80}),
                                            {"DIMM 0", "BANK 0"});
// Nothing but a header, with a type from the range left to vendors, so there are no fields to
// decode.
const std::string kOemType = Structure(200, 0xC8, "");
const std::string kEnd = Structure(127, 0x7F, "");
// The order matters to the tests: the memory device is fourth, which "-s" would call index 4 and
// the dump calls index 3.
const std::string kTable = kBios + kSystem + kProcessor + kMemoryDevice + kOemType + kEnd;

struct Smbiosview : CommandTest {
  // The host machine's entry points over Table; either may be taken away again.
  void Offer(const std::string& Table, U8 Major, U8 Minor, bool Old = true, bool New = true) {
    Attach<SmbiosTables>(Table, Major, Minor);
    // Installing a null pointer under a GUID takes that entry out of the configuration table.
    if (!Old)
      gBS->InstallConfigurationTable(&SMBIOS_TABLE_ENTRY_POINT::Guid, nullptr);
    if (!New)
      gBS->InstallConfigurationTable(&SMBIOS_TABLE_3_0_ENTRY_POINT::Guid, nullptr);
  }

  // What smbiosview prints of one structure after its hex dump, up to the next structure.
  std::string Decoded(std::string_view Line) {
    const std::string Output = Shell(Line);
    // Returns the first decoded structure alone. With both entry points in place that would be the
    // one from the old table, so callers that care about the version leave just one.
    const size_t Start = Output.find("Structure Type:");
    // When no rule follows, find gives npos and the count is large enough to take the rest of the
    // output.
    return Start == std::string::npos ? "" : Output.substr(Start, Output.find("\n====", Start) - Start);
  }
};

TEST_F(Smbiosview, RefusesWhatItCannotDo) {
  // Run before Offer, so there is no table to find. The argument errors below run with a good
  // table in place and can't be mistaken for this one.
  Expect({{"smbiosview", "Cannot get SMBIOS Table\n", SHELL_NOT_FOUND}});
  Restart();
  Offer(kTable, 3, 2);
  Expect({
      {"smbiosview -q", "smbiosview: Unknown flag - '-q'\n", SHELL_INVALID_PARAMETER},
      {"smbiosview 4", "smbiosview: Too many arguments.\n", SHELL_INVALID_PARAMETER},
      {"smbiosview -t", "smbiosview: Missing argument for flag - '-t'\n", SHELL_INVALID_PARAMETER},
      {"smbiosview -s -a", "smbiosview: Too many arguments.\n", SHELL_INVALID_PARAMETER},
      {"smbiosview -t 4 -h 4", "smbiosview: Too many arguments.\n", SHELL_INVALID_PARAMETER},
  });
}

TEST_F(Smbiosview, ListsTheStructuresOfEachTable) {
  Offer(kTable, 3, 2);
  const std::string Output = Shell("smbiosview -s");
  EXPECT_EQ(LastError(), SHELL_SUCCESS);
  // Builds the expected rows from the structures themselves. Offset adds up whole sizes, strings
  // included: kBios has 24 + 21 = 45 bytes, so kSystem starts at 0x2D.
  std::string Rows;
  U16 Offset = 0, Index = 1;
  for (const std::string* Each : {&kBios, &kSystem, &kProcessor, &kMemoryDevice, &kOemType, &kEnd}) {
    // The U8 casts keep type 200 from turning negative where char is signed. Reading one byte of
    // the handle is enough because the handles here are all below 0x100.
    Rows += Formatted("Index=%04d   Type=%03d   Handle=0x%04x   Offset=0x%04x   Length=0x%04x\n", Index++,
                      U8((*Each)[0]), U8((*Each)[2]), Offset, Each->size());
    Offset += Each->size();
  }
  const std::string Rule(60, '=');
  EXPECT_TRUE(Output.starts_with("\n" + Rule + "\nSMBIOS Entry Point Structure:\nAnchor String:        _SM_\n"))
      << Output;
  EXPECT_TRUE(Output.contains("Number of Structures: 6\n")) << Output;
  // The rows of the old table must run straight into the heading of the 3.0 one. The check on the
  // end of the output then wants the same rows again for the second table.
  EXPECT_TRUE(Output.contains(Rule + "\n" + Rows + "\n" + Rule + "\nSMBIOS 3.0 (64-bit) Entry Point Structure:\n"))
      << Output;
  EXPECT_TRUE(Output.contains("Version:              3.2\n"));
  EXPECT_TRUE(Output.ends_with(Rule + "\n" + Rows)) << Output;

  // Past 64 KiB, which only the 3.0 entry point can describe.
  Restart();
  // One such structure is 5 + 250 + 2 = 257 bytes, so 300 of them take 77,100, more than the
  // 16-bit length of the old entry point can hold.
  const std::string Long = Structure(11, 0x0B, Bytes(U8{1}), {std::string(250, 'x')});
  std::string Large;
  for (int Count = 0; Count < 300; ++Count)
    Large += Long;
  Offer(Large + kEnd, 3, 0);
  // The old entry point is not offered at all for such a table, rather than one with a length cut
  // short.
  EXPECT_EQ(PlatConfigTableLookup(SMBIOS_TABLE_ENTRY_POINT::Guid), nullptr);
  // The end structure is number 301 and lies at 0x12D2C, so the offset must be printed with more
  // than the four digits of its minimum width.
  EXPECT_TRUE(Shell("smbiosview -s")
                  .ends_with(Formatted("Index=0301   Type=127   Handle=0x007F   Offset=0x%04x   Length=0x0006\n",
                                       Large.size())));
}

TEST_F(Smbiosview, ShowsTheStructuresAskedFor) {
  Offer(kTable, 3, 2);
  const std::string Rule(57, '=');
  // A handle that no structure has is not reported as an error: the conditions are printed and
  // nothing stands between them and the closing rule.
  const std::string Missing = Shell("smbiosview -h 0x99");
  EXPECT_TRUE(Missing.ends_with(Rule +
                                "\nQuery Structure, conditions are:\nQueryType   = Random \n"
                                "QueryHandle = 0x99\nShowType    = SHOW_DETAIL\n\n\n" +
                                Rule + "\n"))
      << Missing;

  const std::string Memory = Shell("smbiosview -t 17");
  // Whole lines are compared, and the two hits are one from each table.
  EXPECT_EQ(std::ranges::count(LinesOf(Memory), "Type=17, Handle=0x11"s), 2) << Memory;
  EXPECT_FALSE(Memory.contains("Type=4,")) << Memory;
  EXPECT_TRUE(Memory.contains("QueryType   = 17\n"));
  // This index counts from zero, unlike the rows of "-s". The length takes in the strings: 21 + 15
  // = 36, or 0x24.
  EXPECT_TRUE(
      Memory.contains("Dump Structure as:\nIndex=3,Length=0x" + Formatted("%x", kMemoryDevice.size()) + ",Addr="));

  // Each is shown once from each table, with "-a" for good.
  EXPECT_EQ(std::ranges::count(LinesOf(Shell("smbiosview -a")), "Dump Structure as:"s), 12);
  // Has to come after the "-a" above: the first query of this test still reported SHOW_DETAIL.
  EXPECT_TRUE(Shell("smbiosview -h 0").contains("ShowType    = SHOW_ALL\n"));
}

TEST_F(Smbiosview, ShowsOnlyTheFieldsThatTheStructureAndTheVersionHave) {
  // Minor is the 2.x version that the entry point claims over the same kTable. The SKU number is
  // missing at 2.3 and there at 2.4, and the second processor family counts at 2.6 but not at 2.5.
  // The memory device has no speed even at 2.8, because its own length ends before that field.
  // Texts that span lines also pin what may stand between them.
  const struct {
    U8 Minor;
    const char* Line;
    std::vector<std::string> Shown, Hidden;
  } Cases[] = {
      {3, "smbiosview -h 1", {"ProductName: Rocket\n", "System Wakeup Type: Power Switch\n"}, {"SKUNumber", "Family"}},
      {4, "smbiosview -h 1", {"SKUNumber: SKU-9\nFamily: Gadgets\n"}, {}},
      {6, "smbiosview -h 4", {"Processor Family: ARMv8\n", "Processor current voltage = (12/10)V\n"}, {}},
      {5,
       "smbiosview -h 4",
       {"Processor Family: Undefined processor family and type\n", "CPU Socket Populated\nCPU Enabled\n",
        "Processor Characteristics: 64-bit Capable\n"},
       {"CoreCount2"}},
      {8,
       "smbiosview -h 17",
       {"Memory Device Form Factor: DIMM\n", "Memory Device Type: DDR4\n", "Memory Device Type Detail: Synchronous\n",
        "DeviceLocator: DIMM 0\n"},
       {"Speed", "Manufacturer", "Attributes", "Voltage"}},
      {3,
       "smbiosview -h 0",
       {"BiosSize:  1024 KB\n", "PCI is supported\nBIOS is upgradeable (Flash)\n Bits 32:47",
        "Byte1:\nACPI is supported\n", "Byte2:\n Bits 2:7 are reserved"},
       {"SystemBiosMajorRelease"}},
      {7, "smbiosview -h 0", {"UEFI Specification is supported\n Bits 5:7", "SystemBiosMinorRelease: 17\n"}, {}},
      {4,
       "smbiosview -h 200",
       {"Structure Type: Undefined Value\nFormat part Len : 4\nStructure Handle: 200\nStructure Type undefined!\n"},
       {}},
  };
  for (const auto& [Minor, Line, Shown, Hidden] : Cases) {
    Restart();
    // Only the old entry point stays, so Decoded can't pick up the structure from the other table.
    Offer(kTable, 2, Minor, true, false);
    const std::string Output = Decoded(Line);
    for (const std::string& Text : Shown)
      EXPECT_TRUE(Output.contains(Text)) << "2." << int(Minor) << " " << Line << " shows " << Text << " in\n" << Output;
    for (const std::string& Text : Hidden)
      EXPECT_FALSE(Output.contains(Text)) << "2." << int(Minor) << " " << Line << " hides " << Text << " in\n"
                                          << Output;
  }
  // The whole text is compared here, so no field can follow. The machine is still the 2.4 one of
  // the last case.
  EXPECT_EQ(Decoded("smbiosview -h 200"),
            "Structure Type: Undefined Value\nFormat part Len : 4\n"
            "Structure Handle: 200\nStructure Type undefined!\n\n");
}

TEST_F(Smbiosview, ReadsAnEventLogInMemoryAndNoOther) {
  // Five OEM bytes, the time window 5, the bytes 6 to 11, three reserved bytes and the revision
  // make the 16 bytes of a type 1 header.
  const std::string Header = Bytes(U8{0xA1}, U8{0xA2}, U8{0xA3}, U8{0xA4}, U8{0xA5}, U8{5}, U8{6}, U8{7}, U8{8}, U8{9},
                                   U8{10}, U8{11}, U8{12}, U8{13}, U8{14}, /*Revision*/ U8{1});
  // Bit 7 of the second byte marks a record as read and the rest is its length: 0x88 is 8 bytes
  // and read, 11 is 11 bytes and not read. The date is in BCD, with 0x85 shown as 1985 and 0x24 as
  // 2024. The second record adds a data type and a handle, 8 + 1 + 2 = 11. The two 0xFF bytes end
  // the log.
  const std::string Records =
      Bytes(/*Single-bit ECC*/ U8{1}, /*Read*/ U8{0x88}, U8{0x85}, U8{0x06}, U8{0x15}, U8{0x12}, U8{0x30}, U8{0x45}) +
      Bytes(/*POST error*/ U8{8}, U8{11}, U8{0x24}, U8{0x01}, U8{0x02}, U8{0x03}, U8{0x04}, U8{0x05}, /*Handle*/ U8{1},
            U16{0x0004}) +
      Bytes(U8{0xFF}, U8{0xFF});
  // The structure tells where the log is but doesn't hold it. Here the area is 16 + 21 = 37 bytes,
  // the header starts at 0 and the records start at 16. The single descriptor is two bytes long.
  const auto EventLog = [&](U8 Method, U32 Address) {
    return Structure(15, 0x0F,
                     Bytes(U16(Header.size() + Records.size()), U16{0}, U16(Header.size()), Method, /*Valid*/ U8{1},
                           U32{0}, Address, /*Type 1*/ U8{1}, U8{1}, U8{2}, /*Descriptor*/ U8{1}, U8{0}));
  };

  // kInMemory is a mark that the loop replaces with the address of the real page. kNowhere goes
  // into the structure as it is.
  constexpr U32 kInMemory = 0, kNowhere = 0xFFFF0000;
  const struct {
    U8 Method;
    U32 Address;
    std::vector<std::string> Shown;
  } Cases[] = {
      {3,
       kInMemory,
       {"Access method: Memory-mapped physical 32-bit address\n", "Log Status: Log area valid\nLog area not full\n",
        "Supported Event Log Type Descriptors 1:\nEvent Log Type: Single-bit ECC memory error\n"
        "Event Log Variable Data Format Type: None\n",
        "OEM Reserved:\n0xA1 0xA2 0xA3 0xA4 0xA5\nMultiple Event Time Window: 0x5\n",
        "Reserved: 0xC 0xD 0xE\nHeaderRevision: 0x1\n",
        "Log Header Len:  8\nThis record has been read\nDate/Time: 1985/06/15, 12:30:45\n",
        "Event Log Type: POST Error\nLog Header Len:  11\nThis record has not been read\nDate/Time: 2024/01/02, 3:4:5\n"
        "Event Log Variable Data Format Type: Handle\nSMBIOS structure associated with the hardware element that "
        "failed\nStructure handle = 0x4\n"}},
      {0, kInMemory, {"Supported Event Log Type Descriptors 1:\n", "Access Method 0 has not supported\n"}},
      // Where the memory map has nothing, nothing is read.
      {3, kNowhere, {"Event Log Variable Data Format Type: None\n\n"}},
  };
  for (const auto& [Method, Address, Shown] : Cases) {
    Restart();
    // With AllocateMaxAddress this is the highest address allowed on the way in and the page's
    // address on the way out. The structure has 32 bits for the address, so the page must lie
    // below 4 GiB.
    EFI_PHYSICAL_ADDRESS Log = MAX_UINT32;
    ASSERT_SUCCESS(gBS->AllocatePages(AllocateMaxAddress, EfiRuntimeServicesData, 1, &Log));
    std::ranges::copy(Header + Records, reinterpret_cast<char*>(Log));
    // The log has to be in place by now, because its address becomes part of the table.
    Offer(EventLog(Method, Address == kInMemory ? U32(Log) : Address) + kEnd, 2, 8, true, false);
    const std::string Output = Decoded("smbiosview -t 15");
    // A log that can't be read is told in the output, not in the command's status.
    EXPECT_EQ(LastError(), SHELL_SUCCESS);
    for (const std::string& Text : Shown)
      EXPECT_TRUE(Output.contains(Text)) << Text << " in\n" << Output;
    // Checks both directions: the header appears for memory access to a real page, and must be
    // absent in the other two cases.
    EXPECT_EQ(Output.contains("Log Header:"), Method == 3 && Address == kInMemory) << Output;
    gBS->FreePages(Log, 1);
  }
}

TEST_F(Smbiosview, ADamagedTableEndsTheCommand) {
  // A 3.0 table that does not reach its end-of-table structure within its greatest size.
  Offer(kBios + kSystem, 3, 0, false, true);
  Expect({{"smbiosview -s", "SmbiosView: SMBIOS table damaged\n", SHELL_NOT_FOUND}});

  Restart();
  Offer(kTable, 2, 8, true, false);
  // This is the installed entry point itself, so the changes below are what the next command sees.
  auto* Entry = static_cast<SMBIOS_TABLE_ENTRY_POINT*>(PlatConfigTableLookup(SMBIOS_TABLE_ENTRY_POINT::Guid));
  Entry->AnchorString[3] = 'X';
  Expect({{"smbiosview", "SmbiosView: SMBIOS table damaged\n", SHELL_NOT_FOUND}});
  // Put back first, so that the short length is the one thing changed for the last check.
  Entry->AnchorString[3] = '_';
  // Five bytes are enough for the header of kSystem but not for its formatted area of 27, so kBios
  // is the last structure listed.
  Entry->TableLength = kBios.size() + 5;  // The walk stops before the structure that does not fit.
  EXPECT_TRUE(Shell("smbiosview -s")
                  .ends_with("Index=0001   Type=000   Handle=0x0000   Offset=0x0000   Length=0x" +
                             Formatted("%04x", kBios.size()) + "\n"));
}

// The table as dmidecode reads it from a dump: the entry point, and the table at offset 32.
std::string DumpOf(const SMBIOS_TABLE_3_0_ENTRY_POINT& Installed) {
  // Works on a copy, so the table that smbiosview reads stays as it is. The span is taken before
  // TableAddress changes, since the address in the entry is what leads to the table.
  SMBIOS_TABLE_3_0_ENTRY_POINT Entry = Installed;
  const ConstByteSpan Table = SmbiosTable(Entry).Bytes();
  Entry.TableAddress = 32;
  // The checksum byte is part of the sum, so it must be zero while the new one is worked out.
  Entry.EntryPointStructureChecksum = 0;
  Entry.EntryPointStructureChecksum = PlatChecksum8(BytesOf(Entry));
  std::string File(reinterpret_cast<const char*>(&Entry), sizeof Entry);
  // Fills the 24-byte entry point with zeros up to offset 32, where TableAddress now says the
  // table begins.
  File.resize(32);
  return File.append(Table.begin(), Table.end());
}

// Texts of different length are never equal, since ranges::equal compares to the end of both.
bool EqualsIgnoringCase(std::string_view One, std::string_view Other) {
  return std::ranges::equal(One, Other, [](char A, char B) { return std::tolower(A) == std::tolower(B); });
}

// What each says of one structure, from its heading to the next one's.
std::string Section(const std::string& Output, const std::string& Heading) {
  const size_t Start = Output.find(Heading);
  // The next heading is looked for from Start + 1, and the last section, which has none after it,
  // runs to the end of the output.
  return Start == std::string::npos ? "" : Output.substr(Start, Output.find("\nHandle 0x", Start + 1) - Start);
}

TEST_F(Smbiosview, AgreesWithDmidecode) {
  // With the old entry point gone, Decoded reads the same 3.0 table that goes into the dump.
  Offer(kTable, 3, 2, false, true);
  const ScratchDirectory Place;
  Place.Write("dump", DumpOf(*static_cast<const SMBIOS_TABLE_3_0_ENTRY_POINT*>(
                          PlatConfigTableLookup(SMBIOS_TABLE_3_0_ENTRY_POINT::Guid))));
  PeerProcess Decoder({"dmidecode", "--from-dump", Place / "dump"});
  ASSERT_EQ(Decoder.Wait(), 0) << Decoder.Output();
  const std::string Theirs = Decoder.Output();

  // Their name of a field and ours; a value of theirs may add a unit.
  const struct {
    int Handle;
    const char *TheirName, *OurName;
  } Fields[] = {
      {0x00, "Vendor", "Vendor"},
      {0x00, "Release Date", "BiosReleaseDate"},
      {0x01, "Product Name", "ProductName"},
      {0x01, "Wake-up Type", "System Wakeup Type"},
      {0x01, "SKU Number", "SKUNumber"},
      {0x01, "Family", "Family"},
      {0x04, "Socket Designation", "SocketDesignation"},
      {0x04, "Type", "Processor Type"},
      {0x04, "Family", "Processor Family"},
      {0x04, "External Clock", "ExternalClock"},
      {0x04, "Max Speed", "MaxSpeed"},
      {0x04, "Current Speed", "CurrentSpeed"},
      {0x04, "Upgrade", "Processor Upgrade"},
      {0x04, "Core Count", "CoreCount"},
      {0x04, "Thread Count", "ThreadCount"},
      {0x04, "Characteristics:\n\t\t", "Processor Characteristics"},
      {0x11, "Total Width", "TotalWidth"},
      {0x11, "Data Width", "DataWidth"},
      {0x11, "Form Factor", "Memory Device Form Factor"},
      {0x11, "Locator", "DeviceLocator"},
      {0x11, "Bank Locator", "BankLocator"},
      {0x11, "Type", "Memory Device Type"},
      {0x11, "Type Detail", "Memory Device Type Detail"},
  };
  for (const auto& [Handle, TheirName, OurName] : Fields) {
    const std::string Heading = Formatted("Handle 0x%04X, DMI type", Handle);
    const std::string Their = Section(Theirs, Heading);
    // The tab and the colon tie the key to a whole name: "Locator" would otherwise also be found
    // in "Bank Locator". The characteristics are a list under their heading, so that key ends in
    // tabs and the value is the first entry of the list.
    const std::string Key = std::string_view(TheirName).ends_with('\t') ? TheirName : "\t"s + TheirName + ": ";
    const size_t At = Their.find(Key);
    ASSERT_NE(At, std::string::npos) << TheirName << " in\n" << Their;
    const std::string Value = Their.substr(At + Key.size(), Their.find('\n', At + Key.size()) - At - Key.size());
    const std::string Ours = Decoded(Formatted("smbiosview -h %d", Handle));
    const std::string Line = std::string(OurName) + ": ";
    // The colon and the space keep "Memory Device Type" from matching "Memory Device Type Detail".
    const size_t Mine = Ours.find(Line);
    ASSERT_NE(Mine, std::string::npos) << OurName << " in\n" << Ours;
    const std::string OurValue = Ours.substr(Mine + Line.size(), Ours.find('\n', Mine) - Mine - Line.size());
    // The space after our value lets "100 MHz" agree with "100", while "10" would still fail.
    EXPECT_TRUE(EqualsIgnoringCase(Value, OurValue) || Value.starts_with(OurValue + " "))
        << TheirName << ": " << Value << " / " << OurName << ": " << OurValue;
  }
}

}  // namespace
