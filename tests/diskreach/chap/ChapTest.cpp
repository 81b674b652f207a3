// MD5 against the vectors of RFC 1321, and CHAP's answers and hex values.
#include "diskreach/chap/Chap.h"
#include "tests/support/MachineTest.h"

namespace {

std::string HexOf(std::span<const UINT8> Bytes) {
  std::string Text;
  for (const UINT8 Byte : Bytes) {
    Text += "0123456789abcdef"[Byte >> 4];
    Text += "0123456789abcdef"[Byte & 15];
  }
  return Text;
}

ConstByteSpan BytesOfText(std::string_view Text) { return {reinterpret_cast<const UINT8*>(Text.data()), Text.size()}; }

TEST(Md5, GivesTheDigestsOfRfc1321) {
  const struct {
    std::string_view Message;
    const char* Digest;
  } Cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [Message, Digest] : Cases) {
    EXPECT_EQ(HexOf(*Md5::Of(BytesOfText(Message))), Digest) << Message;
    // The same, a byte at a time, so that every block boundary falls inside an update.
    Md5 Context;
    for (const UINT8 Byte : BytesOfText(Message))
      Context.Update({&Byte, 1});
    EXPECT_EQ(HexOf(*Context.Finish()), Digest) << Message << ", a byte at a time";
  }
}

TEST(Md5, CoversManyBlocks) {
  std::vector<UINT8> Message;
  for (int Round = 0; Round < 5; ++Round)
    for (int Byte = 0; Byte < 256; ++Byte)
      Message.push_back(Byte);
  // As Python's hashlib gives it.
  EXPECT_EQ(HexOf(*Md5::Of(Message)), "82829f1f3f2bb0f18b25f278e5bba8bd");
}

TEST(Chap, AnswersWithTheDigestOfIdentifierSecretAndChallenge) {
  UINT8 Challenge[16];
  for (UINT8 Index = 0; Index < 16; ++Index)
    Challenge[Index] = 0x10 + Index;
  // MD5 of the 29 bytes 01, "abcdefghijkl" and 10 to 1F, as Python's hashlib gives it.
  EXPECT_EQ(HexOf(*ComputeChapDigest(1, BytesOfText("abcdefghijkl"), Challenge)), "e3333f0f4025babb7ef9e4d1d62a292d");
  EXPECT_EQ(HexOf(*ComputeChapDigest(0x101, BytesOfText("abcdefghijkl"), Challenge)),
            "e3333f0f4025babb7ef9e4d1d62a292d")
      << "the identifier is one byte";
  EXPECT_TRUE(ComputeChapDigest(1, BytesOfText("abcdefghijk"), Challenge));
  EXPECT_EQ(StatusOf(ComputeChapDigest(1, BytesOfText("abcdefghij"), Challenge)), EFI_PROTOCOL_ERROR);
}

TEST(Chap, WritesValuesAsHex) {
  Md5Digest Zero{};
  CHAR8 Text[kChapValueTextSize];
  UINTN Size = sizeof(Text);
  ASSERT_SUCCESS(EncodeHexValue(Zero, Text, Size));
  EXPECT_EQ(std::string(Text), "0x" + std::string(32, '0'));
  Md5Digest Mixed{0xAB, 0xCD, 0xEF, 0x01};
  ASSERT_SUCCESS(EncodeHexValue(Mixed, Text, Size));
  EXPECT_EQ(std::string(Text), "0xABCDEF01" + std::string(24, '0'));
  Size = sizeof(Text) - 1;
  EXPECT_EQ(EncodeHexValue(Zero, Text, Size), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(Size, 35);
}

TEST(Chap, ReadsHexValuesWithinTheirBuffer) {
  const struct {
    std::string_view Text;
    std::vector<UINT8> Bytes;
  } Cases[] = {
      {"0XaB1", {0xAB, 0x01}},
      {"0x0102ff", {0x01, 0x02, 0xFF}},
      {"abcd", {0xAB, 0xCD}},
      {"0x5", {0x05}},
  };
  for (const auto& [Text, Bytes] : Cases) {
    std::vector<UINT8> Room(4, 0xEE);
    const auto Length = DecodeHexValue(Text, Room);
    ASSERT_TRUE(Length) << Text;
    EXPECT_EQ(std::vector<UINT8>(Room.begin(), Room.begin() + *Length), Bytes) << Text;
  }
  // Five bytes do not fit in four; a value of no digits, or of more than digits, is not one; base64 is not read
  // (and "0b12" is base64, not the hex 0B 12). None of them writes a byte.
  const struct {
    std::string_view Text;
    EFI_STATUS Status;
  } Refused[] = {
      {"0x0102030405", EFI_BUFFER_TOO_SMALL},
      {"0x010203040", EFI_BUFFER_TOO_SMALL},
      {"0x", EFI_INVALID_PARAMETER},
      {"", EFI_INVALID_PARAMETER},
      {"12zz34", EFI_INVALID_PARAMETER},
      {"0x01 ", EFI_INVALID_PARAMETER},
      {"0x01,02", EFI_INVALID_PARAMETER},
      {"0x0x01", EFI_INVALID_PARAMETER},
      {"0b12", EFI_UNSUPPORTED},
      {"0BAQI=", EFI_UNSUPPORTED},
  };
  for (const auto& [Text, Status] : Refused) {
    std::vector<UINT8> Room(4, 0xEE);
    EXPECT_EQ(StatusOf(DecodeHexValue(Text, Room)), Status) << Text;
    EXPECT_EQ(Room, std::vector<UINT8>(4, 0xEE)) << Text;
  }
}

class ChapOnMachine : public MachineTest {};

TEST_F(ChapOnMachine, ChallengesComeFromTheRandomNumberProtocol) {
  UINT8 First[16], Second[16];
  FillChapChallenge(First);
  FillChapChallenge(Second);
  EXPECT_NE(HexOf(First), HexOf(Second));
}

}  // namespace
