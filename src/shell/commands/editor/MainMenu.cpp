// The keys of the editors' menus.
#include "shell/commands/editor/MainMenu.h"

#include "shell/commands/editor/StatusBar.h"

namespace {

// A key finds its command through two tables that belong to the editor at work: function keys
// count rows, and Ctrl keys index by character.
constinit std::span<const KeyMenuRow> mMenuRows;
constinit const ControlKeyTable* mControlItems = nullptr;

}  // namespace

void SetMenuItems(std::span<const KeyMenuRow> Rows) {
  // Cutting the table at its end row here lets RunFunctionKeyItem call a row's handler without
  // testing it.
  const auto End = std::ranges::find_if(Rows, [](const KeyMenuRow& Row) { return Row.Name == 0 || !Row.Handler; });
  mMenuRows = Rows.first(End - Rows.begin());
}

void SetControlItems(const ControlKeyTable& Table) { mControlItems = &Table; }

void FreeMenuItems() {
  mMenuRows = {};
  mControlItems = nullptr;
}

EFI_STATUS RunFunctionKeyItem(const EFI_INPUT_KEY& Key) {
  // F3 gives index 2. A scan code below SCAN_F1 wraps, so the code itself is tested too.
  const UINTN Index = static_cast<UINTN>(Key.ScanCode) - SCAN_F1;
  if (Key.ScanCode < SCAN_F1 || Index >= mMenuRows.size())
    return SetStatusText(u"Unknown Command");
  return mMenuRows[Index].Handler();
}

EFI_STATUS RunControlKeyItem(const EFI_INPUT_KEY& Key) {
  if (mControlItems == nullptr || Key.UnicodeChar >= kControlKeyCount || !(*mControlItems)[Key.UnicodeChar])
    return EFI_NOT_FOUND;
  (*mControlItems)[Key.UnicodeChar]();
  return EFI_SUCCESS;
}
