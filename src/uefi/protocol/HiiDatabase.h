// The store of every image's strings and forms (UEFI 34.8).
#pragma once

#include "uefi/Status.h"
#include "uefi/hii/Package.h"

struct EFI_HII_KEYBOARD_LAYOUT;

using EFI_HII_DATABASE_NOTIFY_TYPE = UINTN;
inline constexpr EFI_HII_DATABASE_NOTIFY_TYPE EFI_HII_DATABASE_NOTIFY_NEW_PACK = 0x01;
inline constexpr EFI_HII_DATABASE_NOTIFY_TYPE EFI_HII_DATABASE_NOTIFY_REMOVE_PACK = 0x02;
inline constexpr EFI_HII_DATABASE_NOTIFY_TYPE EFI_HII_DATABASE_NOTIFY_EXPORT_PACK = 0x04;
inline constexpr EFI_HII_DATABASE_NOTIFY_TYPE EFI_HII_DATABASE_NOTIFY_ADD_PACK = 0x08;

using EFI_HII_DATABASE_NOTIFY = EFI_STATUS (*)(UINT8 PackageType, const EFI_GUID* PackageGuid,
                                               const EFI_HII_PACKAGE_HEADER* Package, EFI_HII_HANDLE Handle,
                                               EFI_HII_DATABASE_NOTIFY_TYPE NotifyType);

struct EFI_HII_DATABASE_PROTOCOL {
  static constexpr EFI_GUID Guid = "EF9FC172-A1B2-4693-B327-6D32FC416042"_guid;

  EFI_STATUS (*NewPackageList)(EFI_HII_DATABASE_PROTOCOL* This, const EFI_HII_PACKAGE_LIST_HEADER* PackageList,
                               EFI_HANDLE DriverHandle, EFI_HII_HANDLE* Handle);
  EFI_STATUS (*RemovePackageList)(EFI_HII_DATABASE_PROTOCOL* This, EFI_HII_HANDLE Handle);
  EFI_STATUS (*UpdatePackageList)(EFI_HII_DATABASE_PROTOCOL* This, EFI_HII_HANDLE Handle,
                                  const EFI_HII_PACKAGE_LIST_HEADER* PackageList);
  EFI_STATUS (*ListPackageLists)(EFI_HII_DATABASE_PROTOCOL* This, UINT8 PackageType, const EFI_GUID* PackageGuid,
                                 UINTN* HandleBufferLength, EFI_HII_HANDLE* Handle);
  EFI_STATUS (*ExportPackageLists)(EFI_HII_DATABASE_PROTOCOL* This, EFI_HII_HANDLE Handle, UINTN* BufferSize,
                                   EFI_HII_PACKAGE_LIST_HEADER* Buffer);
  EFI_STATUS (*RegisterPackageNotify)(EFI_HII_DATABASE_PROTOCOL* This, UINT8 PackageType, const EFI_GUID* PackageGuid,
                                      EFI_HII_DATABASE_NOTIFY PackageNotifyFn, EFI_HII_DATABASE_NOTIFY_TYPE NotifyType,
                                      EFI_HANDLE* NotifyHandle);
  EFI_STATUS (*UnregisterPackageNotify)(EFI_HII_DATABASE_PROTOCOL* This, EFI_HANDLE NotificationHandle);
  EFI_STATUS (*FindKeyboardLayouts)(EFI_HII_DATABASE_PROTOCOL* This, UINT16* KeyGuidBufferLength,
                                    EFI_GUID* KeyGuidBuffer);
  EFI_STATUS (*GetKeyboardLayout)(EFI_HII_DATABASE_PROTOCOL* This, const EFI_GUID* KeyGuid,
                                  UINT16* KeyboardLayoutLength, EFI_HII_KEYBOARD_LAYOUT* KeyboardLayout);
  EFI_STATUS (*SetKeyboardLayout)(EFI_HII_DATABASE_PROTOCOL* This, const EFI_GUID* KeyGuid);
  EFI_STATUS (*GetPackageListHandle)(EFI_HII_DATABASE_PROTOCOL* This, EFI_HII_HANDLE PackageListHandle,
                                     EFI_HANDLE* DriverHandle);
};
static_assert(sizeof(EFI_HII_DATABASE_PROTOCOL) == 88);

// The database's optional companions (UEFI 34.1, 34.4). No image draws glyphs or pictures, so they stay opaque.
struct EFI_HII_FONT_PROTOCOL;
struct EFI_HII_IMAGE_PROTOCOL;
inline constexpr EFI_GUID EFI_HII_FONT_PROTOCOL_GUID = "E9CA4775-8657-47FC-97E7-7ED65A084324"_guid;
inline constexpr EFI_GUID EFI_HII_IMAGE_PROTOCOL_GUID = "31A6406A-6BDF-4E46-B2A2-EBAA89C40920"_guid;
