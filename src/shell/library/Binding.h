// Which shell the library talks to: the shell protocol, or failing that the two protocols of a pre-UEFI shell.
#pragma once

#include "lib/base/Protocol.h"
#include "uefi/protocol/Shell.h"

struct EFI_SHELL_ENVIRONMENT2;
struct EFI_SHELL_INTERFACE;

// Each is nullptr while it is not bound. Inside this shell's commands the first two always are.
extern EFI_SHELL_PROTOCOL* gShell;
extern EFI_SHELL_PARAMETERS_PROTOCOL* gShellParameters;
extern EFI_SHELL_ENVIRONMENT2* mEfiShellEnvironment2;
extern EFI_SHELL_INTERFACE* mEfiShellInterface;

// What is done to open files: the shell protocol's members, or under an older shell the file protocol's.
struct FileOperationTable {
  decltype(EFI_SHELL_PROTOCOL::GetFileInfo) GetFileInfo = [](SHELL_FILE_HANDLE) -> EFI_FILE_INFO* { return nullptr; };
  decltype(EFI_SHELL_PROTOCOL::SetFileInfo) SetFileInfo = kUnsupported;
  decltype(EFI_SHELL_PROTOCOL::ReadFile) ReadFile = kUnsupported;
  decltype(EFI_SHELL_PROTOCOL::WriteFile) WriteFile = kUnsupported;
  decltype(EFI_SHELL_PROTOCOL::CloseFile) CloseFile = kUnsupported;
  decltype(EFI_SHELL_PROTOCOL::DeleteFile) DeleteFile = kUnsupported;
  decltype(EFI_SHELL_PROTOCOL::GetFilePosition) GetFilePosition = kUnsupported;
  decltype(EFI_SHELL_PROTOCOL::SetFilePosition) SetFilePosition = kUnsupported;
  decltype(EFI_SHELL_PROTOCOL::FlushFile) FlushFile = kUnsupported;
  decltype(EFI_SHELL_PROTOCOL::GetFileSize) GetFileSize = kUnsupported;
};
extern FileOperationTable gFileOperations;

// EFI_NOT_FOUND when there is no shell of either kind.
EFI_STATUS BindShellProtocols(EFI_HANDLE ImageHandle);
EFI_STATUS ReleaseShellProtocols(EFI_HANDLE ImageHandle);

// Binds afresh, because a nested shell or a started image may have changed the instances.
EFI_STATUS ReinitShellLibrary();

// The running command's words, its own name first.
std::span<const CHAR16* const> CommandArgumentVector();

// These two give nullptr when there is no such thing. The text is the shell's and lasts until the command line ends.
const CHAR16* QueryShellVariable(const CHAR16* Name);
const CHAR16* QueryCurrentDirectory(const CHAR16* MapName = nullptr);

// Whether Ctrl-C was pressed. Asking forgets it, so whoever hears "yes" must stop and pass that on.
bool IsBreakRequested();

// Has output pause at each full screen until the next prompt.
void EnablePageBreak();

// The version of the standard that the firmware follows; 2.7 is 2 and 70.
inline UINT16 UefiMajorVersion() { return gST->Hdr.Revision >> 16; }
inline UINT16 UefiMinorVersion() { return gST->Hdr.Revision; }
