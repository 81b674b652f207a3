// The Gregorian calendar.
#pragma once

#include "uefi/Types.h"

// Month counts from 1. One that does not exist is as long as a month can be.
constexpr UINT8 DaysInMonth(UINT16 Year, UINT8 Month) {
  constexpr UINT8 kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (Month < 1 || Month > sizeof kDays)
    return kDays[0];
  const bool IsLeapYear = Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0);
  return kDays[Month - 1] + (Month == 2 && IsLeapYear);
}

// A zone is minutes within a day of UTC, or none (UEFI 8.3).
constexpr bool IsTimeZone(INT16 Zone) {
  constexpr INT16 kMinutesInDay = 24 * 60;
  return Zone == EFI_UNSPECIFIED_TIMEZONE || (Zone >= -kMinutesInDay && Zone <= kMinutesInDay);
}

// Whether each field is within UEFI's ranges for EFI_TIME and the day is one its month has.
constexpr bool IsValidTime(const EFI_TIME& Time) {
  constexpr UINT32 kNanosecondsInSecond = 1'000'000'000;
  return Time.Year >= 1900 && Time.Year <= 9999 && Time.Month >= 1 && Time.Month <= 12 && Time.Day >= 1 &&
         Time.Day <= DaysInMonth(Time.Year, Time.Month) && Time.Hour < 24 && Time.Minute < 60 && Time.Second < 60 &&
         Time.Nanosecond < kNanosecondsInSecond && IsTimeZone(Time.TimeZone);
}
