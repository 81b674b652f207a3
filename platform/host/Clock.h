// The passing of time on the host machine: the host's own, or a virtual time that jumps whenever the machine waits.
#pragma once

#include <poll.h>

#include <chrono>
#include <span>

using Duration = std::chrono::nanoseconds;

inline constexpr Duration kNever = Duration::max();

// Count units after Start, or kNever if that is further than a Duration reaches.
constexpr Duration After(Duration Start, std::uint64_t Count, Duration Unit) {
  const std::uint64_t Room = (kNever - Start) / Unit;
  return Count < Room ? Start + Unit * static_cast<Duration::rep>(Count) : kNever;
}

class Clock {
 public:
  explicit Clock(bool Virtual) : mVirtual(Virtual) {}

  bool IsVirtual() const { return mVirtual; }

  // The time since power-on.
  Duration Now() const { return mVirtual ? mVirtualNow : std::chrono::steady_clock::now() - mPowerOn; }

  // Accounts for work that the firmware has done. Real time needs no telling.
  void Spend(Duration Spent) { mVirtualNow += Spent; }

  // Returns at Deadline, or sooner if a descriptor is ready.
  void SleepUntil(Duration Deadline, std::span<pollfd> Descriptors);

 private:
  bool mVirtual;
  Duration mVirtualNow{};
  std::chrono::steady_clock::time_point mPowerOn = std::chrono::steady_clock::now();
};
