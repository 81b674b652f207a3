// The battery-backed clock (UEFI 8.3). It starts at the host's time in UTC, and setting it leaves the host's alone.
#pragma once

#include "platform/host/Clock.h"
#include "uefi/RuntimeServices.h"

class Calendar {
 public:
  // The calendar outlives a machine, whose time since power-on is the Uptime below.
  void PowerOff(Duration Uptime) { mPowerOn += std::chrono::duration_cast<std::chrono::microseconds>(Uptime); }

  EFI_STATUS GetTime(Duration Uptime, EFI_TIME* Time, EFI_TIME_CAPABILITIES* Capabilities) const;
  EFI_STATUS SetTime(Duration Uptime, const EFI_TIME* Time);

 private:
  // Nanoseconds would not reach the year 9999.
  std::chrono::sys_time<std::chrono::microseconds> mPowerOn =
      std::chrono::floor<std::chrono::microseconds>(std::chrono::system_clock::now());
  INT16 mTimeZone = EFI_UNSPECIFIED_TIMEZONE;
  UINT8 mDaylight = 0;
};
