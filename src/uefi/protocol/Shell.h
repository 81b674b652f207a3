// The services of the shell to the images that it starts (UEFI Shell 2.2).
#pragma once

#include "uefi/protocol/ShellParameters.h"
#include "uefi/protocol/SimpleFileSystem.h"

inline constexpr UINT32 SHELL_MAJOR_VERSION = 2;
inline constexpr UINT32 SHELL_MINOR_VERSION = 2;

using EFI_SHELL_DEVICE_NAME_FLAGS = UINT32;
inline constexpr EFI_SHELL_DEVICE_NAME_FLAGS EFI_DEVICE_NAME_USE_COMPONENT_NAME = 0x1;
inline constexpr EFI_SHELL_DEVICE_NAME_FLAGS EFI_DEVICE_NAME_USE_DEVICE_PATH = 0x2;

// An entry of a file list. The list's head is a record of the same kind that stands for no file.
struct EFI_SHELL_FILE_INFO {
  LIST_ENTRY Link;
  EFI_STATUS Status;
  const CHAR16* FullName;
  const CHAR16* FileName;
  SHELL_FILE_HANDLE Handle;
  EFI_FILE_INFO* Info;
};
static_assert(sizeof(EFI_SHELL_FILE_INFO) == 56);

struct EFI_SHELL_PROTOCOL {
  static constexpr EFI_GUID Guid = "6302D008-7F9B-4F30-87AC-60C9FEF5DA4E"_guid;

  EFI_STATUS (*Execute)(const EFI_HANDLE* ParentImageHandle, const CHAR16* CommandLine,
                        const CHAR16* const* Environment, EFI_STATUS* StatusCode);
  const CHAR16* (*GetEnv)(const CHAR16* Name);
  EFI_STATUS (*SetEnv)(const CHAR16* Name, const CHAR16* Value, BOOLEAN Volatile);
  const CHAR16* (*GetAlias)(const CHAR16* Alias, BOOLEAN* Volatile);
  EFI_STATUS (*SetAlias)(const CHAR16* Command, const CHAR16* Alias, BOOLEAN Replace, BOOLEAN Volatile);
  EFI_STATUS (*GetHelpText)(const CHAR16* Command, const CHAR16* Sections, CHAR16** HelpText);

  const EFI_DEVICE_PATH_PROTOCOL* (*GetDevicePathFromMap)(const CHAR16* Mapping);
  const CHAR16* (*GetMapFromDevicePath)(const EFI_DEVICE_PATH_PROTOCOL** DevicePath);
  EFI_DEVICE_PATH_PROTOCOL* (*GetDevicePathFromFilePath)(const CHAR16* Path);
  CHAR16* (*GetFilePathFromDevicePath)(const EFI_DEVICE_PATH_PROTOCOL* Path);
  EFI_STATUS (*SetMap)(const EFI_DEVICE_PATH_PROTOCOL* DevicePath, const CHAR16* Mapping);
  const CHAR16* (*GetCurDir)(const CHAR16* FileSystemMapping);
  EFI_STATUS (*SetCurDir)(const CHAR16* FileSystem, const CHAR16* Dir);

  EFI_STATUS (*OpenFileList)(const CHAR16* Path, UINT64 OpenMode, EFI_SHELL_FILE_INFO** FileList);
  EFI_STATUS (*FreeFileList)(EFI_SHELL_FILE_INFO** FileList);
  EFI_STATUS (*RemoveDupInFileList)(EFI_SHELL_FILE_INFO** FileList);

  BOOLEAN (*BatchIsActive)();
  BOOLEAN (*IsRootShell)();
  void (*EnablePageBreak)();
  void (*DisablePageBreak)();
  BOOLEAN (*GetPageBreak)();
  EFI_STATUS (*GetDeviceName)(EFI_HANDLE DeviceHandle, EFI_SHELL_DEVICE_NAME_FLAGS Flags, const CHAR8* Language,
                              CHAR16** BestDeviceName);

  EFI_FILE_INFO* (*GetFileInfo)(SHELL_FILE_HANDLE FileHandle);
  EFI_STATUS (*SetFileInfo)(SHELL_FILE_HANDLE FileHandle, const EFI_FILE_INFO* FileInfo);
  EFI_STATUS (*OpenFileByName)(const CHAR16* FileName, SHELL_FILE_HANDLE* FileHandle, UINT64 OpenMode);
  EFI_STATUS (*CloseFile)(SHELL_FILE_HANDLE FileHandle);
  EFI_STATUS (*CreateFile)(const CHAR16* FileName, UINT64 FileAttribs, SHELL_FILE_HANDLE* FileHandle);
  EFI_STATUS (*ReadFile)(SHELL_FILE_HANDLE FileHandle, UINTN* ReadSize, void* Buffer);
  EFI_STATUS (*WriteFile)(SHELL_FILE_HANDLE FileHandle, UINTN* BufferSize, const void* Buffer);
  EFI_STATUS (*DeleteFile)(SHELL_FILE_HANDLE FileHandle);
  EFI_STATUS (*DeleteFileByName)(const CHAR16* FileName);
  EFI_STATUS (*GetFilePosition)(SHELL_FILE_HANDLE FileHandle, UINT64* Position);
  EFI_STATUS (*SetFilePosition)(SHELL_FILE_HANDLE FileHandle, UINT64 Position);
  EFI_STATUS (*FlushFile)(SHELL_FILE_HANDLE FileHandle);
  EFI_STATUS (*FindFiles)(const CHAR16* FilePattern, EFI_SHELL_FILE_INFO** FileList);
  EFI_STATUS (*FindFilesInDir)(SHELL_FILE_HANDLE FileDirHandle, EFI_SHELL_FILE_INFO** FileList);
  EFI_STATUS (*GetFileSize)(SHELL_FILE_HANDLE FileHandle, UINT64* Size);
  EFI_STATUS (*OpenRoot)(const EFI_DEVICE_PATH_PROTOCOL* DevicePath, SHELL_FILE_HANDLE* FileHandle);
  EFI_STATUS (*OpenRootByHandle)(EFI_HANDLE DeviceHandle, SHELL_FILE_HANDLE* FileHandle);

  EFI_EVENT ExecutionBreak;
  UINT32 MajorVersion;
  UINT32 MinorVersion;

  EFI_STATUS (*RegisterGuidName)(const EFI_GUID* NamedGuid, const CHAR16* GuidName);
  EFI_STATUS (*GetGuidName)(const EFI_GUID* NamedGuid, const CHAR16** GuidName);
  EFI_STATUS (*GetGuidFromName)(const CHAR16* GuidName, EFI_GUID* NamedGuid);
  const CHAR16* (*GetEnvEx)(const CHAR16* Name, UINT32* Attributes);
};
static_assert(sizeof(EFI_SHELL_PROTOCOL) == 360 && offsetof(EFI_SHELL_PROTOCOL, ExecutionBreak) == 312);
