// The form builder against bytes worked out by hand from the opcode layouts.
#include "lib/hii/Form.h"

#include <gtest/gtest.h>

#include "tests/support/Hex.h"

namespace {

using namespace Ifr;

// Compares the bytes that the form builder makes with hexadecimal written out by hand, first for
// single statements and then for a whole form set. One shared question feeds most of the
// statements, and its bytes are spliced into each expected string. Its fields have distinct
// values, so that two swapped fields or a wrong byte order would show.
constexpr Question kAsked{.Id = 0x0102, .Prompt = 3, .Help = 4, .Store = 5, .Offset = 0x0607, .Flags = 0x10};
// Prompt and help come first, then id, store, offset and flags. Numbers are stored low byte first,
// so 0x0607 reads 0706.
const std::string kAskedHex = " 0300 0400 0201 0500 0706 10 ";
// The GUID that follows the header of the label, banner and subclass opcodes. The byte after it
// tells them apart: 00, 01 or 04.
const std::string kExtensionHex = " 35170B0F A087 9341 B266538C38AF48CE ";

TEST(Form, EachStatementHasItsStandardLayout) {
  // The second byte of an opcode holds its length in the low seven bits and an open scope in the
  // top bit. A subtitle of 7 bytes is 07 alone and 87 with content, and 2902 then closes the
  // scope. Nested opcodes do not count in the length: the 32-bit numeric is 2 + 11 + 1 + 12 = 26
  // bytes, so 1A becomes 9A.
  const struct {
    std::vector<UINT8> Built;
    std::string Expected;
  } Cases[] = {
      {ToVector(Subtitle(9)), "0207 0900 0000 00"},
      {ToVector(Subtitle(9, Text(1, 2, 3))), "0287 0900 0000 00  0308 0100 0200 0300  2902"},
      {ToVector(Label(0x1234)), "5F15" + kExtensionHex + "00 3412"},
      {ToVector(Banner(7, 3, BannerAlignment::Right)), "5F18" + kExtensionHex + "01 0700 0300 02"},
      {ToVector(SubClass(kFrontPageSubClass)), "5F15" + kExtensionHex + "04 0200"},
      {ToVector(Goto(kAsked, 0x1000)), "0F0F" + kAskedHex + "0010"},
      {ToVector(Action(kAsked)), "0C0F 0300 0400 0201 0500 0706 14 0000"},
      {ToVector(Checkbox(kAsked, 1)), "060E" + kAskedHex + "01"},
      {ToVector(Checkbox(kAsked, 0, Default(true, 1))), "068E" + kAskedHex + "00  5B06 0100 04 01  2902"},
      {ToVector(Numeric<UINT16>(kAsked, {.Minimum = 1, .Maximum = 4094, .Step = 2})),
       "0714" + kAskedHex + "11 0100 FE0F 0200"},
      {ToVector(Numeric<UINT32>(kAsked, {.Maximum = 9, .Display = EFI_IFR_DISPLAY_UINT_HEX}, Default(UINT32{5}))),
       "079A" + kAskedHex + "22 00000000 09000000 00000000  5B09 0000 02 05000000  2902"},
      {ToVector(OneOf<UINT8>(kAsked, Option(8, UINT8{0}), Option(9, UINT8{1}, EFI_IFR_OPTION_DEFAULT))),
       "0591" + kAskedHex + "10 00 00 00  0907 0800 00 00 00  0907 0900 10 00 01  2902"},
      {ToVector(OrderedList(kAsked, 6, 1, Option(8, UINT64{2}))),
       "238F" + kAskedHex + "06 01  090E 0800 00 03 0200000000000000  2902"},
      {ToVector(String(kAsked, 4, 223, Default(StringValue{9}))),
       "1C90" + kAskedHex + "04 DF 00  5B07 0000 07 0900  2902"},
      {ToVector(Password(kAsked, 6, 300)), "0811" + kAskedHex + "0600 2C01"},
      {ToVector(Date(kAsked, 0x10, Default(EFI_HII_DATE{2000, 1, 2}))),
       "1A8E" + kAskedHex + "10  5B09 0000 06 D007 01 02  2902"},
      {ToVector(Time(kAsked, 0, Default(EFI_HII_TIME{1, 2, 3}))),
       "1B8E" + kAskedHex + "00  5B08 0000 05 01 02 03  2902"},
      {ToVector(SuppressIf(kAlways, Subtitle(1))), "0A82 4602  0207 0100 0000 00  2902"},
      {ToVector(GrayOutIf(Equals(1, 0) || (!Equals(2, 1) && Equals(3, 7)))),
       "1982  1206 0100 0000  1206 0200 0100 1702  1206 0300 0700 1502  1602  2902"},
      {ToVector(InconsistentIf(kAlways, 5)), "1184 0500 4602 2902"},
      {ToVector(NoSubmitIf(kAlways, 5)), "1084 0500 4602 2902"},
      {ToVector(WarningIf(kAlways, 5, 9)), "6385 0500 09 4602 2902"},
  };
  // Conditions are stored with operands before their operator. In the GrayOutIf case, 1702 negates
  // the second comparison, 1502 joins it with the third, and 1602 joins that with the first.
  for (const auto& [Built, Expected] : Cases)
    EXPECT_EQ(Built, FromHex(Expected)) << Expected;
}

TEST(Form, AFormSetBecomesAPackageArrayAtCompileTime) {
  constexpr EFI_GUID kGuid = "00112233-4455-6677-8899-AABBCCDDEEFF"_guid;
  // Being constexpr, this line would not compile if the builder needed anything at run time.
  constexpr auto kForms =
      FormPackage(FormSet({kGuid, 2, 3}, Classes(EFI_HII_PLATFORM_SETUP_FORMSET_GUID), DefaultStore(1),
                          VarStore<UINT8[608]>(1, kGuid, "Nv"), Form(0x1000, 2, Subtitle(4))));
  // The array's length of 5F, or 95 bytes, includes its own four. The package in it has 5B, or 91,
  // in three bytes and then the type 02. The store's size of 608 is 0x0260, written 6002.
  EXPECT_EQ(ToVector(kForms), FromHex("5F000000 5B000002"
                                      "0EA7 33221100 5544 7766 8899AABBCCDDEEFF 0200 0300 01"
                                      "     71990393 4585 044B B45E32EB8326040E"
                                      "5C06 0000 0100"
                                      "2419 33221100 5544 7766 8899AABBCCDDEEFF 0100 6002 4E7600"
                                      "0186 0010 0200  0207 0400 0000 00  2902"
                                      "2902"));
  // Each class GUID adds 16 bytes and is counted in the last field: the form set above has one and
  // is 39 bytes long, this one has none and is 23.
  EXPECT_EQ(ToVector(FormSet({kGuid, 2, 3}, Classes())),
            FromHex("0E97 33221100 5544 7766 8899AABBCCDDEEFF 0200 0300 00 2902"));
}

}  // namespace
