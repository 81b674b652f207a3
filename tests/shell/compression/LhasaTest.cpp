// lhasa expands what eficompress writes: after its 8-byte header the data is an -lh5- stream, so an LHA header is
// all that it needs around it.
#include <cstring>

#include "tests/shell/compression/Samples.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/shell/CommandTest.h"

namespace {

// The check of an LHA member: CRC-16 with the reflected polynomial 0xA001, starting from 0.
UINT16 Crc16(std::string_view Bytes) {
  UINT16 Crc = 0;
  for (const char Byte : Bytes) {
    Crc ^= static_cast<UINT8>(Byte);
    for (int Bit = 0; Bit < 8; ++Bit)
      Crc = (Crc & 1) != 0 ? (Crc >> 1) ^ 0xA001 : Crc >> 1;
  }
  return Crc;
}

void Append(std::string& To, UINT64 Value, size_t Size) {
  for (size_t Index = 0; Index < Size; ++Index)
    To.push_back(static_cast<char>(Value >> 8 * Index));
}

// An archive of one member in a level-0 header, then the byte that ends the archive.
std::string Archive(std::string_view Name, std::string_view Stream, std::string_view Original) {
  constexpr UINT32 kDosTimeStamp = ((2026 - 1980) << 9 | 12 << 5 | 29) << 16;
  std::string Header = "-lh5-";
  Append(Header, Stream.size(), 4);
  Append(Header, Original.size(), 4);
  Append(Header, kDosTimeStamp, 4);
  Header += '\x20';  // Archive, as MS-DOS has it.
  Header += '\0';    // The header's level.
  Append(Header, Name.size(), 1);
  Header += Name;
  Append(Header, Crc16(Original), 2);

  UINT8 Sum = 0;
  for (const char Byte : Header)
    Sum += static_cast<UINT8>(Byte);
  std::string Whole;
  Append(Whole, Header.size(), 1);
  Append(Whole, Sum, 1);
  return Whole + Header + std::string(Stream) + '\0';
}

struct Lhasa : CommandTest {};

TEST_F(Lhasa, ExpandsWhatEficompressWrote) {
  const struct {
    const char* Kind;
    std::string Input;
  } Cases[] = {
      {"empty", ""},
      {"one repeated byte", std::string(100'000, 'q')},
      {"text", Prose(200'000)},
      {"random", Noise(100'000)},
      {"several megabytes", ProgramLike(3 << 20, 5)},
  };
  for (const auto& [Kind, Input] : Cases) {
    WriteFile("in", Input);
    ASSERT_EQ(Shell("eficompress in out.cmp"), "") << Kind;
    const std::string Compressed = ReadFile("out.cmp");
    ASSERT_GE(Compressed.size(), 8u) << Kind;
    UINT32 StreamSize = 0;
    std::memcpy(&StreamSize, Compressed.data(), sizeof StreamSize);
    ASSERT_LE(StreamSize + 8, Compressed.size()) << Kind;

    const ScratchDirectory Place;
    Place.Write("a.lzh", Archive("member", std::string_view(Compressed).substr(8, StreamSize), Input));
    PeerProcess Peer({"lhasa", "xfqw=" + Place / "out", Place / "a.lzh"});
    ASSERT_EQ(Peer.Wait(), 0) << Kind << ": " << Peer.Output();
    EXPECT_TRUE(Place.Read("out/member") == Input) << Kind;
  }
}

}  // namespace
