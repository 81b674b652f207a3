// A program that a test talks to. It never outlives its owner.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/host/Descriptor.h"

class PeerProcess {
 public:
  // The program is looked for in PATH and the sbin directories. One that cannot be started exits with 127.
  explicit PeerProcess(const std::vector<std::string>& Arguments);
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;
  ~PeerProcess();

  // The process, which leads a group of its own.
  pid_t Id() const { return mId; }

  bool HasEnded();
  // The exit code, or 128 plus the signal.
  int Wait();
  // Kills its children too.
  void Kill();

  // Standard output and standard error so far.
  std::string Output() const;
  // Waits for a server to say that it is ready. False if it ends first, or has not said so in half a minute.
  bool WaitForOutput(const std::string& Text);

 private:
  void Reap(int Options);

  Descriptor mOutput;
  pid_t mId;
  std::optional<int> mExitCode;
};
