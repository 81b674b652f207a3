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
