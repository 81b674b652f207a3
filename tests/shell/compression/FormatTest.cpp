// The encoder's bytes, worked out by hand for small inputs, and the decompress protocol that expands them.
#include "shell/commands/debug1/compress/Compress.h"
#include "shell/commands/debug1/compress/HuffmanCode.h"
#include "tests/shell/compression/Samples.h"
#include "tests/support/MachineTest.h"
#include "uefi/protocol/Decompress.h"

using namespace std::string_literals;

namespace {

// Bits written as text, most significant first; blanks are only for the eye. The last byte is filled with zeros.
std::string Bits(std::string_view Digits) {
  std::string Bytes;
  int Count = 0;
  for (const char Digit : Digits) {
    if (Digit == ' ')
      continue;
    if (Count++ % 8 == 0)
      Bytes.push_back(0);
    Bytes.back() = static_cast<char>(Bytes.back() << 1 | (Digit == '1'));
  }
  if (Count % 8 != 0)
    Bytes.back() = static_cast<char>(Bytes.back() << (8 - Count % 8));
  return Bytes;
}

std::string Uint32(UINT32 Value) { return std::string(reinterpret_cast<const char*>(&Value), sizeof Value); }

// The header and the stream, with the zero byte after it.
std::string Framed(const std::string& Stream, size_t OriginalSize) {
  return Uint32(static_cast<UINT32>(Stream.size() + 1)) + Uint32(static_cast<UINT32>(OriginalSize)) + Stream + '\0';
}

ConstByteSpan SpanOf(const std::string& Bytes) { return {reinterpret_cast<const UINT8*>(Bytes.data()), Bytes.size()}; }

struct CompressedFormat : MachineTest {
  CompressedFormat() { StartDriver("Decompress"); }

  static std::string Compress(const std::string& Source) {
    UINTN Size = 0;
    EXPECT_EQ(CompressBuffer(SpanOf(Source), nullptr, Size), EFI_BUFFER_TOO_SMALL);
    std::string Compressed(Size, '\0');
    EXPECT_EQ(CompressBuffer(SpanOf(Source), reinterpret_cast<UINT8*>(Compressed.data()), Size), EFI_SUCCESS);
    EXPECT_EQ(Size, Compressed.size());
    return Compressed;
  }

