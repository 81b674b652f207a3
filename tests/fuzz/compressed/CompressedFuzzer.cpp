// Takes the input as compressed data, which the decoder must refuse or expand within its buffers, and as plain
// data, which the encoder must turn into something that expands to the same bytes.
#include <vector>

#include "platform/services/decompress/Decoder.h"
#include "shell/commands/debug1/compress/Compress.h"
#include "tests/support/FuzzCheck.h"
#include "tests/support/TestMachine.h"

namespace {

// Larger claims are cut, so that one case costs little; the stream is read just the same.
constexpr UINT32 kLargestExpansion = 1 << 20;

// Buffers of exactly the sizes asked for, so that the sanitizer sees a step outside them.
Result<std::vector<UINT8>> Expand(ConstByteSpan Compressed, UINT32 Limit) {
  const CompressedHeader Header = TRY(ReadCompressedHeader(Compressed));
  if (Header.OriginalSize > Limit)
    return Failure(EFI_BAD_BUFFER_SIZE);
  std::vector<UINT8> Destination(Header.OriginalSize), Scratch(kDecompressScratchSize);
  TRY(ExpandCompressed(Compressed, Destination, Scratch));
  return Destination;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const UINT8* Data, size_t Size) {
  static const TestMachine Firmware;
  const ConstByteSpan Input(Data, Size);
  (void)Expand(Input, kLargestExpansion);

  UINTN Room = 0;
  Require(CompressBuffer(Input, nullptr, Room) == EFI_BUFFER_TOO_SMALL, "the encoder did not ask for room");
  std::vector<UINT8> Compressed(Room);
  Require(CompressBuffer(Input, Compressed.data(), Room) == EFI_SUCCESS && Room == Compressed.size(),
          "the encoder did not fill the room that it asked for");
  const auto Expanded = Expand(Compressed, MAX_UINT32);
  Require(Expanded && std::ranges::equal(*Expanded, Input), "the encoded data does not expand to the input");
  return 0;
}
