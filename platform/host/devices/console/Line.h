// The two directions of the line to a terminal, each on a descriptor that the process was given.
#pragma once

#include <optional>
#include <string>

#include "platform/host/devices/console/KeyDecoder.h"

class InputLine {
 public:
  explicit InputLine(int Descriptor) : mDescriptor(Descriptor) {}

  // The next key, if it has arrived. Peek leaves it in place.
  std::optional<EFI_KEY_DATA> Peek();
  std::optional<EFI_KEY_DATA> Take();

  bool Ended() const { return mClosed && mDecoder.Keys.empty(); }

  // The descriptor, as long as what arrives on it is of interest.
  std::optional<int> Awaited() const;

 private:
  bool Receive(int Milliseconds);

  int mDescriptor;
  bool mClosed = false;
  KeyDecoder mDecoder;
};

// Writes all of Bytes, however slow the reader. What the descriptor refuses is dropped. Safe in a signal handler.
void SendAll(int Descriptor, std::string_view Bytes);
