// The battery-backed clock.
#include "platform/host/Calendar.h"

#include "lib/base/Calendar.h"

using namespace std::chrono;

namespace {

year_month_day DateOf(const EFI_TIME& Time) { return year(Time.Year) / Time.Month / Time.Day; }

bool IsValid(const EFI_TIME& Time) {
  return IsValidTime(Time) && (Time.Daylight & ~(EFI_TIME_ADJUST_DAYLIGHT | EFI_TIME_IN_DAYLIGHT)) == 0;
}

}  // namespace

EFI_STATUS Calendar::GetTime(Duration Uptime, EFI_TIME* Time, EFI_TIME_CAPABILITIES* Capabilities) const {
  if (!Time)
    return EFI_INVALID_PARAMETER;
  const auto Now = floor<seconds>(mPowerOn + duration_cast<microseconds>(Uptime));
  const year_month_day Date = floor<days>(Now);
  const hh_mm_ss Face(Now - floor<days>(Now));
  *Time = {.Year = static_cast<UINT16>(static_cast<int>(Date.year())),
           .Month = static_cast<UINT8>(static_cast<unsigned>(Date.month())),
           .Day = static_cast<UINT8>(static_cast<unsigned>(Date.day())),
           .Hour = static_cast<UINT8>(Face.hours().count()),
           .Minute = static_cast<UINT8>(Face.minutes().count()),
           .Second = static_cast<UINT8>(Face.seconds().count()),
           .TimeZone = mTimeZone,
           .Daylight = mDaylight};
  if (Capabilities)
    *Capabilities = {.Resolution = 1, .Accuracy = 50'000'000, .SetsToZero = TRUE};  // 1 Hz, 50 parts per million
  return EFI_SUCCESS;
}

EFI_STATUS Calendar::SetTime(Duration Uptime, const EFI_TIME* Time) {
  if (!Time || !IsValid(*Time))
    return EFI_INVALID_PARAMETER;
  mPowerOn = sys_days(DateOf(*Time)) + hours(Time->Hour) + minutes(Time->Minute) + seconds(Time->Second) -
             duration_cast<microseconds>(Uptime);
  mTimeZone = Time->TimeZone;
  mDaylight = Time->Daylight;
  return EFI_SUCCESS;
}
