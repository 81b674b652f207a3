// The two protocols of the shells that came before the UEFI Shell standard, as far as the shell library calls them.
#pragma once

#include "uefi/DevicePath.h"
#include "uefi/protocol/SimpleFileSystem.h"

struct SHELL_FILE_ARG {
  UINT32 Signature;
  LIST_ENTRY Link;
  EFI_STATUS Status;
  EFI_FILE_PROTOCOL* Parent;
  UINT64 OpenMode;
  CHAR16* ParentName;
  EFI_DEVICE_PATH_PROTOCOL* ParentDevicePath;
  CHAR16* FullName;
  CHAR16* FileName;
  EFI_FILE_PROTOCOL* Handle;
  EFI_FILE_INFO* Info;
};
static_assert(sizeof(SHELL_FILE_ARG) == 96);

// The first version of the environment has the same GUID, and ends before SESGuid.
struct EFI_SHELL_ENVIRONMENT2 {
  static constexpr EFI_GUID Guid = "47C7B221-C42A-11D2-8E57-00A0C969723B"_guid;
  static constexpr EFI_GUID kSignature = "D2C18636-40E5-4EB5-A31B-36695FD42C87"_guid;

  void* Execute;
  const CHAR16* (*GetEnv)(const CHAR16* Name);
  void* MapsCommandsAndProtocols[4];
  const CHAR16* (*CurDir)(const CHAR16* DeviceName);
  EFI_STATUS (*FileMetaArg)(const CHAR16* Argument, LIST_ENTRY* ListHead);
  EFI_STATUS (*FreeFileList)(LIST_ENTRY* ListHead);
  void* ShellsAndScripts[3];

  EFI_GUID SESGuid;
  UINT32 MajorVersion;
  UINT32 MinorVersion;
  void (*EnablePageBreak)(INT32 StartRow, BOOLEAN AutoWrap);
  void* PageBreaksAndKeyFilters[4];
  BOOLEAN (*GetExecutionBreak)();
  void* NestingEnumeratorsAndNames[17];
  EFI_DEVICE_PATH_PROTOCOL* (*NameToPath)(const CHAR16* Path);
};
static_assert(offsetof(EFI_SHELL_ENVIRONMENT2, SESGuid) == 96);

struct EFI_SHELL_INTERFACE {
  static constexpr EFI_GUID Guid = "47C7B223-C42A-11D2-8E57-00A0C969723B"_guid;

  EFI_HANDLE ImageHandle;
  void* LoadedImage;
  CHAR16** Argv;
  UINTN Argc;
  CHAR16** RedirArgv;
  UINTN RedirArgc;
  EFI_FILE_PROTOCOL* StdIn;
  EFI_FILE_PROTOCOL* StdOut;
  EFI_FILE_PROTOCOL* StdErr;
};
static_assert(offsetof(EFI_SHELL_INTERFACE, StdOut) == 56);
