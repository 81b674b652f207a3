// The clock decides which dates and times exist; here it is only made sure that what was typed reaches it unchanged.
#include "shell/commands/level2/Clock.h"

#include <limits>

#include "shell/library/Collation.h"

namespace {

constexpr int kMinutesInHour = 60;
constexpr UINTN kHoursInDay = 24;
constexpr const CHAR16* kNoZone = u"_local";
constexpr const CHAR16* kGetTime = u"gRT->GetTime";

// A stored zone as people write it, where east of Greenwich is positive.
struct Offset {
  // The sign is taken apart from the size, so neither part comes out negative: a stored 210
  // becomes "-", 3 and 30.
  explicit Offset(int Zone)
      : Sign(Zone > 0 ? u"-" : u"+"),
        Hours(std::max(Zone, -Zone) / kMinutesInHour),
        Minutes(std::max(Zone, -Zone) % kMinutesInHour) {}

  const CHAR16* Sign;
  int Hours, Minutes;
};

Result<EFI_TIME> ReadClock(const Invocation& Call) {
  EFI_TIME Now;
  // An error is reported here with the firmware's own status, so callers only need to pass the
  // failure on.
  if (const EFI_STATUS Status = gRT->GetTime(&Now, nullptr); EFI_ERROR(Status))
    return Call.Fail(SHELL_DEVICE_ERROR, Level2Text.UefiFunctionFailed, kGetTime, Status);
  return Now;
}

// Digits, the first character among them, with between Least and Most separators.
EFI_STATUS CheckSeparatedDigits(TextView Typed, CHAR16 Separator, UINTN Least, UINTN Most) {
  const UINTN Separators = std::ranges::count(Typed, Separator);
  const UINTN Digits = std::ranges::count_if(Typed, IsDigit);
  // The two counts must add up to the whole length, which rules out every other character. "1//2"
  // still passes, and its empty part is left for TakePart to refuse.
  const bool Good =
      Digits + Separators == Typed.size() && !Typed.starts_with(Separator) && Separators >= Least && Separators <= Most;
  return Good ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
}

// Removes the next part from Rest. One that is empty or too large for the field is refused.
template <class Field>
Result<Field> TakePart(TextView& Rest, CHAR16 Separator) {
  const UINTN Value = ParseUintnText(TakeUntil(Rest, Separator));
  // Without this limit an hour of "256" would wrap to 0 in its 8-bit field and be set as midnight.
  if (Value > std::numeric_limits<Field>::max())
    return Failure(EFI_INVALID_PARAMETER);
  return Value;
}

EFI_STATUS SetDate(const Invocation& Call, TextView Typed) {
  TRY(CheckSeparatedDigits(Typed, u'/', 2, 2));
  // SetTime takes a whole record, so the clock is read first and the time of day, zone and
  // daylight flags go back as they were read.
  EFI_TIME Time = TRY(ReadClock(Call));
  // Each call shortens Typed, so these three lines must keep the typed order of month, day, year.
  Time.Month = TRY(TakePart<UINT8>(Typed, u'/'));
  Time.Day = TRY(TakePart<UINT8>(Typed, u'/'));
  Time.Year = TRY(TakePart<UINT16>(Typed, u'/'));
  // Years below 100 are short forms: 98 and 99 become 1998 and 1999, while 0 to 97 become 2000 to
  // 2097.
  if (Time.Year < 100)
    Time.Year += Time.Year >= 98 ? 1900 : 2000;
  return gRT->SetTime(&Time);
}

// What is not given stays as it is.
struct TimeChange {
  const CHAR16* TimeOfDay = nullptr;
  // "No zone" is itself a value that can be set, EFI_UNSPECIFIED_TIMEZONE, so a zone that was not
  // given needs a separate state.
  std::optional<INT16> Zone;
  std::optional<UINT8> Daylight;
};

EFI_STATUS SetTime(const Invocation& Call, const TimeChange& Change) {
  EFI_TIME Time = TRY(ReadClock(Call));
  if (Change.TimeOfDay != nullptr) {
    TextView Typed = Change.TimeOfDay;
    TRY(CheckSeparatedDigits(Typed, u':', 1, 2));
    Time.Hour = TRY(TakePart<UINT8>(Typed, u':'));
    Time.Minute = TRY(TakePart<UINT8>(Typed, u':'));
    // Seconds left out are set to 0, not kept from the clock: "10:30" means 10:30:00.
    Time.Second = Typed.empty() ? 0 : TRY(TakePart<UINT8>(Typed, u':'));
  }
  Time.TimeZone = Change.Zone.value_or(Time.TimeZone);
  Time.Daylight = Change.Daylight.value_or(Time.Daylight);
  return gRT->SetTime(&Time);
}

// From minutes ahead of UTC.
std::optional<INT16> ZoneFromMinutes(const CHAR16* Word) {
  TextView Typed = Word;
  const bool West = TakePrefix(Typed, u"-");
  TakePrefix(Typed, u"+");
  const UINTN Minutes = ParseUintnText(Typed);
  // This comes before the range check because EFI_UNSPECIFIED_TIMEZONE, 2047, lies beyond the 1440
  // minutes allowed there. With a minus sign it is an ordinary number and is refused.
  if (SameName(Word, kNoZone) || (!West && Minutes == EFI_UNSPECIFIED_TIMEZONE))
    return EFI_UNSPECIFIED_TIMEZONE;
  if (Minutes > kHoursInDay * kMinutesInHour)
    return std::nullopt;
  // The clock counts the other way from the user, so "-300" is stored as 300 and "120" as -120.
  // Minutes is unsigned and its negation wraps, but narrowing to INT16 brings back the negative
  // value.
  return West ? Minutes : -Minutes;
}

// Both values are checked, and both reported, before anything is set.
Result<TimeChange> ReadTimeChange(const Invocation& Call) {
  TimeChange Change{.TimeOfDay = Call[1]};
  // A bad zone is only noted here, so that the daylight value is still looked at before the
  // function fails.
  EFI_STATUS Status = EFI_SUCCESS;
  if (const CHAR16* const Zone = TRY(Call.CheckedValue(u"-tz"))) {
    Change.Zone = ZoneFromMinutes(Zone);
    if (!Change.Zone)
      Status = Call.Fail(SHELL_INVALID_PARAMETER, Level2Text.BadValue, Zone, u"-tz");
  }
  if (const CHAR16* const Typed = Call.Value(u"-d"); Typed != nullptr && Typed[0] != u'-') {
    // A time cannot have been adjusted for daylight saving without being affected by it.
    const UINTN Flags = ParseUintnText(Typed);
    // The table has four entries, so 0, 1 and 3 pass, while 2 and anything from 4 up are refused.
    if (Flags >= std::size(ClockText.Daylight) || Flags == EFI_TIME_IN_DAYLIGHT)
      Status = Call.Fail(SHELL_INVALID_PARAMETER, Level2Text.BadValue, Typed, u"-d");
    // A refused value is stored as well, but the check of Status below keeps it from reaching the
    // caller.
    Change.Daylight = Flags;
  }
  TRY(Status);
  return Change;
}

void PrintTime(const Invocation& Call, const EFI_TIME& Time) {
  const Offset Zone(Time.TimeZone);
  // Both formats get the same arguments; the local one has no place for the last three and ignores
  // them.
  Call.Print(Time.TimeZone == EFI_UNSPECIFIED_TIMEZONE ? ClockText.LocalTime : ClockText.ZonedTime, Time.Hour,
             Time.Minute, Time.Second, Zone.Sign, Zone.Hours, Zone.Minutes);
}

const NamedZone* FindZone(int Zone) {
  const NamedZone* const Row = std::ranges::find(ClockText.Zones, Zone, &NamedZone::Zone);
  return Row != std::end(ClockText.Zones) ? Row : nullptr;
}

// From "[-]hh:mm", which must be one of the named zones.
Result<INT16> ZoneFromOffset(const CHAR16* Word) {
  if (SameName(Word, kNoZone))
    return EFI_UNSPECIFIED_TIMEZONE;
  TextView Typed = Word;
  // The sign is the opposite of what was typed: "05:30" gives -330 and "-03:30" gives 210.
  const int Sign = TakePrefix(Typed, u"-") ? 1 : -1;
  TRY(CheckSeparatedDigits(Typed, u':', 1, 1));
  const UINT8 Hours = TRY(TakePart<UINT8>(Typed, u':'));
  const UINT8 Minutes = TRY(TakePart<UINT8>(Typed, u':'));
  const int Zone = Sign * (Hours * kMinutesInHour + Minutes);
  // The look-up alone would not do: "04:90" also adds up to 330 minutes and would pass for 05:30.
  if (Hours >= kHoursInDay || Minutes >= kMinutesInHour || FindZone(Zone) == nullptr)
    return Failure(EFI_INVALID_PARAMETER);
  return Zone;
}

void PrintZone(const Invocation& Call, INT16 Zone, bool Fully) {
  const NamedZone* const Row = FindZone(Zone);
  const Offset Shown(Zone);
  if (Fully && Row != nullptr)
    Call.Print(Row->Name);
  else if (Zone == EFI_UNSPECIFIED_TIMEZONE)
    Call.Print(ClockText.LocalZone);
  else
    Call.Print(ClockText.Zone, Shown.Sign, Shown.Hours, Shown.Minutes);
  // An offset without a row has just been printed as numbers, and this note follows it. The
  // unspecified zone has a row, so it does not come here.
  if (Fully && Row == nullptr)
    Call.Print(ClockText.UnlistedZone);
}

}  // namespace

