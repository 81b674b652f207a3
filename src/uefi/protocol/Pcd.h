// The platform configuration database: its two access protocols and their information protocols (PI volume 3).
#pragma once

#include "uefi/Status.h"

inline constexpr UINTN PCD_INVALID_TOKEN_NUMBER = 0;

// Guid is nullptr for a token that is addressed by its local number.
using PCD_PROTOCOL_CALLBACK = void (*)(const EFI_GUID* Guid, UINTN TokenNumber, const void* Data, UINTN Size);

// The slots that address a token by its token space and its number there. Both protocols have them, in this order.
struct PCD_SPACE_GETTERS {
  UINT8 (*Get8Ex)(const EFI_GUID* Guid, UINTN TokenNumber);
  UINT16 (*Get16Ex)(const EFI_GUID* Guid, UINTN TokenNumber);
  UINT32 (*Get32Ex)(const EFI_GUID* Guid, UINTN TokenNumber);
  UINT64 (*Get64Ex)(const EFI_GUID* Guid, UINTN TokenNumber);
  void* (*GetPtrEx)(const EFI_GUID* Guid, UINTN TokenNumber);
  BOOLEAN (*GetBoolEx)(const EFI_GUID* Guid, UINTN TokenNumber);
  UINTN (*GetSizeEx)(const EFI_GUID* Guid, UINTN TokenNumber);
};

struct PCD_SPACE_SETTERS {
  EFI_STATUS (*Set8Ex)(const EFI_GUID* Guid, UINTN TokenNumber, UINT8 Value);
  EFI_STATUS (*Set16Ex)(const EFI_GUID* Guid, UINTN TokenNumber, UINT16 Value);
  EFI_STATUS (*Set32Ex)(const EFI_GUID* Guid, UINTN TokenNumber, UINT32 Value);
  EFI_STATUS (*Set64Ex)(const EFI_GUID* Guid, UINTN TokenNumber, UINT64 Value);
  EFI_STATUS (*SetPtrEx)(const EFI_GUID* Guid, UINTN TokenNumber, UINTN* SizeOfBuffer, const void* Buffer);
  EFI_STATUS (*SetBoolEx)(const EFI_GUID* Guid, UINTN TokenNumber, BOOLEAN Value);
};

struct PcdProtocol {
  static constexpr EFI_GUID Guid = "11B34006-D85B-4D0A-A290-D5A571310EF7"_guid;

  void (*SetSku)(UINTN SkuId);
  UINT8 (*Get8)(UINTN TokenNumber);
  UINT16 (*Get16)(UINTN TokenNumber);
  UINT32 (*Get32)(UINTN TokenNumber);
  UINT64 (*Get64)(UINTN TokenNumber);
  void* (*GetPtr)(UINTN TokenNumber);
  BOOLEAN (*GetBool)(UINTN TokenNumber);
  UINTN (*GetSize)(UINTN TokenNumber);
  PCD_SPACE_GETTERS Getters;
  EFI_STATUS (*Set8)(UINTN TokenNumber, UINT8 Value);
  EFI_STATUS (*Set16)(UINTN TokenNumber, UINT16 Value);
  EFI_STATUS (*Set32)(UINTN TokenNumber, UINT32 Value);
  EFI_STATUS (*Set64)(UINTN TokenNumber, UINT64 Value);
  EFI_STATUS (*SetPtr)(UINTN TokenNumber, UINTN* SizeOfBuffer, const void* Buffer);
  EFI_STATUS (*SetBool)(UINTN TokenNumber, BOOLEAN Value);
  PCD_SPACE_SETTERS Setters;
  EFI_STATUS (*CallbackOnSet)(const EFI_GUID* Guid, UINTN TokenNumber, PCD_PROTOCOL_CALLBACK Routine);
  EFI_STATUS (*CancelCallback)(const EFI_GUID* Guid, UINTN TokenNumber, PCD_PROTOCOL_CALLBACK Routine);
  EFI_STATUS (*GetNextToken)(const EFI_GUID* Guid, UINTN* TokenNumber);
  EFI_STATUS (*GetNextTokenSpace)(const EFI_GUID** Guid);
};
static_assert(sizeof(PcdProtocol) == 31 * 8 && offsetof(PcdProtocol, Set8) == 15 * 8);

struct EFI_PCD_PROTOCOL {
  static constexpr EFI_GUID Guid = "13A3F0F6-264A-3EF0-F2E0-DEC512342F34"_guid;

  void (*SetSku)(UINTN SkuId);
  PCD_SPACE_GETTERS Getters;
  PCD_SPACE_SETTERS Setters;
  EFI_STATUS (*CallbackOnSet)(const EFI_GUID* Guid, UINTN TokenNumber, PCD_PROTOCOL_CALLBACK Routine);
  EFI_STATUS (*CancelCallback)(const EFI_GUID* Guid, UINTN TokenNumber, PCD_PROTOCOL_CALLBACK Routine);
  EFI_STATUS (*GetNextToken)(const EFI_GUID* Guid, UINTN* TokenNumber);
  EFI_STATUS (*GetNextTokenSpace)(const EFI_GUID** Guid);
};
static_assert(sizeof(EFI_PCD_PROTOCOL) == 18 * 8);

enum EFI_PCD_TYPE : UINT32 {
  EFI_PCD_TYPE_8,
  EFI_PCD_TYPE_16,
  EFI_PCD_TYPE_32,
  EFI_PCD_TYPE_64,
  EFI_PCD_TYPE_BOOL,
  EFI_PCD_TYPE_PTR,
};

struct EFI_PCD_INFO {
  EFI_PCD_TYPE PcdType;
  UINTN PcdSize;
  CHAR8* PcdName;  // The caller's to free; nullptr where the database has no names.
};
static_assert(sizeof(EFI_PCD_INFO) == 24);

struct GetPcdInfoProtocol {
  static constexpr EFI_GUID Guid = "5BE40F57-FA68-4610-BBBF-E9C5FCDAD365"_guid;

  EFI_STATUS (*GetInfo)(UINTN TokenNumber, EFI_PCD_INFO* PcdInfo);
  EFI_STATUS (*GetInfoEx)(const EFI_GUID* Guid, UINTN TokenNumber, EFI_PCD_INFO* PcdInfo);
  UINTN (*GetSku)();
};
static_assert(sizeof(GetPcdInfoProtocol) == 24);

struct EFI_GET_PCD_INFO_PROTOCOL {
  static constexpr EFI_GUID Guid = "FD0F4478-0EFD-461D-BA2D-E58C45FD5F5E"_guid;

  EFI_STATUS (*GetInfo)(const EFI_GUID* Guid, UINTN TokenNumber, EFI_PCD_INFO* PcdInfo);
  UINTN (*GetSku)();
};
static_assert(sizeof(EFI_GET_PCD_INFO_PROTOCOL) == 16);
