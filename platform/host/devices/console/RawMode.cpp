// Takes over the process's terminal, and gives it back however the process ends or is stopped.
#include "platform/host/devices/console/RawMode.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/host/devices/console/Line.h"

namespace {

// The constructor saves the terminal's settings and the old signal actions, installs OnSignal and
// enters raw mode. The destructor, a normal exit and the signal handler all end in Leave, where
// mRaw lets just the first of them act. The state is at file scope because neither a signal
// handler nor an exit function is given an object.
constexpr int kSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,  SIGUSR1, SIGSEGV,
                            SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGTSTP, SIGCONT, SIGWINCH};

termios mOriginal;
std::string_view mFarewell;
std::atomic<bool> mRaw;
std::atomic<bool> mDisturbed;
struct sigaction mOldActions[NSIG];

void Enter() {
  termios Raw = mOriginal;
  Raw.c_iflag &= ~(BRKINT | ICRNL | IGNCR | INLCR | ISTRIP | IXON);
  Raw.c_lflag &= ~(ECHO | ECHONL | ICANON | IEXTEN);
  // ISIG is left alone, so the quit character still raises its signal while interrupt and suspend
  // arrive as bytes.
  Raw.c_cc[VINTR] = Raw.c_cc[VSUSP] = _POSIX_VDISABLE;
  Raw.c_cc[VMIN] = 1;
  Raw.c_cc[VTIME] = 0;
  // Set before the settings change, so that a signal arriving between the two steps still restores
  // the terminal.
  mRaw = true;
  tcsetattr(STDIN_FILENO, TCSANOW, &Raw);
}

void Leave() {
  if (!mRaw.exchange(false))
    return;
  tcsetattr(STDIN_FILENO, TCSANOW, &mOriginal);
  SendAll(STDOUT_FILENO, mFarewell);
}

void OnSignal(int Signal) {
  // The interrupted code may be about to look at errno, which the calls below can change.
  const int Error = errno;
  if (Signal == SIGCONT || Signal == SIGWINCH) {
    Enter();
    mDisturbed = true;
  } else if (Signal == SIGTSTP) {
    Leave();
    // SIGTSTP is caught and so no longer stops the process; SIGSTOP does.
    raise(SIGSTOP);
  } else {
    Leave();
    // The signal is blocked while its handler runs. Raised again, it meets the old action once
    // this handler returns, so the process ends with the status of the real signal.
    sigaction(Signal, &mOldActions[Signal], nullptr);
    raise(Signal);
  }
  errno = Error;
}

// A stack overflow leaves the handler no room on the ordinary stack.
void ProvideSignalStack() {
  static char Stack[64 * 1024];
  stack_t Current;
  const stack_t Spare{.ss_sp = Stack, .ss_size = sizeof Stack};
  if (sigaltstack(nullptr, &Current) == 0 && (Current.ss_flags & SS_DISABLE) != 0)
    sigaltstack(&Spare, nullptr);
}

}  // namespace

RawMode::RawMode(std::string_view Farewell) {
  mFarewell = Farewell;
  tcgetattr(STDIN_FILENO, &mOriginal);
  ProvideSignalStack();

  struct sigaction Action{};
  Action.sa_handler = OnSignal;
  Action.sa_flags = SA_ONSTACK | SA_RESTART;
  for (const int Signal : kSignals) {
    sigaction(Signal, nullptr, &mOldActions[Signal]);
    // Signals that were ignored at the start, as under nohup, stay ignored.
    if (mOldActions[Signal].sa_handler != SIG_IGN)
      sigaction(Signal, &Action, nullptr);
  }
  std::atexit(Leave);
  Enter();
}

RawMode::~RawMode() {
  Leave();
  for (const int Signal : kSignals)
    sigaction(Signal, &mOldActions[Signal], nullptr);
}

bool RawMode::WasDisturbed() { return mDisturbed.exchange(false); }
