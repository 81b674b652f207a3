// Consoles that stand in the system table during a redirection, for code that knows nothing of the shell's files.
// Each lies on a handle of its own until it is destroyed, and neither closes its file.
#pragma once

#include "lib/base/Event.h"
#include "lib/base/Protocol.h"
#include "uefi/protocol/ShellParameters.h"
#include "uefi/protocol/SimpleTextInput.h"
#include "uefi/protocol/SimpleTextOutput.h"

class FileConsoleOut : public EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL, Pinned {
 public:
  FileConsoleOut(SHELL_FILE_HANDLE FileHandle, EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* ReplacedConOut);

  EFI_STATUS Install();
  EFI_HANDLE Handle() const { return mInstalled.Handle(); }

 private:
  EFI_STATUS Write(const CHAR16* String);
  EFI_STATUS QueryReplaced(UINTN ModeNumber, UINTN* Columns, UINTN* Rows);

  SIMPLE_TEXT_OUTPUT_MODE mModeCopy;
  const SHELL_FILE_HANDLE mFileHandle;
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* const mReplacedConOut;
  InstalledProtocol mInstalled;
};

// Each UCS-2 character of the file is a key, so an ASCII file must be wrapped. A file without a size has no keys.
class FileConsoleIn : public EFI_SIMPLE_TEXT_INPUT_PROTOCOL, Pinned {
 public:
  explicit FileConsoleIn(SHELL_FILE_HANDLE FileHandle);

  EFI_STATUS Install();
  EFI_HANDLE Handle() const { return mInstalled.Handle(); }

 private:
  EFI_STATUS ReadKey(EFI_INPUT_KEY* Key);

  const SHELL_FILE_HANDLE mFileHandle;
  bool mHasKeys = false;
  Event mAlwaysReady;
  InstalledProtocol mInstalled;
};

Result<Owned<FileConsoleOut>> NewFileConsoleOut(SHELL_FILE_HANDLE FileHandle,
                                                EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* ReplacedConOut);
Result<Owned<FileConsoleIn>> NewFileConsoleIn(SHELL_FILE_HANDLE FileHandle);