  // What the protocol gives back, or its status.
  std::variant<std::string, EFI_STATUS> Expand(const std::string& Compressed) {
    auto& Decompress = *Find<EFI_DECOMPRESS_PROTOCOL>();
    UINT32 Size = 0, ScratchSize = 0;
    const UINT32 SourceSize = static_cast<UINT32>(Compressed.size());
    const EFI_STATUS Status = Decompress.GetInfo(&Decompress, Compressed.data(), SourceSize, &Size, &ScratchSize);
    if (EFI_ERROR(Status))
      return Status;
    // Exact sizes, so that the sanitizer sees a step outside either buffer; an empty one still needs an address.
    std::vector<UINT8> Destination(std::max<UINT32>(Size, 1)), Scratch(ScratchSize);
    const std::string Source = Compressed;
    const EFI_STATUS Expanded = Decompress.Decompress(&Decompress, Source.data(), SourceSize, Destination.data(), Size,
                                                      Scratch.data(), ScratchSize);
    if (EFI_ERROR(Expanded))
      return Expanded;
    return std::string(Destination.begin(), Destination.begin() + Size);
  }
};

TEST_F(CompressedFormat, SmallInputsGiveTheBytesWorkedOutByHand) {
  const struct {
    std::string Input, Stream;
  } Cases[] = {
      // One empty block: both trees in their one-symbol form.
      {"", Bits("0000000000000000 00000 00000 000000000 000000000 0000 0000")},
      // A single literal, whose code takes no bits.
      {"A", Bits("0000000000000001 00000 00000 000000000 001000001 0000 0000")},
      // A literal, then matches of 256 and 43 at distance 1. Codes: 'a' 10, length 256 11, length 43 0; the
      // pre-tree sends zero runs as symbol 2 (code 0), length 1 as symbol 3 (10), length 2 as symbol 4 (11).
      {std::string(300, 'a'), Bits("0000000000000011"
                                   "00101 000 000 001 00 010 010"
                                   "111111110 0 001001101 11 0 010110010 10 0 011000000 11"
                                   "0000 0000"
                                   "10 11 0")},
  };
  for (const auto& [Input, Stream] : Cases) {
    EXPECT_EQ(Compress(Input), Framed(Stream, Input.size())) << Input.size();
    EXPECT_EQ(std::get<std::string>(Expand(Framed(Stream, Input.size()))), Input);
  }
  EXPECT_EQ(Compress("").size(), 16u);
}

// Frequencies of the Fibonacci numbers make a tree in which each symbol is one level below the next: the rarest two
// are 17 deep. Taking one of the four at 16 away and moving the leaf at 15 down beside a new one leaves four at 16.
TEST(HuffmanCode, CodesLongerThanSixteenBitsAreEvenedOut) {
  std::vector<UINT16> Frequencies = {1, 1};
  while (Frequencies.size() < 18)
    Frequencies.push_back(Frequencies.end()[-1] + Frequencies.end()[-2]);
  Frequencies.push_back(0);
  std::vector<UINT8> Lengths(Frequencies.size());
  std::vector<UINT16> Codes(Frequencies.size());
  const auto Builder = std::make_unique<Compression::HuffmanCode>();
  const auto Tree = Builder->BuildHuffmanCode(Frequencies, Lengths, Codes);

  EXPECT_EQ(Tree.Count, 6764);  // The sum of the first 18 Fibonacci numbers.
  EXPECT_EQ(Lengths, (std::vector<UINT8>{16, 16, 16, 16, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
  // Canonical: codes count up within a length, and a length begins where the one before it ended, shifted.
  const std::pair<size_t, UINT16> Expected[] = {{17, 0}, {16, 0b10}, {4, 0x3FFE}, {0, 0xFFFC}, {3, 0xFFFF}};
  for (const auto& [Symbol, Code] : Expected)
    EXPECT_EQ(Codes[Symbol], Code) << Symbol;
}

TEST_F(CompressedFormat, NothingIsWrittenBeyondTheRoomGiven) {
  const std::string Source = Prose(5000);
  const std::string Whole = Compress(Source);
  for (const size_t Room : {size_t{0}, size_t{3}, size_t{8}, Whole.size() - 1}) {
    std::string Destination(Whole.size() + 4, '#');
    UINTN Size = Room;
    EXPECT_EQ(CompressBuffer(SpanOf(Source), reinterpret_cast<UINT8*>(Destination.data()), Size), EFI_BUFFER_TOO_SMALL);
    EXPECT_EQ(Size, Whole.size());
    EXPECT_EQ(Destination.substr(Room), std::string(Destination.size() - Room, '#')) << Room;
  }
}

TEST_F(CompressedFormat, WhatIsCompressedExpandsToTheSame) {
  const std::string Cases[] = {
      std::string(1, '\xFF'),
      std::string(70'000, '\0'),
      Prose(20'000),
      Noise(40'000),
      ProgramLike(300'000),
      ProgramLike(100'000, 7) + Noise(9000) + Prose(9000),
      std::string(8193, 'x') + "yxxx" + std::string(16'400, 'x'),
  };
  for (const std::string& Input : Cases) {
    const std::string Compressed = Compress(Input);
    EXPECT_EQ(Expand(Compressed), (std::variant<std::string, EFI_STATUS>(Input))) << Input.size();
  }
  // Runs and text shrink a great deal; noise grows only by its block headers.
  EXPECT_LT(Compress(std::string(70'000, '\0')).size(), 400u);
  EXPECT_LT(Compress(Noise(40'000)).size(), 40'000 * 101 / 100);
}

// Work areas that the pool refuses: the token buffer shrinks before the encoder gives up, and nothing leaks.
TEST_F(CompressedFormat, ShortOfMemory) {
  const std::string Source = ProgramLike(60'000, 3);
  UINTN Size = 0;
  CompressBuffer(SpanOf(Source), nullptr, Size);
  const struct {
    UINT64 First, Count;
    EFI_STATUS Status;
  } Cases[] = {
      {1, 1, EFI_OUT_OF_RESOURCES},
      {2, 1, EFI_OUT_OF_RESOURCES},
      {3, 5, EFI_SUCCESS},
      {3, 14, EFI_OUT_OF_RESOURCES},
  };
  for (const auto& [First, Count, Status] : Cases) {
    std::string Compressed(2 * Size, '\0');
    UINTN Room = Compressed.size();
    FailAllocation(First, Count);
    EXPECT_EQ(CompressBuffer(SpanOf(Source), reinterpret_cast<UINT8*>(Compressed.data()), Room), Status) << First;
    FailAllocation(0);
    Compressed.resize(Room);
    if (Status == EFI_SUCCESS)
      EXPECT_EQ(std::get<std::string>(Expand(Compressed)), Source);
  }
}

TEST_F(CompressedFormat, DamagedDataIsRefused) {
  const std::string Good = Compress(Prose(3000));
  std::string Longer = Good;
  Longer.replace(0, 4, Uint32(static_cast<UINT32>(Good.size() - 7)));
  const struct {
    const char* Damage;
    std::string Compressed;
  } Cases[] = {
      {"shorter than the header", Good.substr(0, 7)},
      {"shorter than the stream", Good.substr(0, Good.size() - 2)},
      {"a stream that claims a byte more", Longer},
      {"much claimed from nothing", Uint32(0) + Uint32(64 << 20)},
      {"a match before the start", Framed(Bits("0000000000000001 00000 00000 000000000 100000000 0000 0000"), 3)},
      {"more pre-tree lengths than symbols", Framed(Bits("0000000000000001 10100"), 1)},
      {"a literal beyond the alphabet", Framed(Bits("0000000000000001 00000 00000 000000000 111111110"), 1)},
      {"a pre-tree symbol beyond its alphabet", Framed(Bits("0000000000000001 00000 10011"), 1)},
      {"three codes of one bit", Framed(Bits("0000000000000001 00011 001 001 001 00"), 1)},
      {"a code length beyond 16", Framed(Bits("0000000000000001 00010 111 1111111111 0"), 1)},
      {"more position lengths than slots", Framed(Bits("0000000000000001 00000 00000 000000000 001000001 1111"), 1)},
      {"a position slot beyond the window",
       Framed(Bits("0000000000000001 00000 00000 000000000 001000001 0000 1110"), 1)},
  };
  for (const auto& [Damage, Compressed] : Cases)
    EXPECT_EQ(Expand(Compressed), (std::variant<std::string, EFI_STATUS>(EFI_INVALID_PARAMETER))) << Damage;

  auto& Decompress = *Find<EFI_DECOMPRESS_PROTOCOL>();
  UINT32 Size = 0, ScratchSize = 0;
  ASSERT_EQ(Decompress.GetInfo(&Decompress, Good.data(), Good.size(), &Size, &ScratchSize), EFI_SUCCESS);
  EXPECT_EQ(Size, 3000u);
  std::vector<UINT8> Destination(Size), Scratch(ScratchSize);
  const auto Call = [&](UINT32 DestinationSize, UINT32 ScratchRoom) {
    return Decompress.Decompress(&Decompress, Good.data(), Good.size(), Destination.data(), DestinationSize,
                                 Scratch.data(), ScratchRoom);
  };
  EXPECT_EQ(Call(Size - 1, ScratchSize), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Call(Size, ScratchSize - 1), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Decompress.GetInfo(&Decompress, nullptr, 8, &Size, &ScratchSize), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Call(Size, ScratchSize), EFI_SUCCESS);
}

}  // namespace
