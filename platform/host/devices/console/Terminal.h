// What stands at the far end of the console: a screen and a keyboard.
#pragma once

#include <memory>

#include "platform/host/devices/console/Screen.h"
#include "uefi/protocol/SimpleTextInputEx.h"

// How much the machine wants a key. Input that was prepared in advance is meant for a reader that waits, and would be
// lost on one that only looks whether somebody has touched the keyboard.
enum class KeyDemand {
  None,     // Nobody is reading.
  Glance,   // An image looks once and goes on.
  Waiting,  // An image waits for a key, or polls for one without pause.
};

class Terminal : public Screen {
 public:
  // A terminal outlives a reset of the machine, and with it the input not yet read. This tells it of each start.
  virtual void OnPowerOn() {}

  virtual std::optional<EFI_KEY_DATA> NextKey(KeyDemand Demand) = 0;

  // The machine can do nothing until the next key. The answer is whether one may still come.
  virtual bool OnStarved() { return true; }

  // What a waiting machine should watch for input, if anything.
  virtual std::optional<int> InputDescriptor() const { return std::nullopt; }
};

// The terminal on the process's standard input and output: the full-screen one, or the plain one if they are
// redirected.
std::unique_ptr<Terminal> OpenStandardTerminal();
