// Frames, arrows and triangles in the 8 by 19 cell of a narrow glyph (UEFI 33.3.2), each given by its geometry.
#include "frontdesk/common/Font.h"

#include "lib/hii/Form.h"
#include "uefi/protocol/SimpleTextOutput.h"

namespace {

constexpr int kWidth = 8, kHeight = 19;
constexpr int kReach = 3;  // Of a triangle or an arrow, from the middle of the cell.

struct NarrowGlyph {
  CHAR16 UnicodeWeight;
  UINT8 Attributes;
  UINT8 Rows[kHeight];
};
static_assert(sizeof(NarrowGlyph) == 22);

struct Direction {
  int X, Y;
};
constexpr Direction kUp{0, -1}, kDown{0, 1}, kLeft{-1, 0}, kRight{1, 0};

// Whether a pixel is lit, by how far it lies from the middle along a direction and to either side of it.
using Shape = bool (*)(int Along, int Aside);
constexpr Shape kArm = [](int Along, int Aside) { return Along >= 0 && Aside == 0; };
constexpr Shape kTriangle = [](int Along, int Aside) { return Along >= -kReach && 2 * Aside <= kReach - Along; };
constexpr Shape kArrow = [](int Along, int Aside) {
  return Along >= -kReach && Aside <= (Along > 0 ? kReach - Along : 0);
};

constexpr NarrowGlyph Draw(CHAR16 Character, Shape IsLit, std::initializer_list<Direction> Directions) {
  NarrowGlyph Glyph{Character};
  for (const Direction Towards : Directions) {
    for (int Row = 0; Row < kHeight; ++Row) {
      for (int Column = 0; Column < kWidth; ++Column) {
        const int X = Column - kWidth / 2, Y = Row - kHeight / 2;
        const int Aside = X * Towards.Y + Y * Towards.X;
        if (IsLit(X * Towards.X + Y * Towards.Y, Aside < 0 ? -Aside : Aside))
          Glyph.Rows[Row] |= 1 << (kWidth - 1 - Column);
      }
    }
  }
  return Glyph;
}

constexpr std::array kGlyphs = {
    Draw(ARROW_LEFT, kArrow, {kLeft}),
    Draw(ARROW_UP, kArrow, {kUp}),
    Draw(ARROW_RIGHT, kArrow, {kRight}),
    Draw(ARROW_DOWN, kArrow, {kDown}),
    Draw(BOXDRAW_HORIZONTAL, kArm, {kLeft, kRight}),
    Draw(BOXDRAW_VERTICAL, kArm, {kUp, kDown}),
    Draw(BOXDRAW_DOWN_RIGHT, kArm, {kDown, kRight}),
    Draw(BOXDRAW_DOWN_LEFT, kArm, {kDown, kLeft}),
    Draw(BOXDRAW_UP_RIGHT, kArm, {kUp, kRight}),
    Draw(BOXDRAW_UP_LEFT, kArm, {kUp, kLeft}),
    Draw(BOXDRAW_VERTICAL_RIGHT, kArm, {kUp, kDown, kRight}),
    Draw(BOXDRAW_VERTICAL_LEFT, kArm, {kUp, kDown, kLeft}),
    Draw(GEOMETRICSHAPE_UP_TRIANGLE, kTriangle, {kUp}),
    Draw(GEOMETRICSHAPE_RIGHT_TRIANGLE, kTriangle, {kRight}),
    Draw(GEOMETRICSHAPE_DOWN_TRIANGLE, kTriangle, {kDown}),
    Draw(GEOMETRICSHAPE_LEFT_TRIANGLE, kTriangle, {kLeft}),
};

constexpr UINT16 kNarrowCount = kGlyphs.size(), kWideCount = 0;
constexpr auto kFont = Ifr::Join(kNarrowCount, kWideCount, kGlyphs);
constexpr UINT32 kLength = sizeof(EFI_HII_PACKAGE_HEADER) + sizeof kFont;
constexpr auto kPackage = Ifr::Join(UINT32{sizeof(UINT32) + kLength},
                                    EFI_HII_PACKAGE_HEADER::Of(EFI_HII_PACKAGE_SIMPLE_FONTS, kLength), kFont);

}  // namespace

ConstByteSpan FontPackage() { return kPackage; }
