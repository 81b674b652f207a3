// Text output into a file, and key strokes out of one.
#include "shell/core/FileConsole.h"

#include "shell/library/Files.h"

namespace {

template <class... Types>
EFI_STATUS Ignore(Types...) {
  return EFI_SUCCESS;
}

}  // namespace

FileConsoleOut::FileConsoleOut(SHELL_FILE_HANDLE FileHandle, EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* ReplacedConOut)
    : EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL{.Reset = Ignore,
                                      .OutputString = Method<&FileConsoleOut::Write>,
                                      .TestString = Ignore,
                                      .QueryMode = Method<&FileConsoleOut::QueryReplaced>,
                                      .SetMode = kUnsupported,
                                      .SetAttribute = Ignore,
                                      .ClearScreen = Ignore,
                                      .SetCursorPosition = Ignore,
                                      .EnableCursor = Ignore,
                                      .Mode = &mModeCopy},
      mModeCopy(*ReplacedConOut->Mode),
      mFileHandle(FileHandle),
      mReplacedConOut(ReplacedConOut) {}

EFI_STATUS FileConsoleOut::Install() {
  mInstalled = TRY(InstalledProtocol::Install<EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL>(nullptr, this));
  return EFI_SUCCESS;
}

EFI_STATUS FileConsoleOut::Write(const CHAR16* String) {
  return WriteOpenFile(mFileHandle, BytesOfElements(TextView(String)));
}

EFI_STATUS FileConsoleOut::QueryReplaced(UINTN ModeNumber, UINTN* Columns, UINTN* Rows) {
  return mReplacedConOut->QueryMode(mReplacedConOut, ModeNumber, Columns, Rows);
}

FileConsoleIn::FileConsoleIn(SHELL_FILE_HANDLE FileHandle)
    : EFI_SIMPLE_TEXT_INPUT_PROTOCOL{.Reset = Ignore,
                                     .ReadKeyStroke = Method<&FileConsoleIn::ReadKey>,
                                     .WaitForKey = nullptr},
      mFileHandle(FileHandle) {}

EFI_STATUS FileConsoleIn::Install() {
  mHasKeys = GetOpenFileSize(mFileHandle).has_value();
  mAlwaysReady =
      TRY(Event::Create(EVT_NOTIFY_WAIT, TPL_CALLBACK, [](EFI_EVENT Self, void*) { gBS->SignalEvent(Self); }));
  WaitForKey = mAlwaysReady.Get();
  mInstalled = TRY(InstalledProtocol::Install<EFI_SIMPLE_TEXT_INPUT_PROTOCOL>(nullptr, this));
  return EFI_SUCCESS;
}

EFI_STATUS FileConsoleIn::ReadKey(EFI_INPUT_KEY* Key) {
  if (Key == nullptr)
    return EFI_INVALID_PARAMETER;
  CHAR16 Character = 0;
  if (!mHasKeys || TRY(ReadOpenFile(mFileHandle, BytesOf(Character))) == 0)
    return EFI_NOT_READY;
  *Key = {SCAN_NULL, Character};
  return EFI_SUCCESS;
}

Result<Owned<FileConsoleOut>> NewFileConsoleOut(SHELL_FILE_HANDLE FileHandle,
                                                EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* ReplacedConOut) {
  auto Console = TRY(Make<FileConsoleOut>(FileHandle, ReplacedConOut));
  TRY(Console->Install());
  return Console;
}

Result<Owned<FileConsoleIn>> NewFileConsoleIn(SHELL_FILE_HANDLE FileHandle) {
  auto Console = TRY(Make<FileConsoleIn>(FileHandle));
  TRY(Console->Install());
  return Console;
}
