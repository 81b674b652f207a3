// A child process on a pseudo-terminal, whose screen libvterm reads back.
#include "tests/support/pty/PseudoTerminal.h"

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <utmp.h>

#include <chrono>
#include <csignal>
#include <system_error>

#include "platform/host/devices/console/Line.h"

namespace {

// Only a test that is failing anyway waits this long.
constexpr std::chrono::milliseconds kPatience{60'000};

winsize WindowOf(ScreenSize Size) { return {static_cast<UINT16>(Size.Rows), static_cast<UINT16>(Size.Columns)}; }

constexpr VTermScreenCallbacks kCallbacks{
    .settermprop = [](VTermProp Property, VTermValue* Value, void* CursorVisible) {
      // The pointer is the address of mCursorVisible, which the constructor hands over with the
      // callbacks.
      if (Property == VTERM_PROP_CURSORVISIBLE)
        *static_cast<bool*>(CursorVisible) = Value->boolean;
      return 1;
    }};

}  // namespace

PseudoTerminal::PseudoTerminal(ScreenSize Size, const std::function<int()>& Body) {
  const winsize Window = WindowOf(Size);
  int Master, Slave;
  if (openpty(&Master, &Slave, nullptr, nullptr, &Window) != 0)
    throw std::system_error(errno, std::generic_category(), "openpty");
  mMaster = Descriptor(Master);
  // Taken before the fork, while the child cannot have changed the settings yet; IsRestored
  // compares with this.
  mFirstDiscipline = Discipline();
  mChild = fork();
  if (mChild == 0) {
    close(Master);
    // Makes the slave the child's controlling terminal and its standard input, output and error.
    // _exit then ends the child without running the exit handlers or flushing the stdio buffers
    // that it inherited from the test.
    login_tty(Slave);
    // An exception must not carry the child back into the test.
    [&]() noexcept { _exit(Body()); }();
  }
  // Once the child's copies are closed too, reading the master fails, and that is how TakeOutput
  // notices the end. A slave left open here would keep it waiting until the time runs out.
  close(Slave);

  mEmulator = vterm_new(Size.Rows, Size.Columns);
  vterm_set_utf8(mEmulator, true);
  vterm_screen_set_callbacks(vterm_obtain_screen(mEmulator), &kCallbacks, &mCursorVisible);
  vterm_screen_reset(vterm_obtain_screen(mEmulator), true);
}

PseudoTerminal::~PseudoTerminal() {
  // AwaitExit sets mChild to 0, so a child that it has reaped is neither signalled nor waited for
  // again.
  if (mChild > 0) {
    Signal(SIGKILL);
    waitpid(mChild, nullptr, 0);
  }
  vterm_free(mEmulator);
}

void PseudoTerminal::Send(std::string_view Bytes) { SendAll(mMaster.Get(), Bytes); }

void PseudoTerminal::Signal(int Number) {
  // kill with 0 would reach the test's own process group, and with -1 nearly every process of the
  // user.
  if (mChild > 0)
    kill(mChild, Number);
}

void PseudoTerminal::Resize(ScreenSize Size) {
  // The emulator and the kernel's window must have the same size. Changing the latter also sends
  // SIGWINCH to the terminal's foreground processes.
  vterm_set_size(mEmulator, Size.Rows, Size.Columns);
  const winsize Window = WindowOf(Size);
  ioctl(mMaster.Get(), TIOCSWINSZ, &Window);
}

// A machine that keeps talking without ever showing Text, such as one that resets over and over, fails too.
bool PseudoTerminal::Await(std::string_view Text) {
  // The deadline is fixed once, so steady output does not extend it. Text that is already on the
  // screen succeeds without any reading.
  const auto Deadline = std::chrono::steady_clock::now() + kPatience;
  while (!Rows().contains(Text)) {
    const auto Left =
        std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - std::chrono::steady_clock::now());
    if (Left.count() <= 0)
      errno = ETIMEDOUT;
    if (Left.count() <= 0 || !TakeOutput(Left))
      return false;
  }
  return true;
}

int PseudoTerminal::AwaitExit() {
  // The output has to be drained, since a child that blocks on a full terminal would never exit.
  // The patience starts anew with each piece of output.
  while (TakeOutput(kPatience)) {
  }
  // A silent child is killed so that waitpid returns; its status then tells of the signal.
  if (errno == ETIMEDOUT)
    Signal(SIGKILL);
  int Status = 0;
  waitpid(std::exchange(mChild, 0), &Status, 0);
  return Status;
}

std::string PseudoTerminal::Rows() const {
  int RowCount, Columns;
  vterm_get_size(mEmulator, &RowCount, &Columns);
  std::string Text;
  for (int Row = 0; Row < RowCount; ++Row) {
    // Four bytes a column, the longest UTF-8 form of one character; the call returns how many it
    // used.
    std::string Line(Columns * sizeof(char32_t), 0);
    Line.resize(
        vterm_screen_get_text(vterm_obtain_screen(mEmulator), Line.data(), Line.size(), {Row, Row + 1, 0, Columns}));
    Text += Line.substr(0, Line.find_last_not_of(' ') + 1) + '\n';
  }
  // Keeps one line end after the last text: "a\n\n\n" becomes "a\n". On a blank screen npos + 2
  // wraps to 1, which leaves a single "\n".
  return Text.substr(0, Text.find_last_not_of('\n') + 2);
}

VTermScreenCell PseudoTerminal::At(int Column, int Row) const {
  VTermScreenCell Cell{};
  vterm_screen_get_cell(vterm_obtain_screen(mEmulator), {Row, Column}, &Cell);
  return Cell;
}

bool PseudoTerminal::IsRestored() const { return Discipline() == mFirstDiscipline; }

std::string PseudoTerminal::Discipline() const {
  // Zeroed first, because the whole structure is compared byte by byte.
  termios Settings{};
  tcgetattr(mMaster.Get(), &Settings);
  return {reinterpret_cast<const char*>(&Settings), sizeof Settings};
}

bool PseudoTerminal::TakeOutput(std::chrono::milliseconds Patience) {
  pollfd Wanted{mMaster.Get(), POLLIN, 0};
  // Only silence sets ETIMEDOUT here. When the child's side is closed, poll returns at once and
  // the read fails with its own error, so AwaitExit can tell the two apart.
  if (poll(&Wanted, 1, static_cast<int>(Patience.count())) == 0) {
    errno = ETIMEDOUT;
    return false;
  }
  char Bytes[4096];
  const ssize_t Count = read(mMaster.Get(), Bytes, sizeof Bytes);
  if (Count > 0)
    vterm_input_write(mEmulator, Bytes, Count);
  return Count > 0;
}
