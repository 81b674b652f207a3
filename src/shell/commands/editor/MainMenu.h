// Which command a function key or a Ctrl key runs in the editor at work.
#pragma once

#include <array>
#include <span>

#include "uefi/protocol/SimpleTextInput.h"

// A menu command; EFI_OUT_OF_RESOURCES ends the editor.
using EditorCommand = EFI_STATUS (*)();

// F1 runs the first row, F2 the second, and so on. A row with a zero name or no handler ends the table.
struct KeyMenuRow {
  EFI_STRING_ID Name;
  EditorCommand Handler;
};

// By the key's character: Ctrl-A is 1 and Ctrl-Z 26. Tab (9), Enter (13) and Backspace (8) are among them, so an
// editor that gives those codes a command takes the key from typing.
inline constexpr UINTN kControlKeyCount = 27;
using ControlKeyTable = std::array<EditorCommand, kControlKeyCount>;

// The tables must last while the editor runs.
void SetMenuItems(std::span<const KeyMenuRow> Rows);
void SetControlItems(const ControlKeyTable& Table);
void FreeMenuItems();

// A key beyond the last row gives the status text "Unknown Command" and succeeds.
EFI_STATUS RunFunctionKeyItem(const EFI_INPUT_KEY& Key);

// EFI_NOT_FOUND when the key is no Ctrl command. One that ran succeeds, whatever it answered: its failures are on
// the status bar.
EFI_STATUS RunControlKeyItem(const EFI_INPUT_KEY& Key);
