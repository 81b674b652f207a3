// A mouse or a touch pad, as relative movement and two buttons (UEFI 12.5).
#pragma once

#include "uefi/Status.h"

struct EFI_SIMPLE_POINTER_STATE {
  INT32 RelativeMovementX;  // In counts of the device's resolution.
  INT32 RelativeMovementY;
  INT32 RelativeMovementZ;
  BOOLEAN LeftButton;
  BOOLEAN RightButton;
};
static_assert(sizeof(EFI_SIMPLE_POINTER_STATE) == 16);

struct EFI_SIMPLE_POINTER_MODE {
  UINT64 ResolutionX;  // Counts per millimetre; 0 where the device does not move that way.
  UINT64 ResolutionY;
  UINT64 ResolutionZ;
  BOOLEAN LeftButton;  // Whether the device has the button.
  BOOLEAN RightButton;
};
static_assert(sizeof(EFI_SIMPLE_POINTER_MODE) == 32);

struct EFI_SIMPLE_POINTER_PROTOCOL {
  static constexpr EFI_GUID Guid = "31878C87-0B75-11D5-9A4F-0090273FC14D"_guid;

  EFI_STATUS (*Reset)(EFI_SIMPLE_POINTER_PROTOCOL* This, BOOLEAN ExtendedVerification);
  // EFI_NOT_READY when nothing has changed since the last call.
  EFI_STATUS (*GetState)(EFI_SIMPLE_POINTER_PROTOCOL* This, EFI_SIMPLE_POINTER_STATE* State);
  EFI_EVENT WaitForInput;
  EFI_SIMPLE_POINTER_MODE* Mode;
};
static_assert(sizeof(EFI_SIMPLE_POINTER_PROTOCOL) == 32);
