// A text screen: its cells, its cursor, and how text wraps and scrolls. Whatever shows it follows through the hooks.
#pragma once

#include <optional>
#include <vector>

#include "uefi/Types.h"

// In text these switch between glyphs of one cell and of two. kWideMarker also fills a wide glyph's second cell.
inline constexpr CHAR16 kNarrowMarker = 0xFFF0;
inline constexpr CHAR16 kWideMarker = 0xFFF1;

// Light gray on black.
inline constexpr UINT8 kDefaultColours = 0x07;

struct ScreenSize {
  UINTN Columns;
  UINTN Rows;

  bool operator==(const ScreenSize&) const = default;
};

struct ScreenPosition {
  UINTN Column;
  UINTN Row;

  bool operator==(const ScreenPosition&) const = default;
};

struct ScreenCell {
  CHAR16 Character;
  UINT8 Attribute;

  bool operator==(const ScreenCell&) const = default;
};

class Screen {
 public:
  virtual ~Screen() = default;

  // The size of what shows the screen, if it has one.
  virtual std::optional<ScreenSize> OwnSize() const { return std::nullopt; }

  // Brings what shows the screen up to date.
  virtual void Flush() {}

  ScreenSize Size() const { return mSize; }
  ScreenPosition Cursor() const { return mCursor; }
  bool CursorVisible() const { return mCursorVisible; }
  ScreenCell At(UINTN Column, UINTN Row) const { return mCells[Row * mSize.Columns + Column]; }

  // Grows whenever a cell changes.
  UINT64 Changes() const { return mChanges; }

  void Clear(ScreenSize Size, UINT8 Attribute);
  bool MoveCursor(ScreenPosition Position);
  void ShowCursor(bool Visible) { mCursorVisible = Visible; }

  // Writes a glyph, or obeys a backspace, a carriage return or a line feed.
  void Write(CHAR16 Character, UINT8 Attribute, bool Wide);

 protected:
  struct RowChange {
    bool Wrapped;   // The text ran past the last column; otherwise there was a line feed.
    bool Scrolled;  // The cursor was on the last row.
  };

  virtual void OnClear() {}
  virtual void OnCell(ScreenPosition /*Position*/) {}
  virtual void OnNextRow(RowChange /*Change*/) {}
  virtual void OnRefusedMove(ScreenPosition /*Position*/) {}

 private:
  void Put(ScreenPosition Position, ScreenCell Cell);
  void Wrap(UINT8 Attribute);
  void NextRow(UINT8 Attribute, bool Wrapped);

  ScreenSize mSize{};
  std::vector<ScreenCell> mCells;
  ScreenPosition mCursor{};
  bool mCursorVisible = true;
  UINT64 mChanges = 0;
};
