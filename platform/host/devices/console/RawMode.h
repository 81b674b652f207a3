// Takes over the process's terminal, and gives it back however the process ends or is stopped.
#pragma once

#include <string_view>

// There is at most one at a time. Every key reaches the machine except Ctrl-\, which still quits.
class RawMode {
 public:
  // Farewell undoes the escape sequences that the owner sends. It must be a literal.
  explicit RawMode(std::string_view Farewell);
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;
  ~RawMode();

  // Whether the terminal has been resized, or used by others, since the last call.
  bool WasDisturbed();
};
