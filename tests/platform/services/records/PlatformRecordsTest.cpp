// The host's SMBIOS tables against dmidecode, the protocol over them, and the log of timed spans.
#include "lib/base/Smbios.h"
#include "platform/host/devices/SmbiosTables.h"
#include "tests/support/MachineTest.h"
#include "tests/support/PeerProcess.h"
#include "uefi/protocol/Performance.h"
#include "uefi/protocol/Smbios.h"

using namespace std::string_literals;

namespace {

// Dump reads the tables as the configuration table publishes them, and WalkTypes reads them
// through the protocol that the driver builds on top.
struct PlatformRecords : MachineTest {
  // The table as dmidecode would dump it: at offset 32, with the checksums mended to match.
  template <class EntryPoint>
  std::string Dump() {
    // Works on a copy, so the published entry point keeps its real address and checksum.
    auto Entry = *static_cast<const EntryPoint*>(PlatConfigTableLookup(EntryPoint::Guid));
    EXPECT_EQ(PlatChecksum8(BytesOf(Entry)), 0);
    const ConstByteSpan Table = SmbiosTable(Entry).Bytes();
    Entry.TableAddress = 32;
    // The new address upsets the sum of the bytes. If that becomes 0xD0, PlatChecksum8 gives the
    // missing 0x30, and adding it to the checksum brings the sum back to 0. In the older entry
    // point the address lies in the part with its own checksum; mending that one mends the sum of
    // the whole as well.
    if constexpr (requires { Entry.IntermediateChecksum; })
      Entry.IntermediateChecksum += PlatChecksum8(BytesOf(Entry));
    else
      Entry.EntryPointStructureChecksum += PlatChecksum8(BytesOf(Entry));
    std::string File(reinterpret_cast<const char*>(&Entry), sizeof Entry);
    // Both entry points are shorter than 32 bytes, and zeros fill the gap up to the table.
    File.resize(32);
    return File.append(Table.begin(), Table.end());
  }

