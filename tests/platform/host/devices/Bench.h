// A machine with no devices until the test attaches them, and the ways in which images use a console.
#pragma once

#include "platform/host/Machine.h"
#include "tests/support/Printers.h"
#include "uefi/protocol/SimpleTextInput.h"
#include "uefi/protocol/SimpleTextOutput.h"

// Drives a machine's console through its system table, as an image would: a single glance for a
// key, a blocking wait, or steady polling.
struct Bench {
  explicit Bench(bool VirtualTime = true) : Host(Lasting, VirtualTime) {}

  EFI_STATUS Print(const std::u16string& Text) { return System.ConOut->OutputString(System.ConOut, Text.c_str()); }
  void MoveTo(UINTN Column, UINTN Row) { System.ConOut->SetCursorPosition(System.ConOut, Column, Row); }

  std::optional<EFI_INPUT_KEY> Glance() {
    EFI_INPUT_KEY Key;
    return System.ConIn->ReadKeyStroke(System.ConIn, &Key) == EFI_SUCCESS ? std::optional(Key) : std::nullopt;
  }

  // Throws if the event was signalled but no key is there to read.
  EFI_INPUT_KEY Wait() {
    UINTN Index;
    System.BootServices->WaitForEvent(1, &System.ConIn->WaitForKey, &Index);
    return Glance().value();
  }

  EFI_INPUT_KEY PollLikeAnEditor() {
    for (;; System.BootServices->Stall(50)) {
      if (const auto Key = Glance())
        return *Key;
    }
  }

  // The order matters: Host is built on Lasting, and System refers into Host, so each must be
  // declared after the one it needs.
  LastingState Lasting;
  Machine Host;
  EFI_SYSTEM_TABLE& System = Host.System;
};
