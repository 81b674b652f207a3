// The passing of time on the host machine.
#include "platform/host/Clock.h"

#include <algorithm>

using namespace std::chrono_literals;

void Clock::SleepUntil(Duration Deadline, std::span<pollfd> Descriptors) {
  if (mVirtual) {
    if (Descriptors.empty() || poll(Descriptors.data(), Descriptors.size(), 0) <= 0)
      mVirtualNow = std::max(mVirtualNow, Deadline);
    return;
  }
  const Duration Left = std::max(Deadline - Now(), 0ns);
  const timespec Timeout{Left / 1s, (Left % 1s).count()};
  ppoll(Descriptors.data(), Descriptors.size(), Deadline == kNever ? nullptr : &Timeout, nullptr);
}