  std::vector<int> WalkTypes(const SMBIOS_TYPE* Wanted = nullptr) {
    const auto* Smbios = Find<EFI_SMBIOS_PROTOCOL>();
    std::vector<int> Types;
    // This handle asks for the first record; each call then replaces it with the handle of the
    // record found.
    SMBIOS_HANDLE Handle = SMBIOS_HANDLE_PI_RESERVED;
    // The limit of 100 turns a walk that runs in circles into a failed comparison instead of a
    // hang.
    for (const SMBIOS_STRUCTURE* Record = nullptr;
         Types.size() < 100 && Smbios->GetNext(Smbios, &Handle, Wanted, &Record, nullptr) == EFI_SUCCESS;)
      Types.push_back(Record->Type);
    return Types;
  }
};

TEST_F(PlatformRecords, DmidecodeReadsTheBuiltInTableThroughEitherEntryPointAndItsDumpLoadsAgain) {
  Attach<SmbiosTables>();
  const std::string Old = Dump<SMBIOS_TABLE_ENTRY_POINT>(), New = Dump<SMBIOS_TABLE_3_0_ENTRY_POINT>();
  const ScratchDirectory Place;
  for (const std::string& File : {Old, New}) {
    Place.Write("dump", File);
    PeerProcess Decoder({"dmidecode", "--from-dump", Place / "dump"});
    ASSERT_EQ(Decoder.Wait(), 0) << Decoder.Output();
    const std::string Report = Decoder.Output();
    for (const char* Line : {"Product Name: Brimwick Host Machine", "Family: ARMv8", "Current Speed: 2000 MHz",
                             "Status: Populated, Enabled", "Range Size: 256 MB", "Locator: RAM 0", "End Of Table"})
      EXPECT_TRUE(Report.contains(Line)) << Line << " in\n" << Report;
    // These complaints are looked for in the text, besides the exit status checked above.
    for (const char* Complaint : {"OUT OF SPEC", "BAD INDEX", "Wrong DMI", "TRUNCATED"})
      EXPECT_FALSE(Report.contains(Complaint)) << Report;

    // Either dump alone must bring back both entry points with the same table. The dumps compare
    // equal wherever the table lies in memory, because Dump always writes 32 as its address.
    Restart();
    Attach<SmbiosTables>(Place / "dump");
    EXPECT_EQ(Dump<SMBIOS_TABLE_ENTRY_POINT>(), Old);
    EXPECT_EQ(Dump<SMBIOS_TABLE_3_0_ENTRY_POINT>(), New);
  }
}

TEST_F(PlatformRecords, AWalkEndsWhateverTheTableHolds) {
  // Each structure is type, length, two bytes of handle, fields, then strings closed by an empty
  // one. First has length 5, and its only field, at offset 4, holds string number 2. The s suffix
  // keeps the zeros inside the literals.
  const std::string First = "\1\5\1\0\2one\0two\0\0"s, Second = "\2\4\2\0\0\0"s, End = "\x7F\4\3\0\0\0"s;
  // A structure whose handle cannot be used is skipped and the walk goes on. One with a wrong
  // length or unended strings stops the walk, since nothing tells where the next begins. What
  // follows the end structure is not read.
  const struct {
    std::string Table;
    std::vector<int> Types;
  } Cases[] = {
      {First + Second + End + "\5\4\5\0\0\0"s, {1, 2, 127}},
      {First + Second + First + End, {1, 2, 127}},        // a handle used twice
      {First + "\2\4\xFE\xFF\0\0"s + End, {1, 127}},      // the handle that starts a walk
      {First + "\2\3\2\0\0\0"s + End, {1}},               // shorter than its header
      {First + "\2\xFF\2\0\0\0"s, {1}},                   // longer than the table
      {Second + First.substr(0, First.size() - 1), {2}},  // strings without an end
      {"", {}},
  };
  for (const auto& [Table, Types] : Cases) {
    Restart();
    Attach<SmbiosTables>(Table, 2, 8);
    // Installing a null table removes the entry, so the driver has to work from the older entry
    // point. This must come before the driver starts.
    gBS->InstallConfigurationTable(&SMBIOS_TABLE_3_0_ENTRY_POINT::Guid, nullptr);
    StartDriver("PlatformRecords");
    EXPECT_EQ(WalkTypes(), Types);
    const SMBIOS_TYPE Wanted = 2;
    // A walk for one type must find as many as the full walk did: one for {1, 2, 127}, none for
    // {1, 127}.
    EXPECT_EQ(std::ssize(WalkTypes(&Wanted)), std::ranges::count(Types, Wanted));
  }

  const SmbiosStructure Structure = *SmbiosStructure::FromBytes(BytesOfElements(First));
  EXPECT_EQ(Structure.String(*Structure.Field<UINT8>(4)), "two");
  // String 0 means no string and there is no third. A 16-bit field at offset 4 would end at 6,
  // beyond the length of 5.
  EXPECT_FALSE(Structure.String(0) || Structure.String(3) || Structure.Field<UINT16>(4));
}

TEST_F(PlatformRecords, TheLatestOpenSpanOfANameIsEndedAndAFullLogRefusesMore) {
  StartDriver("PlatformRecords");
  // Without tables the driver offers no SMBIOS protocol, but it still keeps the log of spans.
  EXPECT_EQ(Find<EFI_SMBIOS_PROTOCOL>(), nullptr);
  const auto& Log = *Find<PERFORMANCE_EX_PROTOCOL>();
  const std::string Long(40, 'x');
  EXPECT_SUCCESS(Log.StartGaugeEx(this, Long.c_str(), nullptr, 10, 7));
  EXPECT_SUCCESS(Log.StartGaugeEx(this, Long.c_str(), nullptr, 20, 7));
  // The identifier is part of the match: 8 does not end a span begun with 7.
  EXPECT_EQ(Log.EndGaugeEx(this, Long.c_str(), nullptr, 25, 8), EFI_NOT_FOUND);
  EXPECT_SUCCESS(Log.EndGaugeEx(this, Long.c_str(), nullptr, 30, 7));
  EXPECT_SUCCESS(Log.EndGaugeEx(this, Long.c_str(), nullptr, 40, 7));
  EXPECT_SUCCESS(Log.EndGaugeEx(nullptr, "BDS", nullptr, 0, 0));

  const GAUGE_DATA_ENTRY_EX* Span = nullptr;
  ASSERT_SUCCESS(Log.GetGaugeEx(1, &Span));
  // Entries count from 1. The end at 30 closed the span begun at 20, so the first entry runs from
  // 10 to 40. Had the oldest been closed first, it would last 20.
  EXPECT_EQ(Span->EndTimeStamp - Span->StartTimeStamp, 30U);
  EXPECT_EQ(Log.GetGaugeEx(3, &Span), EFI_NOT_FOUND);
  // The results are not checked, because the log may be full before the loop ends.
  for (int Count = 0; Count < 1000; ++Count)
    Log.StartGaugeEx(nullptr, "more", nullptr, 0, 0);
  EXPECT_EQ(Log.StartGaugeEx(nullptr, "more", nullptr, 0, 0), EFI_OUT_OF_RESOURCES);
}

}  // namespace
