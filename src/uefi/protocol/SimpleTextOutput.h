// Text on a console (UEFI 12.4).
#pragma once

#include "uefi/Status.h"

inline constexpr UINT8 EFI_BLACK = 0x00;
inline constexpr UINT8 EFI_BLUE = 0x01;
inline constexpr UINT8 EFI_GREEN = 0x02;
inline constexpr UINT8 EFI_CYAN = 0x03;
inline constexpr UINT8 EFI_RED = 0x04;
inline constexpr UINT8 EFI_MAGENTA = 0x05;
inline constexpr UINT8 EFI_BROWN = 0x06;
inline constexpr UINT8 EFI_LIGHTGRAY = 0x07;
inline constexpr UINT8 EFI_DARKGRAY = 0x08;
inline constexpr UINT8 EFI_LIGHTBLUE = 0x09;
inline constexpr UINT8 EFI_LIGHTGREEN = 0x0A;
inline constexpr UINT8 EFI_LIGHTCYAN = 0x0B;
inline constexpr UINT8 EFI_LIGHTRED = 0x0C;
inline constexpr UINT8 EFI_LIGHTMAGENTA = 0x0D;
inline constexpr UINT8 EFI_YELLOW = 0x0E;
inline constexpr UINT8 EFI_WHITE = 0x0F;
inline constexpr UINT8 EFI_BRIGHT = 0x08;

inline constexpr UINT8 EFI_BACKGROUND_BLACK = 0x00;
inline constexpr UINT8 EFI_BACKGROUND_BLUE = 0x10;
inline constexpr UINT8 EFI_BACKGROUND_GREEN = 0x20;
inline constexpr UINT8 EFI_BACKGROUND_CYAN = 0x30;
inline constexpr UINT8 EFI_BACKGROUND_RED = 0x40;
inline constexpr UINT8 EFI_BACKGROUND_MAGENTA = 0x50;
inline constexpr UINT8 EFI_BACKGROUND_BROWN = 0x60;
inline constexpr UINT8 EFI_BACKGROUND_LIGHTGRAY = 0x70;
inline constexpr UINT8 EFI_WIDE_ATTRIBUTE = 0x80;

constexpr UINTN EFI_TEXT_ATTR(UINTN Foreground, UINTN Background) { return Foreground | Background << 4; }

inline constexpr CHAR16 BOXDRAW_HORIZONTAL = 0x2500;
inline constexpr CHAR16 BOXDRAW_VERTICAL = 0x2502;
inline constexpr CHAR16 BOXDRAW_DOWN_RIGHT = 0x250C;
inline constexpr CHAR16 BOXDRAW_DOWN_LEFT = 0x2510;
inline constexpr CHAR16 BOXDRAW_UP_RIGHT = 0x2514;
inline constexpr CHAR16 BOXDRAW_UP_LEFT = 0x2518;
inline constexpr CHAR16 BOXDRAW_VERTICAL_RIGHT = 0x251C;
inline constexpr CHAR16 BOXDRAW_VERTICAL_LEFT = 0x2524;
inline constexpr CHAR16 BLOCKELEMENT_FULL_BLOCK = 0x2588;
inline constexpr CHAR16 BLOCKELEMENT_LIGHT_SHADE = 0x2591;
inline constexpr CHAR16 GEOMETRICSHAPE_UP_TRIANGLE = 0x25B2;
inline constexpr CHAR16 GEOMETRICSHAPE_RIGHT_TRIANGLE = 0x25BA;
inline constexpr CHAR16 GEOMETRICSHAPE_DOWN_TRIANGLE = 0x25BC;
inline constexpr CHAR16 GEOMETRICSHAPE_LEFT_TRIANGLE = 0x25C4;
inline constexpr CHAR16 ARROW_LEFT = 0x2190;
inline constexpr CHAR16 ARROW_UP = 0x2191;
inline constexpr CHAR16 ARROW_RIGHT = 0x2192;
inline constexpr CHAR16 ARROW_DOWN = 0x2193;

struct SIMPLE_TEXT_OUTPUT_MODE {
  INT32 MaxMode;
  INT32 Mode;
  INT32 Attribute;
  INT32 CursorColumn;
  INT32 CursorRow;
  BOOLEAN CursorVisible;
};
static_assert(sizeof(SIMPLE_TEXT_OUTPUT_MODE) == 24);

struct EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL {
  static constexpr EFI_GUID Guid = "387477C2-69C7-11D2-8E39-00A0C969723B"_guid;

  EFI_STATUS (*Reset)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* This, BOOLEAN ExtendedVerification);
  EFI_STATUS (*OutputString)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* This, const CHAR16* String);
  EFI_STATUS (*TestString)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* This, const CHAR16* String);
  EFI_STATUS (*QueryMode)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* This, UINTN ModeNumber, UINTN* Columns, UINTN* Rows);
  EFI_STATUS (*SetMode)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* This, UINTN ModeNumber);
  EFI_STATUS (*SetAttribute)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* This, UINTN Attribute);
  EFI_STATUS (*ClearScreen)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* This);
  EFI_STATUS (*SetCursorPosition)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* This, UINTN Column, UINTN Row);
  EFI_STATUS (*EnableCursor)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* This, BOOLEAN Visible);
  SIMPLE_TEXT_OUTPUT_MODE* Mode;
};
static_assert(sizeof(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL) == 80);
