// date, time and timezone: show and set the platform's clock.
#pragma once

#include "shell/commands/level2/Level2.h"

CommandFunction CmdDate;
CommandFunction CmdTime;
CommandFunction CmdTimezone;

// One row serves both ways: ZoneFromOffset checks a typed offset against the number, and PrintZone
// turns a stored number into the text.
struct NamedZone {
  INT16 Zone;  // As the clock keeps it: minutes to add to the local time to get UTC.
  // The text carries its own offset and line break, so it is printed alone, without the numeric
  // form.
  EFI_STRING_ID Name;
};

struct ClockMessages : StringTable {
  // The bytes are embedded without a closing zero, so the array's size is the length of the page.
  static constexpr char kDatePage[] = {
#embed "Date.man"
  };
  static constexpr char kTimePage[] = {
#embed "Time.man"
  };
  static constexpr char kTimezonePage[] = {
#embed "Timezone.man"
  };
  // The last two places take the field's name and the value found in it, which is shown in
  // hexadecimal.
  EFI_STRING_ID BadClockValue =
      Add(28, u"%H%s%N: UEFI function '%H%s%N' returned an incorrect value for: %s (%x).\r\n");
  // The arguments go in as month, day, year, the same order in which SetDate reads them.
  EFI_STRING_ID Date = Add(54, u"%02d/%02d/%04d\r\n");
  EFI_STRING_ID DateRecord = Add(55, u"Date,\"%02d\",\"%02d\",\"%04d\"\r\n");
  // This and LocalTime are given the same argument list, so hour, minute and second must stay
  // first in both. Neither ends the line, because a daylight text may follow.
  EFI_STRING_ID ZonedTime = Add(56, u"%02d:%02d:%02d (UTC%1s%02d:%02d)");
  EFI_STRING_ID LocalTime = Add(57, u"%02d:%02d:%02d (LOCAL)");
  // By the value of the two daylight flags.
  EFI_STRING_ID Daylight[4] = {Add(58, u" DST: Not Affected\r\n"), Add(59, u" DST: Affected\r\n"),
                               Add(60, u" DST: Adjusted\r\n"), Add(61, u" DST: Affected and Adjusted\r\n")};
  // "timezone -s" accepts only the offsets listed here, so a new row also widens what can be set,
  // while "time -tz" does not consult the table. "timezone -l" prints the rows in this order, from
  // west to east. The size must match the number of rows: too small does not compile, and too
  // large leaves zeroed rows at the end that the list would try to print.
  NamedZone Zones[36] = {
      {720, Add(62, u"UTC-12:00, International Date Line West\r\n")},
      {660, Add(63, u"UTC-11:00, Midway Island, American Samoa, Niue\r\n")},
      {600, Add(64, u"UTC-10:00, Hawaii, Tahiti\r\n")},
      {540, Add(65, u"UTC-09:00, Alaska\r\n")},
      {480, Add(66, u"UTC-08:00, Pacific Time (US & Canada), Tijuana\r\n")},
      {420, Add(67, u"UTC-07:00, Mountain Time (US & Canada), Arizona\r\n")},
      {360, Add(68, u"UTC-06:00, Central Time (US & Canada), Central America, Mexico City\r\n")},
      {300, Add(69, u"UTC-05:00, Eastern Time (US & Canada), Bogota, Lima, Quito\r\n")},
      {270, Add(70, u"UTC-04:30, Caracas (until 2016)\r\n")},
      {240, Add(71, u"UTC-04:00, Atlantic Time (Canada), Caracas, La Paz, Santiago\r\n")},
      {210, Add(72, u"UTC-03:30, Newfoundland\r\n")},
      {180, Add(73, u"UTC-03:00, Brasilia, Buenos Aires, Montevideo\r\n")},
      {120, Add(74, u"UTC-02:00, Mid-Atlantic, South Georgia\r\n")},
      {60, Add(75, u"UTC-01:00, Azores, Cape Verde\r\n")},
      {0, Add(76, u"UTC      , Greenwich Mean Time, Casablanca, Monrovia, Dublin, London\r\n")},
      {-60, Add(77, u"UTC+01:00, Amsterdam, Berlin, Lagos, Madrid, Paris, Rome, Warsaw\r\n")},
      {-120, Add(78, u"UTC+02:00, Athens, Cairo, Helsinki, Jerusalem, Johannesburg, Kyiv\r\n")},
      {-180, Add(79, u"UTC+03:00, Baghdad, Istanbul, Moscow, Nairobi, Riyadh\r\n")},
      {-210, Add(80, u"UTC+03:30, Tehran\r\n")},
      {-240, Add(81, u"UTC+04:00, Abu Dhabi, Baku, Muscat, Tbilisi, Yerevan\r\n")},
      {-270, Add(82, u"UTC+04:30, Kabul\r\n")},
      {-300, Add(83, u"UTC+05:00, Islamabad, Karachi, Tashkent, Yekaterinburg\r\n")},
      {-330, Add(84, u"UTC+05:30, Chennai, Colombo, Kolkata, Mumbai, New Delhi\r\n")},
      {-345, Add(85, u"UTC+05:45, Kathmandu\r\n")},
      {-360, Add(86, u"UTC+06:00, Bishkek, Dhaka, Omsk, Thimphu\r\n")},
      {-390, Add(87, u"UTC+06:30, Yangon, Cocos Islands\r\n")},
      {-420, Add(88, u"UTC+07:00, Bangkok, Hanio, Jakarta, Krasnoyarsk\r\n")},
      {-480, Add(89, u"UTC+08:00, Beijing, Hong Kong, Manila, Perth, Singapore, Taipei\r\n")},
      {-540, Add(90, u"UTC+09:00, Osaka, Seoul, Tokyo, Yakutsk\r\n")},
      {-570, Add(91, u"UTC+09:30, Adelaide, Darwin\r\n")},
      {-600, Add(92, u"UTC+10:00, Brisbane, Guam, Melbourne, Sydney, Vladivostok\r\n")},
      {-660, Add(93, u"UTC+11:00, Magadan, New Caledonia, Solomon Islands\r\n")},
      {-720, Add(94, u"UTC+12:00, Auckland, Fiji, Kamchatka, Wellington\r\n")},
      {-780, Add(95, u"UTC+13:00, Samoa, Tonga\r\n")},
      {-840, Add(96, u"UTC+14:00, Line Islands\r\n")},
      {EFI_UNSPECIFIED_TIMEZONE, Add(97, u"LOCAL    , Local Time\r\n")},
  };
  // The three places are filled from an Offset, so a stored -345 reads UTC+05:45 and a stored 0
  // reads UTC+00:00.
  EFI_STRING_ID Zone = Add(98, u"UTC%1s%02d:%02d\r\n");
  // Shown when the clock has no zone and "-f" was not given; with "-f" the table's last row is
  // printed instead.
  EFI_STRING_ID LocalZone = Add(99, u"LOCAL\r\n");
  // Follows the numeric offset under "-f" when the clock holds a zone that is not in the table,
  // such as 100 minutes.
  EFI_STRING_ID UnlistedZone = Add(100, u"No additional information known.");
  EFI_STRING_ID DateHelp = AddPage(145, kDatePage);
  EFI_STRING_ID TimeHelp = AddPage(146, kTimePage);
  EFI_STRING_ID TimezoneHelp = AddPage(147, kTimezonePage);
};
// FindZone hands out pointers into this object, and they stay good because it lasts as long as the
// program.
inline constexpr ClockMessages ClockText;
