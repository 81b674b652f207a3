// Key strokes with their modifiers, and notification of chosen keys (UEFI 12.2).
#pragma once

#include "uefi/protocol/SimpleTextInput.h"

inline constexpr UINT32 EFI_SHIFT_STATE_VALID = 0x8000'0000;
inline constexpr UINT32 EFI_RIGHT_SHIFT_PRESSED = 0x001;
inline constexpr UINT32 EFI_LEFT_SHIFT_PRESSED = 0x002;
inline constexpr UINT32 EFI_RIGHT_CONTROL_PRESSED = 0x004;
inline constexpr UINT32 EFI_LEFT_CONTROL_PRESSED = 0x008;
inline constexpr UINT32 EFI_RIGHT_ALT_PRESSED = 0x010;
inline constexpr UINT32 EFI_LEFT_ALT_PRESSED = 0x020;
inline constexpr UINT32 EFI_RIGHT_LOGO_PRESSED = 0x040;
inline constexpr UINT32 EFI_LEFT_LOGO_PRESSED = 0x080;
inline constexpr UINT32 EFI_MENU_KEY_PRESSED = 0x100;
inline constexpr UINT32 EFI_SYS_REQ_PRESSED = 0x200;

using EFI_KEY_TOGGLE_STATE = UINT8;
inline constexpr EFI_KEY_TOGGLE_STATE EFI_TOGGLE_STATE_VALID = 0x80;
inline constexpr EFI_KEY_TOGGLE_STATE EFI_KEY_STATE_EXPOSED = 0x40;
inline constexpr EFI_KEY_TOGGLE_STATE EFI_SCROLL_LOCK_ACTIVE = 0x01;
inline constexpr EFI_KEY_TOGGLE_STATE EFI_NUM_LOCK_ACTIVE = 0x02;
inline constexpr EFI_KEY_TOGGLE_STATE EFI_CAPS_LOCK_ACTIVE = 0x04;

struct EFI_KEY_STATE {
  UINT32 KeyShiftState;
  EFI_KEY_TOGGLE_STATE KeyToggleState;
};

struct EFI_KEY_DATA {
  EFI_INPUT_KEY Key;
  EFI_KEY_STATE KeyState;
};
static_assert(sizeof(EFI_KEY_DATA) == 12);

using EFI_KEY_NOTIFY_FUNCTION = EFI_STATUS (*)(const EFI_KEY_DATA* KeyData);

struct EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL {
  static constexpr EFI_GUID Guid = "DD9E7534-7762-4698-8C14-F58517A625AA"_guid;

  EFI_STATUS (*Reset)(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* This, BOOLEAN ExtendedVerification);
  EFI_STATUS (*ReadKeyStrokeEx)(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* This, EFI_KEY_DATA* KeyData);
  EFI_EVENT WaitForKeyEx;
  EFI_STATUS (*SetState)(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* This, const EFI_KEY_TOGGLE_STATE* KeyToggleState);
  EFI_STATUS (*RegisterKeyNotify)(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* This, const EFI_KEY_DATA* KeyData,
                                  EFI_KEY_NOTIFY_FUNCTION KeyNotificationFunction, void** NotifyHandle);
  EFI_STATUS (*UnregisterKeyNotify)(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* This, void* NotificationHandle);
};
static_assert(sizeof(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL) == 48);
