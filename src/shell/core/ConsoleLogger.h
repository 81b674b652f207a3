// The console that the shell puts in front of the real one, for scroll-back, page breaks and the Ctrl-S pause.
#pragma once

#include "lib/base/Protocol.h"
#include "shell/core/ConsoleHistory.h"

class ConsoleLogState : public EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL, Pinned {
 public:
  explicit ConsoleLogState(UINTN ScreenCount);
  ~ConsoleLogState();

  // Takes the place of the system table's console, and becomes ShellInfoObject.ConsoleInfo, until it is destroyed.
  EFI_STATUS Install();

  // For each new command line: undoes a quit at a page break, and begins a new page.
  void EnableOutput() {
    mEnabled = true;
    mRowCounter = 0;
  }

  // By half a screen.
  void ScrollHistoryView(bool Forward);
  void ReturnToLiveView() { RepaintScreenFromLog(0); }

 private:
  EFI_STATUS LoggerReset(BOOLEAN ExtendedVerification);
  EFI_STATUS LoggerOutputString(const CHAR16* String);
  EFI_STATUS LoggerTestString(const CHAR16* String);
  EFI_STATUS LoggerQueryMode(UINTN ModeNumber, UINTN* Columns, UINTN* Rows);
  EFI_STATUS LoggerSetMode(UINTN ModeNumber);
  EFI_STATUS LoggerSetAttribute(UINTN Attribute);
  EFI_STATUS LoggerClearScreen();
  EFI_STATUS LoggerSetCursorPosition(UINTN Column, UINTN Row);
  EFI_STATUS LoggerEnableCursor(BOOLEAN Visible);

  void HoldWhileHalted() const;
  EFI_STATUS WriteAndLog(const CHAR16* String);
  EFI_STATUS WriteInPages(TextView Rest);
  EFI_STATUS AskToContinue();
  void RepaintScreenFromLog(UINTN RowsBack);

  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* const mOldConOut;
  const EFI_HANDLE mOldConHandle;
  const UINTN mScreenCount;
  ConsoleHistory mHistory;
  UINTN mRowsBack = 0;                  // How far the view is scrolled from the live screen.
  SIMPLE_TEXT_OUTPUT_MODE mLiveMode{};  // The cursor and attribute to come back to.
  bool mEnabled = true;
  UINTN mRowCounter = 0;  // Rows since the last page break.
  InstalledProtocol mInstalled;
};

Result<Owned<ConsoleLogState>> InstallConsoleLogger(UINTN ScreenCount);