SHELL_STATUS CmdDate(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  const Invocation Call(Level2, u"date", SfoOptionTable, {.Most = 1});
  if (!Call)
    return Call.Status();
  if (Call.Count() == 1)
    return EFI_ERROR(SetDate(Call, Call[1])) ? Call.InvalidArgument(Call[1]) : SHELL_SUCCESS;

  const EFI_TIME Now = TRY(ReadClock(Call));
  if (Call.Has(u"-sfo")) {
    Call.Print(Level2Text.SfoHeader, Call.Name());
    // The record puts the day before the month, the reverse of the plain form below.
    Call.Print(ClockText.DateRecord, Now.Day, Now.Month, Now.Year);
  } else {
    Call.Print(ClockText.Date, Now.Month, Now.Day, Now.Year);
  }
  return SHELL_SUCCESS;
}

SHELL_STATUS CmdTime(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  static constexpr OptionSpec kOptions[] = {{u"-d", OPTION_VALUE}, {u"-tz", OPTION_VALUE}};
  const Invocation Call(Level2, u"time", kOptions, {.SignedNumbers = true});
  if (!Call)
    return Call.Status();
  const EFI_TIME Now = TRY(ReadClock(Call));
  TRY(Call.CheckCount(0, 1));

  // "-d" without a value asks for the daylight flags, no words or options at all ask for the time,
  // and everything else sets the clock.
  if (Call.Has(u"-d") && Call.Value(u"-d") == nullptr) {
    PrintTime(Call, Now);
    // The value comes from the firmware and is used as an index, so it is checked against the
    // table first.
    if (Now.Daylight < std::size(ClockText.Daylight))
      Call.Print(ClockText.Daylight[Now.Daylight]);
    else
      Call.Complain(ClockText.BadClockValue, kGetTime, u"TheTime.Daylight", Now.Daylight);
  } else if (Call.Count() == 0 && !Call.Has(u"-d") && !Call.Has(u"-tz")) {
    PrintTime(Call, Now);
    // The time formats end without a line break; the daylight texts above bring their own.
    Call.Print(Level2Text.NewLine);
  } else if (EFI_ERROR(SetTime(Call, TRY(ReadTimeChange(Call))))) {
    return Call.InvalidArgument(Call.Count() != 0 ? Call[1] : u"");
  }
  return SHELL_SUCCESS;
}

SHELL_STATUS CmdTimezone(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  static constexpr OptionSpec kOptions[] = {{u"-l"}, {u"-f"}, {u"-s", OPTION_TIME_VALUE}};
  const Invocation Call(Level2, u"timezone", kOptions, {.Most = 0, .SignedNumbers = true});
  if (!Call)
    return Call.Status();

  if (Call.Has(u"-s")) {
    if (Call.Has(u"-l") || Call.Has(u"-f"))
      return Call.InvalidArgument(u"-l or -f");
    const CHAR16* const Typed = TRY(Call.CheckedValue(u"-s"));
    // Only the zone field changes. The hour is not converted, so a clock at 10:00 still says 10:00
    // in the new zone.
    if (const Result<INT16> Zone = ZoneFromOffset(Typed); !Zone || EFI_ERROR(SetTime(Call, {.Zone = *Zone})))
      return Call.InvalidArgument(Typed);
  } else if (Call.Has(u"-l")) {
    for (const NamedZone& Row : ClockText.Zones)
      Call.Print(Row.Name);
  } else {
    PrintZone(Call, TRY(ReadClock(Call)).TimeZone, Call.Has(u"-f"));
  }
  return SHELL_SUCCESS;
}
