// Handles as the user knows them: by a short number that stays theirs, and by how they are related.
#pragma once

#include "lib/base/Protocol.h"
#include "lib/base/Text.h"

using HandleList = Vector<EFI_HANDLE>;

// Numbers count from 1 in the order of the handle database, and later handles get theirs when first asked about. A
// handle that has gone gives nullptr and 0, and its number is not used again.
EFI_HANDLE LookupHandleByIndex(UINTN Index);
UINTN LookupIndexOfHandle(EFI_HANDLE Handle);
void ForgetHandleIndexes();

// The handle whose number a word gives in hexadecimal, or nullptr; also for no word.
EFI_HANDLE LookupHandleByText(const CHAR16* Word);

// These lists are empty on failure too. No Protocol stands for every handle.
HandleList ListHandlesWithProtocol(const EFI_GUID* Protocol = nullptr);
HandleList ListHandlesWithAnyProtocol(std::initializer_list<EFI_GUID> Protocols);

using RelationBits = UINTN;
inline constexpr RelationBits REL_IMAGE = 0x002;
inline constexpr RelationBits REL_DRIVER_BINDING = 0x004;
inline constexpr RelationBits REL_DEVICE_DRIVER = 0x008;
inline constexpr RelationBits REL_BUS_DRIVER = 0x010;
inline constexpr RelationBits REL_DRIVER_CONFIG = 0x020;
inline constexpr RelationBits REL_DRIVER_DIAG = 0x040;
inline constexpr RelationBits REL_COMPONENT_NAME = 0x080;
inline constexpr RelationBits REL_DEVICE = 0x100;
inline constexpr RelationBits REL_PARENT = 0x200;
inline constexpr RelationBits REL_CONTROLLER = 0x400;
inline constexpr RelationBits REL_CHILD = 0x800;

// The handles that are all of Mask to a driver, to a controller, or to that driver on that controller; in the order
// of the handle database. Unknown bits, and REL_CHILD without a driver, are EFI_INVALID_PARAMETER.
Result<HandleList> ListRelatedHandles(EFI_HANDLE Driver, EFI_HANDLE Controller, RelationBits Mask);

// The usual questions; these are empty on failure too.
HandleList ListManagingDrivers(EFI_HANDLE Controller);
HandleList ListParentControllers(EFI_HANDLE Controller);
HandleList ListChildControllers(EFI_HANDLE Controller);
HandleList ListManagedControllers(EFI_HANDLE Driver);
HandleList ListManagedChildren(EFI_HANDLE Driver, EFI_HANDLE Controller);

// The kinds that a handle is by its own protocols alone, such as REL_DRIVER_DIAG.
RelationBits KindsOfHandle(EFI_HANDLE Handle);
