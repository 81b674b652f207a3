// The files of a firmware volume and their sections (PI volume 3).
#pragma once

#include "uefi/Status.h"

using EFI_FV_FILETYPE = UINT8;
inline constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_ALL = 0x00;
inline constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_RAW = 0x01;
inline constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_FREEFORM = 0x02;
inline constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_DRIVER = 0x07;
inline constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_APPLICATION = 0x09;

using EFI_SECTION_TYPE = UINT8;
inline constexpr EFI_SECTION_TYPE EFI_SECTION_ALL = 0x00;
inline constexpr EFI_SECTION_TYPE EFI_SECTION_PE32 = 0x10;
inline constexpr EFI_SECTION_TYPE EFI_SECTION_TE = 0x12;
inline constexpr EFI_SECTION_TYPE EFI_SECTION_USER_INTERFACE = 0x15;
inline constexpr EFI_SECTION_TYPE EFI_SECTION_RAW = 0x19;

using EFI_FV_ATTRIBUTES = UINT64;
inline constexpr EFI_FV_ATTRIBUTES EFI_FV2_READ_ENABLE_CAP = 0x02;
inline constexpr EFI_FV_ATTRIBUTES EFI_FV2_READ_STATUS = 0x04;

using EFI_FV_FILE_ATTRIBUTES = UINT32;
using EFI_FV_WRITE_POLICY = UINT32;
struct EFI_FV_WRITE_FILE_DATA;

// Sections follow one another in a file, each on a four-byte boundary. The size counts this header.
struct EFI_COMMON_SECTION_HEADER {
  UINT8 Size[3];
  EFI_SECTION_TYPE Type;
};
static_assert(sizeof(EFI_COMMON_SECTION_HEADER) == 4);

struct EFI_FIRMWARE_VOLUME2_PROTOCOL {
  static constexpr EFI_GUID Guid = "220E73B6-6BDB-4413-8405-B974B108619A"_guid;

  EFI_STATUS (*GetVolumeAttributes)(EFI_FIRMWARE_VOLUME2_PROTOCOL* This, EFI_FV_ATTRIBUTES* FvAttributes);
  EFI_STATUS (*SetVolumeAttributes)(EFI_FIRMWARE_VOLUME2_PROTOCOL* This, EFI_FV_ATTRIBUTES* FvAttributes);
  EFI_STATUS (*ReadFile)(EFI_FIRMWARE_VOLUME2_PROTOCOL* This, const EFI_GUID* NameGuid, void** Buffer,
                         UINTN* BufferSize, EFI_FV_FILETYPE* FoundType, EFI_FV_FILE_ATTRIBUTES* FileAttributes,
                         UINT32* AuthenticationStatus);
  EFI_STATUS (*ReadSection)(EFI_FIRMWARE_VOLUME2_PROTOCOL* This, const EFI_GUID* NameGuid, EFI_SECTION_TYPE SectionType,
                            UINTN SectionInstance, void** Buffer, UINTN* BufferSize, UINT32* AuthenticationStatus);
  EFI_STATUS (*WriteFile)(EFI_FIRMWARE_VOLUME2_PROTOCOL* This, UINT32 NumberOfFiles, EFI_FV_WRITE_POLICY WritePolicy,
                          const EFI_FV_WRITE_FILE_DATA* FileData);
  EFI_STATUS (*GetNextFile)(EFI_FIRMWARE_VOLUME2_PROTOCOL* This, void* Key, EFI_FV_FILETYPE* FileType,
                            EFI_GUID* NameGuid, EFI_FV_FILE_ATTRIBUTES* Attributes, UINTN* Size);
  UINT32 KeySize;
  EFI_HANDLE ParentHandle;
  EFI_STATUS (*GetInfo)(EFI_FIRMWARE_VOLUME2_PROTOCOL* This, const EFI_GUID* InformationType, UINTN* BufferSize,
                        void* Buffer);
  EFI_STATUS (*SetInfo)(EFI_FIRMWARE_VOLUME2_PROTOCOL* This, const EFI_GUID* InformationType, UINTN BufferSize,
                        const void* Buffer);
};
static_assert(sizeof(EFI_FIRMWARE_VOLUME2_PROTOCOL) == 80);
