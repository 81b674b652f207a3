// ls, attrib, vol, type and touch.
#include <regex>

#include "lib/base/List.h"
#include "tests/support/shell/ShellTest.h"

namespace {

using namespace std::string_literals;

class Listing : public ShellTest {
 protected:
  // Without the times, which are the test's own.
  std::string Ls(const std::string& Arguments) {
    // The second alternative takes the comma before the time along, so a record that ends in
    // "a","12:05:00","01.03.2024" is left ending in "a".
    static const std::regex kTime(R"(\d\d/\d\d/\d{4}  \d\d:\d\d |,"\d\d:\d\d:\d\d","\d\d\.\d\d\.\d{4}")");
    return std::regex_replace(Shell("ls " + Arguments), kTime, "");
  }

  // The host's volumes keep no zones, so each entry's modification time is given one, or is replaced, on its way to
  // the command.
  void ChangeListedTimes(void (*Change)(EFI_TIME&)) {
    // Both are static because the protocol holds a plain function pointer, which a lambda with
    // captures cannot become. Call this once for a protocol: a second call would save the same
    // lambda as the original, and it would then call itself without end.
    static decltype(EFI_SHELL_PROTOCOL::OpenFileList) OpenFileList;
    static decltype(Change) Changing;
    Changing = Change;
    OpenFileList = std::exchange(ShellProtocol().OpenFileList, [](auto Path, auto Mode, auto List) {
      const EFI_STATUS Status = OpenFileList(Path, Mode, List);
      for (EFI_SHELL_FILE_INFO& Entry : ListOf<EFI_SHELL_FILE_INFO>((*List)->Link))
        Changing(Entry.Info->ModificationTime);
      return Status;
    });
  }
};

TEST_F(Listing, ShowsEntriesAndTotals) {
  WriteFile("d/big.efi", std::string(1234, 'x'));
  WriteFile("d/s/deep.efi", "x");
  WriteFile("top", "");
  Shell("attrib +r d\\big.efi");
  // Nothing directly in the root ends in .efi, so the root gets no section. The entries "." and
  // ".." do not match the pattern either, which leaves 0 Dir(s).
  EXPECT_EQ(
      Ls("-r \\*.efi"),
      "Directory of: FS0:\\d\\\n      r       1,234  big.efi\n          1 File(s)       1,234 bytes\n          0 Dir(s)\n"
      "Directory of: FS0:\\d\\s\\\n                  1  deep.efi\n          1 File(s)           1 bytes\n          0 Dir(s)\n");
  Shell("cd d");
  EXPECT_TRUE(Ls("").contains("  s\n          1 File(s)       1,234 bytes\n          3 Dir(s)\n"));
  EXPECT_TRUE(Ls("\\top").starts_with("Directory of: FS0:\\\n"));
  EXPECT_EQ(Ls("s\\*.txt"), "ls: File Not Found - 'FS0:\\d\\s\\'\n");
  EXPECT_EQ(LastError(), SHELL_NOT_FOUND);
  EXPECT_EQ(Ls("-ax"), "ls: Invalid argument - '-ax'\n");
}

TEST_F(Listing, FiltersByAttribute) {
  for (const auto* Name : {"plain", "hidden", "both"})
    WriteFile(Name, "");
  Shell("attrib +h -a hidden both");
  Shell("attrib +s +r both");
  EXPECT_EQ(Shell("attrib both hidden"), "Attrib:   SHR both\nAttrib:    H  hidden\n");
  // Plain ls leaves out hidden files. Letters after -a must all be set, in either case: h fits
  // hidden and both, HS fits both alone, and d fits no file.
  const struct {
    const char* Option;
    int Count;
  } Cases[] = {{"", 1}, {"-a", 3}, {"-ah", 2}, {"-aHS", 1}, {"-ad", 0}};
  for (const auto& [Option, Count] : Cases)
    EXPECT_TRUE(Ls(Option).contains(" " + std::to_string(Count) + " File(s)")) << Option;

  // The missing name does not keep the file named before it from being changed, as the next check
  // shows.
  EXPECT_EQ(Shell("attrib -r -s both none"), "attrib: Cannot open file - 'none'\n");
  EXPECT_EQ(Shell("attrib both"), "Attrib:    H  both\n");
  EXPECT_EQ(Shell("attrib +r -r both"), "attrib: Parameters conflict.\n");
  EXPECT_EQ(Shell("attrib +a"), "attrib: Too few arguments.\n");
}

TEST_F(Listing, VolumeLabelAndRecords) {
  WriteFile("f", "abc");
  AttachVolume().Faults.FreeBytes = 8192;
  EXPECT_TRUE(std::regex_match(
      Shell("vol fs0:\\x -n BOOT"),
      std::regex(
          "Volume BOOT \\(rw\\)\n\\d+ bytes total disk space\n8192 bytes available on disk\n\\d+ bytes in each allocation unit\n")));
  EXPECT_TRUE(std::regex_match(
      Ls("-sfo"),
      std::regex(
          R"(ShellCommand,"ls"\nVolumeInfo,"BOOT","\d+","FALSE","8192","\d+"\nFileInfo,"FS0:\\f","3","\d+","a"\n)")));
  EXPECT_TRUE(Shell("vol -d").starts_with("Volume  (rw)\n"));
  // A FAT label holds 11 characters, and this one has 12.
  EXPECT_EQ(Shell("vol -n TWELVECHARSX"), "vol: Bad value - 'TWELVECHARSX' for flag - '-n'\n");
  EXPECT_EQ(Shell("vol -n \"A B\""), "vol: Invalid argument - 'A B'\n");
  EXPECT_EQ(Shell("vol -d -n X"), "vol: Flags conflict with - '-d' and '-n'\n");
  EXPECT_EQ(Shell("vol fs7"), "vol: Cannot open file - 'fs7:\\'\n");
}

TEST_F(Listing, TouchedTimesAreShownInTheClocksZone) {
  const auto SetClock = [](EFI_TIME Time) { ASSERT_SUCCESS(gRT->SetTime(&Time)); };
  WriteFile("d/f", "");
  WriteFile("d/ro", "");
  Shell("attrib +r d\\ro");
  SetClock({.Year = 2024, .Month = 3, .Day = 1, .Minute = 5, .TimeZone = 0});
  // The read-only file is reported and passed over: the command still succeeds, and d\f gets its
  // time.
  EXPECT_EQ(Shell("touch -r d"), "touch: Cannot open file - 'FS0:\\d\\ro'\n");
  EXPECT_EQ(LastError(), SHELL_SUCCESS);
  EXPECT_TRUE(Shell("ls d\\f").contains("03/01/2024  00:05"));

  ChangeListedTimes([](EFI_TIME& Time) { Time.TimeZone = 0; });
  // The clock's zone is an hour behind, or ahead, of the file's; the carry runs into the day, month and year.
  const struct {
    EFI_TIME Stamped;
    // Minutes from local time to UTC, so the time shown is the stamp less this value: with -150,
    // 22:00 on April 30 gains two and a half hours and becomes 00:30 on May 1.
    INT16 ClockZone;
    const char* Shown;
  } Cases[] = {
      {{.Year = 2024, .Month = 3, .Day = 1, .Minute = 5}, 60, "02/29/2024  23:05"},
      {{.Year = 2023, .Month = 3, .Day = 1, .Minute = 5}, 60, "02/28/2023  23:05"},
      {{.Year = 2024, .Month = 1, .Day = 1, .Minute = 5}, 60, "12/31/2023  23:05"},
      {{.Year = 2024, .Month = 12, .Day = 31, .Hour = 23, .Minute = 30}, -60, "01/01/2025  00:30"},
      {{.Year = 2024, .Month = 4, .Day = 30, .Hour = 22}, -150, "05/01/2024  00:30"},
  };
  for (const auto& [Stamped, ClockZone, Shown] : Cases) {
    // touch takes its time from the clock, so the clock first holds the stamp and is then moved to
    // the zone under test.
    SetClock(Stamped);
    Shell("touch d\\f");
    SetClock({.Year = 2025, .Month = 6, .Day = 1, .TimeZone = ClockZone});
    EXPECT_TRUE(Shell("ls d\\f").contains(Shown)) << Shown;
  }
  EXPECT_EQ(Shell("touch none"), "touch: Invalid argument - 'none'\n");
}

// Times as U-Boot's FAT reports them (each month doubled, and none at all for files it wrote) and others out of UEFI's
// ranges are shown as they came, in a zone an hour behind the clock's; a time within the ranges is converted.
TEST_F(Listing, TimesOutOfRangeAreShownAsTheyCame) {
  WriteFile("f", "");
  static EFI_TIME mListed;
  ChangeListedTimes([](EFI_TIME& Time) { Time = mListed; });
  EFI_TIME Clock = {.Year = 2025, .Month = 6, .Day = 1, .TimeZone = 60};
  ASSERT_SUCCESS(gRT->SetTime(&Clock));
  // Fields left out are zero, the zone included. The clock's zone of 60 moves a converted time
  // back an hour, so the last case goes from 00:30 on March 1 to 23:30 on February 28. A zone of
  // 1441 is one minute past the limit.
  const struct {
    EFI_TIME Listed;
    const char* Shown;
  } Cases[] = {
      {{.Year = 2026, .Month = 24, .Day = 29, .Hour = 18}, "24/29/2026  18:00"},
      {{.Year = 2025, .Month = 2, .Day = 31, .Hour = 22, .Minute = 58}, "02/31/2025  22:58"},
      {{.Year = 1980}, "00/00/1980  00:00"},
      {{.Year = 2025, .Month = 3, .Day = 0, .Minute = 30}, "03/00/2025  00:30"},
      {{.Year = 2025, .Month = 1, .Day = 1, .Hour = 24, .Minute = 30}, "01/01/2025  24:30"},
      {{.Year = 2025, .Month = 1, .Day = 1, .Second = 60}, "01/01/2025  00:00"},
      {{.Year = 2025, .Month = 1, .Day = 1, .TimeZone = 1441}, "01/01/2025  00:00"},
      {{.Year = 2025, .Month = 3, .Day = 1, .Minute = 30}, "02/28/2025  23:30"},
  };
  for (const auto& [Listed, Shown] : Cases) {
    mListed = Listed;
    EXPECT_TRUE(Shell("ls f").contains(Shown)) << Shown;
  }
}

TEST_F(Listing, CtrlCStopsARecursiveListing) {
  for (const auto* Name : {"d1/f", "d2/f", "d3/f"})
    WriteFile(Name, "");
  StartShell();
  // The keyboard is only looked at while time passes, so each directory takes some to open.
  static decltype(EFI_SHELL_PROTOCOL::OpenFileList) OpenFileList;
  OpenFileList = std::exchange(ShellProtocol().OpenFileList, [](auto... Arguments) {
    gBS->Stall(100'000);
    return OpenFileList(Arguments...);
  });
  Term().Strike(Key::Ctrl('c'), "Directory of: FS0:\\d1\\");
  const std::string Shown = Ls("-r");
  EXPECT_TRUE(Shown.contains("Directory of: FS0:\\d1\\")) << Shown;
  // The listing of the root names d2 as an entry without a backslash, so this matches nothing but
  // the header of d2's own section.
  EXPECT_FALSE(Shown.contains("d2\\")) << Shown;
  EXPECT_EQ(LastError(), SHELL_ABORTED);
  ShellProtocol().OpenFileList = OpenFileList;
}

TEST_F(Listing, TypeShowsOnlyWhatIsPrintable) {
  // With the "\n" added in the table, a line end is split after byte 4096. It must still come out
  // as one "\r\n", without a second "\r".
  const std::string FullChunk = std::string(4095, 'x') + "\r";
  // A lone "\n" gains a "\r", other control characters and bytes above ASCII become ".", and %H is
  // not taken as a format. With -a the two bytes of the byte order mark and the zero byte after
  // the letter show as dots. With -u the odd fifth byte is dropped.
  const struct {
    std::string Content;
    const char* Option;
    std::string Shown;
  } Cases[] = {
      {"a\nb\r\n\x1B\xE9%H", "", "a\r\nb\r\n..%H"},
      {UnicodeFile("é\t\n"), "", "é.\r\n"},
      {UnicodeFile("a"), "-a", "..a."},
      {"a\0b\0c"s, "-u", "ab"},
      {FullChunk + "\n", "", FullChunk + "\n"},
  };
  for (const auto& [Content, Option, Shown] : Cases) {
    WriteFile("f", Content);
    Shell("type f "s + Option + " > out");
    EXPECT_EQ(ReadFile("out"), UnicodeFile(Shown + "\r\n"));
  }
  // Each read fails in turn: first those that find the file, then its own.
  NthFailure& Reads = AttachVolume().Faults.Read;
  bool FailedWhileTyping = false;
  // The loop ends at the first Nth that type does not reach, which shows that each of its reads
  // has failed once. The fault is looked at before it is cleared, since clearing it loses the
  // answer.
  for (UINTN Nth = 1;; ++Nth) {
    Reads = Nth;
    const std::string Said = Shell("type f");
    const bool Struck = !Reads.Pending();
    Reads = 0;
    if (!Struck)
      break;
    // This status marks a failure in the file's own reads, while one in finding the file gives
    // SHELL_NOT_FOUND. Without the flag, the test could pass with no failure while typing.
    FailedWhileTyping |= LastError() == SHELL_INVALID_PARAMETER;
    EXPECT_TRUE(LastError() == SHELL_NOT_FOUND || Said.ends_with("\ntype: Operation was not successful on 'f'\n"))
        << Said;
  }
  EXPECT_TRUE(FailedWhileTyping);
  MakeDirectory("d");
  // The directory ends the command, so nothing of f is shown after it.
  EXPECT_EQ(Shell("cat d f"), "type: 'd' is a directory\n");
  EXPECT_EQ(Shell("type none"), "type: Cannot open file - 'none'\n");
  EXPECT_EQ(Shell("type -a -u"), "type: Invalid argument - '-a & -u'\n");
}

}  // namespace
