// A child process on a pseudo-terminal, whose screen libvterm reads back.
#pragma once

#include <vterm.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/host/Descriptor.h"
#include "platform/host/devices/console/Screen.h"

class PseudoTerminal {
 public:
  // The child runs Body, which may exec a program, and exits with what that returns.
  PseudoTerminal(ScreenSize Size, const std::function<int()>& Body);
  PseudoTerminal(const PseudoTerminal&) = delete;
  ~PseudoTerminal();

  void Send(std::string_view Bytes);
  void Signal(int Number);
  void Resize(ScreenSize Size);

  // Takes the child's output until the screen shows Text. Fails if the child ends, or a minute passes, before.
  bool Await(std::string_view Text);

  // Takes the rest of the output and returns the child's wait status.
  int AwaitExit();

  // The rows without the blanks at their ends, each followed by "\n", down to the last that is not empty.
  std::string Rows() const;
  VTermScreenCell At(int Column, int Row) const;
  bool CursorVisible() const { return mCursorVisible; }

  // Whether the line discipline is as it was before the child started.
  bool IsRestored() const;

 private:
  bool TakeOutput(std::chrono::milliseconds Patience);
  std::string Discipline() const;

  Descriptor mMaster;
  std::string mFirstDiscipline;
  pid_t mChild;
  VTerm* mEmulator;
  bool mCursorVisible = true;
};
