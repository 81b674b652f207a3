// Starting, reading and stopping a peer.
#include "tests/support/PeerProcess.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

namespace {

// Forks a child that sends its output to an in-memory file, which the parent can read at any time,
// even after the child has ended. Reap is the one place that collects the child, and mExitCode,
// once set, stops further waits and signals.
constexpr int kCannotStart = 127;
constexpr int kSignalled = 128;

[[noreturn]] void Become(const std::vector<std::string>& Arguments, int Output) {
  setpgid(0, 0);
  // This survives exec, so the peer is killed even if the thread that started it dies without
  // running the destructor.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  dup2(open("/dev/null", O_RDONLY | O_CLOEXEC), STDIN_FILENO);
  // The duplicates lack the close-on-exec flag and so stay open in the new program.
  dup2(Output, STDOUT_FILENO);
  dup2(Output, STDERR_FILENO);
  const char* Path = std::getenv("PATH");
  setenv("PATH", (std::string(Path ? Path : "/usr/bin") + ":/usr/sbin:/sbin").c_str(), 1);

  std::vector<char*> Words;
  for (const std::string& Argument : Arguments)
    Words.push_back(const_cast<char*>(Argument.c_str()));
  Words.push_back(nullptr);
  execvp(Words[0], Words.data());
  std::perror(Words[0]);
  _exit(kCannotStart);
}

}  // namespace

PeerProcess::PeerProcess(const std::vector<std::string>& Arguments)
    : mOutput(memfd_create("peer", MFD_CLOEXEC)), mId(fork()) {
  if (mId < 0)
    throw std::system_error(errno, std::generic_category(), "fork");
  if (mId == 0)
    Become(Arguments, mOutput.Get());
  setpgid(mId, mId);  // Here too, so that the group exists whoever runs first.
}

PeerProcess::~PeerProcess() { Kill(); }

bool PeerProcess::HasEnded() {
  Reap(WNOHANG);
  return mExitCode.has_value();
}

int PeerProcess::Wait() {
  while (!mExitCode)
    Reap(0);
  return *mExitCode;
}

void PeerProcess::Kill() {
  // The negative id addresses the whole group. Once the child is reaped its id may be reused, so
  // no signal is sent then.
  if (!mExitCode)
    kill(-mId, SIGKILL);
  Wait();
}

std::string PeerProcess::Output() const {
  std::string Text;
  char Chunk[4096];
  // The file offset is shared with the child, so pread leaves it alone; moving it would misplace
  // the child's next write.
  for (ssize_t Length; (Length = pread(mOutput.Get(), Chunk, sizeof(Chunk), static_cast<off_t>(Text.size()))) > 0;)
    Text.append(Chunk, Length);
  return Text;
}

bool PeerProcess::WaitForOutput(const std::string& Text) {
  using namespace std::chrono_literals;
  const auto Deadline = std::chrono::steady_clock::now() + 30s;
  while (!Output().contains(Text) && !HasEnded() && std::chrono::steady_clock::now() < Deadline)
    std::this_thread::sleep_for(5ms);
  return Output().contains(Text);
}

void PeerProcess::Reap(int Options) {
  int Status = 0;
  // A peer ended by SIGKILL, signal 9, yields 137.
  if (!mExitCode && waitpid(mId, &Status, Options) == mId)
    mExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : kSignalled + WTERMSIG(Status);
}
