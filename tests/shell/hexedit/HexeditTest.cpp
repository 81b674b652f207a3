// hexedit as its user meets it: keys typed, the screen read back, and the bytes that end up in files, on disks and in
// memory.
#include <filesystem>

#include "platform/host/devices/storage/Disk.h"
#include "platform/host/devices/storage/Volume.h"
#include "tests/support/shell/CommandTest.h"
#include "uefi/protocol/BlockIo.h"
#include "uefi/protocol/SimplePointer.h"
#include "uefi/protocol/SimpleTextOutput.h"

namespace {

using namespace std::string_literals;

const std::string kSixteen = "0123456789ABCDEF";
constexpr UINTN kStatusRow = 24;
const std::string kHelpField = "|OVR|   Help: Ctrl-E";

class Hexedit : public CommandTest {
 protected:
  using CommandTest::CommandTest;

  // Starts the editor. What it gives is what the shell printed, which is the screen while the editor runs.
  std::string Edit(std::string_view Arguments) { return Shell("hexedit " + std::string(Arguments)); }

  std::string Row(UINTN Number) { return Term().Row(Number); }
  std::string Title() { return Row(0); }
  // The message on the status bar, without the fields at its right.
  std::string Status() {
    std::string Bar = Row(kStatusRow);
    if (Bar.ends_with(kHelpField))
      Bar.erase(Bar.size() - kHelpField.size());
    Bar.erase(Bar.find_last_not_of(' ') + 1);
    return Bar.starts_with("  ") ? Bar.substr(2) : Bar;
  }

  // Saves under the buffer's own name, and leaves.
  void SaveAndExit() {
    Answer(Key::Ctrl('s') + Key::Enter + Key::Ctrl('q'));
    EXPECT_TRUE(IsAtPrompt()) << Term().Rows();
  }

  // The lines of bytes stop before the last column, where a console would go on to the next row, and nothing
  // scrolls.
  void ExpectLinesInBounds() {
    for (const std::string& Overrun : Term().Overruns)
      EXPECT_FALSE(Overrun.starts_with("scrolled") || Overrun.starts_with("wrapped after: 000000")) << Overrun;
  }

  // Whether every cell of a row from First to Last has the swapped colours of the bars.
  bool IsSwapped(UINTN RowNumber, UINTN First, UINTN Last) {
    for (UINTN Column = First; Column <= Last; ++Column)
      if (Term().At(Column - 1, RowNumber).Attribute != EFI_TEXT_ATTR(EFI_BLACK, EFI_LIGHTGRAY))
        return false;
    return true;
  }
};

// A line on the screen: the offset, the bytes in two halves of eight, then the characters from column 60.
std::string Line(std::string_view Offset, std::string_view Hex, std::string_view Characters) {
  std::string Shown = std::string(Offset) + ' ' + std::string(Hex);
  Shown.resize(59, ' ');
  return Shown + std::string(Characters);
}

TEST_F(Hexedit, ShowsOffsetsDigitsAndCharacters) {
  WriteFile("a.bin", kSixteen + std::string("\x01\x7F\xE9%H ^", 7));
  Edit("a.bin");
  EXPECT_EQ(Title(), "UEFI HEXEDIT a.bin");
  EXPECT_EQ(Row(1), Line("00000000", "30 31 32 33 34 35 36 37  38 39 41 42 43 44 45 46", kSixteen));
  // Below 32 is ".", and so are DEL and the C1 controls, which a terminal would act on.
  EXPECT_EQ(Row(2), Line("00000010", "01 7F E9 25 48 20 5E", "..é%H ^"));
  EXPECT_EQ(Row(3), "");
  EXPECT_EQ(Status(), "2 Lines Read");
  EXPECT_TRUE(Row(kStatusRow).ends_with(kHelpField));
  ExpectLinesInBounds();
  Answer(Key::Ctrl('q'));
  EXPECT_TRUE(IsAtPrompt());
  EXPECT_EQ(LastError(), SHELL_SUCCESS);

  // A whole line is followed by an empty one, where the next byte can be typed; an empty file is that line alone.
  const struct {
    std::string Content;
    std::string Status;
    std::vector<std::string> Rows;
  } Cases[] = {
      {kSixteen,
       "2 Lines Read",
       {Line("00000000", "30 31 32 33 34 35 36 37  38 39 41 42 43 44 45 46", kSixteen), "00000010"}},
      {"", "1 Lines Read", {"00000000", ""}},
  };
  for (const auto& [Content, Said, Rows] : Cases) {
    WriteFile("b.bin", Content);
    Edit("b.bin");
    EXPECT_EQ(Status(), Said);
    for (UINTN Index = 0; Index < Rows.size(); ++Index)
      EXPECT_EQ(Row(1 + Index), Rows[Index]) << Index;
    Answer(Key::Ctrl('q'));
  }
}

// Each case starts on the same file, types its keys, saves and leaves.
TEST_F(Hexedit, KeysMoveTheCursorAndDigitsChangeBytes) {
  const std::string Start = kSixteen + "GH";
  const struct {
    std::string Keys;
    std::string Saved;
  } Cases[] = {
      {"41", "A123456789ABCDEFGH"},
      {"4" + Key::Right + "5", std::string("\x04\x15", 2) + "23456789ABCDEFGH"},  // Right goes to the high digit.
      {Key::Down + "7", kSixteen + "wH"},
      {Key::Up + "41", "A123456789ABCDEFGH"},         // No line above the first.
      {Key::End + "93", "0123456789ABCDEisH"},        // End of a whole line is its last low digit.
      {Key::Down + Key::End + "AB", Start + "\xAB"},  // End of a short line is the free place after it.
      {Key::Down + Key::Left + "0", "0123456789ABCDE`GH"},
      {Key::Right + Key::Right + Key::Home + "5", "\x05" + Start.substr(1)},
      {Key::PageDown + "0", kSixteen + "pH"},
      {Key::PageDown + Key::PageUp + "2", "\x02" + Start.substr(1)},
      {Key::Delete, "123456789ABCDEFGH"},
      {Key::Backspace + Key::Left + "3", "\x03" + Start.substr(1)},  // Nothing before the first byte.
      {Key::Down + Key::End + Key::Backspace, kSixteen + "G"},
      {Key::Down + Key::End + Key::Delete + Key::Right + "1", Start + "\x01"},  // Nothing at or past the free end.
      // Enter asks for memory to open, and Esc leaves the question.
      {Key::Right + "zx" + Key::Enter + Key::Tab + Key::Esc + "6", "0\x16" + Start.substr(2)},
  };
  for (const auto& [Keys, Saved] : Cases) {
    WriteFile("a.bin", Start);
    Edit("a.bin");
    Answer(Keys);
    SaveAndExit();
    EXPECT_EQ(ReadFile("a.bin"), Saved) << testing::PrintToString(Keys);
  }
}

TEST_F(Hexedit, TypingPastTheLastByteGrowsTheFile) {
  WriteFile("a.bin", kSixteen);
  Edit("a.bin");
  Answer(Key::Down + "7");
  EXPECT_EQ(Row(2), Line("00000010", "07", "."));
  EXPECT_EQ(Title(), "UEFI HEXEDIT a.bin                  Modified");
  // A file may change its length: there is no warning.
  EXPECT_EQ(Status(), "");
  Answer("E" + Key::Ctrl('s'));
  EXPECT_EQ(Row(kStatusRow), "File to Save: [a.bin]");
  Answer(Key::Enter);
  EXPECT_EQ(Status(), "2 Lines Wrote");
  EXPECT_EQ(Title(), "UEFI HEXEDIT a.bin");
  Answer(Key::Ctrl('q'));
  EXPECT_EQ(ReadFile("a.bin"), kSixteen + "\x7E");
}

// Bytes taken from the end of the buffer take the emptied line off the screen with them.
TEST_F(Hexedit, RemovedBytesTakeTheirLineAlong) {
  const std::string Second = Line("00000010", "30 31 32 33 34 35 36 37  38 39 41 42 43 44 45", "0123456789ABCDE");
  const struct {
    std::string Keys;
    std::vector<std::string> Rows;
  } Cases[] = {
      {Key::Down + Key::Down + Key::Backspace, {Second, ""}},
      {Key::Down + Key::F4 + Key::End + Key::F5 + Key::Down + Key::F6, {"00000010", ""}},
  };
  for (const auto& [Keys, Rows] : Cases) {
    WriteFile("a.bin", kSixteen + kSixteen);
    Edit("a.bin");
    Answer(Keys);
    for (UINTN Index = 0; Index < Rows.size(); ++Index)
      EXPECT_EQ(Row(2 + Index), Rows[Index]) << testing::PrintToString(Keys) << Index;
    Answer(Key::Ctrl('q') + "n");
  }
}

TEST_F(Hexedit, MessagesLastUntilTheNextKey) {
  WriteFile("a.bin", "ab");
  Edit("a.bin");
  const struct {
    std::string Keys, Said;
  } Cases[] = {
      {Key::Insert, "Unknown Command"},
      {Key::Right, ""},
      {Key::Ctrl('b'), "Unknown Command"},
      {Key::F11, "Unknown Command"},
      {Key::Ctrl('x'), "No Block is Selected"},
      {Key::Ctrl('v'), "Nothing to Paste"},
      {Key::Ctrl('g') + "2" + Key::Enter, "Invalid Offset"},
      {Key::Ctrl('g') + Key::Enter + "zz" + Key::Enter, "Invalid Offset"},
      {Key::Ctrl('g') + Key::Esc, ""},
      {Key::End + Key::F4, "Invalid Block Start"},
      {Key::F5, "Invalid Block End"},
  };
  for (const auto& [Keys, Said] : Cases) {
    Answer(Keys);
    EXPECT_EQ(Status(), Said) << testing::PrintToString(Keys);
  }
  Answer(Key::Ctrl('q'));
}

TEST_F(Hexedit, GoToOffsetTakesHexadecimal) {
  WriteFile("a.bin", kSixteen + kSixteen + "xyz");
  Edit("a.bin");
  Answer(Key::Ctrl('g'));
  EXPECT_EQ(Row(kStatusRow), "Go To Offset:");
  Answer("22" + Key::Enter + "0");
  Answer(Key::F1 + "1f" + Key::Enter + "1");
  SaveAndExit();
  EXPECT_EQ(ReadFile("a.bin"), kSixteen + "0123456789ABCDE" + "a" + "xy" + "\xA0");
}

TEST_F(Hexedit, CutAndPasteMoveABlock) {
  WriteFile("a.bin", kSixteen + "ghijklmnop");
  Edit("a.bin");
  Answer(Key::Right + Key::Right + Key::Ctrl('t') + Key::Right + Key::Right + Key::Ctrl('d'));
  // The selection is in swapped colours, from the first byte's high digit to the last byte's low digit.
  EXPECT_TRUE(IsSwapped(1, 16, 23));
  EXPECT_FALSE(IsSwapped(1, 15, 15));
  EXPECT_FALSE(IsSwapped(1, 24, 24));
  Answer(Key::Ctrl('x'));
  EXPECT_EQ(Row(1), Line("00000000", "30 31 35 36 37 38 39 41  42 43 44 45 46 67 68 69", "0156789ABCDEFghi"));
  EXPECT_FALSE(IsSwapped(1, 16, 23));
  Answer(Key::Ctrl('g') + "10" + Key::Enter + Key::Ctrl('v'));
  // The cursor is on the first byte after the pasted ones.
  Answer("7");
  SaveAndExit();
  EXPECT_EQ(ReadFile("a.bin"), "0156789ABCDEFghi234"s + '\xA7' + "klmnop");

  // A selection can run over several lines, and the clipboard lasts for more than one paste.
  WriteFile("b.bin", kSixteen + kSixteen);
  Edit("b.bin");
  Answer(Key::End + Key::F4 + Key::Down + Key::Home + Key::F5 + Key::F6);
  EXPECT_EQ(Row(1), Line("00000000", "30 31 32 33 34 35 36 37  38 39 41 42 43 44 45 31", "0123456789ABCDE1"));
  Answer(Key::Home + Key::F7 + Key::F7);
  SaveAndExit();
  EXPECT_EQ(ReadFile("b.bin"), "F0F0" + kSixteen.substr(0, 15) + kSixteen.substr(1));

  // A cursor after the cut bytes stays on its byte.
  WriteFile("c.bin", "0123456789ABCDEFGHIJ");
  Edit("c.bin");
  Answer(Key::Ctrl('g') + "5" + Key::Enter + Key::F4 + Key::Ctrl('g') + "9" + Key::Enter + Key::F5);
  Answer(Key::Ctrl('g') + "C" + Key::Enter + Key::F6 + "0");
  SaveAndExit();
  EXPECT_EQ(ReadFile("c.bin"), "01234AB0DEFGHIJ");
}

TEST_F(Hexedit, SavesUnderAnotherName) {
  WriteFile("a.bin", "old");
  WriteFile("b.bin", "bee");
  WriteFile("ro.bin", "ro");
  Shell("attrib +r ro.bin");
  Edit("a.bin");
  Answer("F" + Key::F2 + "ro.bin" + Key::Enter);
  EXPECT_EQ(Status(), "Access Denied");
  Answer(Key::F2 + "a|b" + Key::Enter);
  EXPECT_EQ(Status(), "Invalid File Name");
  // The answer to the question about an existing file is one letter, and no other key counts.
  Answer(Key::F2 + "B.BIN" + Key::Enter + "x" + "n");
  EXPECT_EQ(ReadFile("b.bin"), "bee");
  Answer(Key::F2 + "b.bin" + Key::Enter + "c");
  Answer(Key::F2 + "b.bin" + Key::Enter + Key::Esc);
  EXPECT_EQ(ReadFile("b.bin"), "bee");
  Answer(Key::F2 + "b.bin" + Key::Enter + "y");
  EXPECT_EQ(ReadFile("b.bin"), "\xFFld");
  EXPECT_EQ(Title(), "UEFI HEXEDIT b.bin");
  // The saved copy is the buffer's file from now on; the old one is as it was.
  Answer("0" + Key::F2 + Key::Enter);
  EXPECT_EQ(ReadFile("b.bin"), "\xF0ld");
  Answer(Key::F2 + "new.bin" + Key::Enter + Key::F3);
  EXPECT_EQ(ReadFile("new.bin"), "\xF0ld");
  EXPECT_EQ(ReadFile("a.bin"), "old");
  EXPECT_EQ(ReadFile("ro.bin"), "ro");

  // The prompt shows a long name cut to fifty characters.
  const std::string Long = std::string(60, 'n') + ".bin";
  WriteFile(Long, "x");
  Edit(Long);
  Answer(Key::F2);
  EXPECT_EQ(Row(kStatusRow), "File to Save: [" + std::string(31, 'n') + "...]");
  Answer(Key::Esc + Key::F3);
}

// The old file is set aside and comes back whatever write fails, also where files cannot be renamed.
TEST_F(Hexedit, AFailedSaveKeepsTheOldFileAndTheChanges) {
  Volume& Files = AttachVolume();
  for (const bool CannotRename : {false, true}) {
    Files.Faults.CannotRenameOrResize = CannotRename;
    for (UINTN Nth = 1; Nth <= 3; ++Nth) {
      WriteFile("a.bin", "old content");
      Edit("a.bin");
      Answer("4");
      Files.Faults.Write = Nth;
      Answer(Key::Ctrl('s') + Key::Enter);
      const bool Struck = !Files.Faults.Write.Pending();
      Files.Faults.Write = 0;
      if (!Struck) {
        Answer(Key::Ctrl('q'));
        EXPECT_EQ(ReadFile("a.bin"), "\xF4ld content");
        break;
      }
      SCOPED_TRACE(testing::Message() << "write " << Nth << (CannotRename ? ", cannot rename" : ""));
      EXPECT_EQ(ReadFile("a.bin"), "old content");
      EXPECT_EQ(Status(), "Write File Failed");
      EXPECT_TRUE(Title().ends_with("Modified"));
      // Leaving asks again, and a save that works then writes the changes.
      Answer(Key::Ctrl('q'));
      EXPECT_EQ(Row(kStatusRow), "Buffer modified. Save (Yes/No/Cancel) ?");
      Answer("y");
      EXPECT_TRUE(IsAtPrompt());
      EXPECT_EQ(ReadFile("a.bin"), "\xF4ld content");
    }
  }
  for (const auto& Entry : std::filesystem::directory_iterator(VolumeDirectory().Path()))
    EXPECT_FALSE(Entry.path().filename().string().starts_with("KEPT")) << Entry.path();
}

// An allocation of an editing session fails, one in every few in turn. The editor goes on or ends with the reason, and
// the file is the old one or the new one.
TEST_F(Hexedit, FailedAllocationsLeaveTheFileWhole) {
  constexpr UINT64 kStride = 7;
  const std::string Changed = kSixteen + "\x12";
  for (UINT64 Nth = 1;; Nth += kStride) {
    WriteFile("a.bin", kSixteen);
    Edit("a.bin");
    const UINT64 Before = AllocationCount();
    FailAllocation(Nth);
    // Once the editor has ended, the rest of the keys would go to the shell.
    for (const std::string& Keys : {Key::Down, "1"s, "2"s, Key::F2, Key::Enter, Key::F3, Key::F3, "n"s})
      if (Title().starts_with("UEFI HEXEDIT"))
        Answer(Keys);
    FailAllocation(0);
    const bool Struck = AllocationCount() - Before >= Nth;
    Shell("");
    ASSERT_TRUE(IsAtPrompt()) << Nth << Term().Rows();
    const std::string Now = ReadFile("a.bin");
    EXPECT_TRUE(Now == kSixteen || Now == Changed) << Nth;
    if (!Struck) {
      EXPECT_EQ(Now, Changed);
      break;
    }
  }
}

TEST_F(Hexedit, LeavingAsksAboutChanges) {
  WriteFile("a.bin", "abc");
  Edit("a.bin");
  Answer("1" + Key::Ctrl('q'));
  EXPECT_EQ(Row(kStatusRow), "Buffer modified. Save (Yes/No/Cancel) ?");
  Answer("c");
  EXPECT_FALSE(IsAtPrompt());
  Answer(Key::Ctrl('q') + Key::Esc);
  EXPECT_FALSE(IsAtPrompt());
  Answer(Key::Ctrl('q') + "N");
  EXPECT_TRUE(IsAtPrompt());
  EXPECT_EQ(ReadFile("a.bin"), "abc");

  // A read-only file cannot be saved: leaving with Y stays, so that the changes are not lost unseen.
  Shell("attrib +r a.bin");
  Edit("a.bin");
  Answer("1" + Key::Ctrl('q') + "y");
  EXPECT_EQ(Status(), "Read Only File Can Not Be Saved");
  EXPECT_FALSE(IsAtPrompt());
  Answer(Key::Ctrl('q') + "n");
  EXPECT_EQ(ReadFile("a.bin"), "abc");
}

TEST_F(Hexedit, ANewFileExistsOnlyOnceSaved) {
  Edit("new.bin");
  EXPECT_EQ(Row(1), "00000000");
  EXPECT_FALSE(HasFile("new.bin"));
  Answer("c0ff" + Key::Ctrl('q') + "y");
  EXPECT_EQ(ReadFile("new.bin"), "\xC0\xFF");

  // Without a name the editor makes one up.
  WriteFile("NewFile0.bin", "");
  Edit("");
  EXPECT_EQ(Title(), "UEFI HEXEDIT NewFile1.bin");
  Answer("1" + Key::Ctrl('q') + "y");
  EXPECT_EQ(ReadFile("NewFile1.bin"), "\x01");
}

TEST_F(Hexedit, OpensOtherFilesFromTheEditor) {
  WriteFile("a.bin", "a");
  WriteFile("b.bin", "b");
  MakeDirectory("dir");
  Edit("a.bin");
  Answer("1" + Key::Ctrl('o'));
  EXPECT_EQ(Row(kStatusRow), "Buffer modified. Save (Yes/No/Cancel) ?");
  Answer("c");
  EXPECT_TRUE(Title().ends_with("Modified"));
  Answer(Key::Ctrl('o') + "y" + Key::Enter + "b.bin" + Key::Enter);
  EXPECT_EQ(ReadFile("a.bin"), "\x11");
  EXPECT_EQ(Title(), "UEFI HEXEDIT b.bin");
  EXPECT_EQ(Status(), "1 Lines Read");
  Answer(Key::F8 + "dir" + Key::Enter);
  EXPECT_EQ(Status(), "Read error on file dir: Invalid Parameter");
  EXPECT_EQ(Title(), "UEFI HEXEDIT b.bin");
  Answer(Key::F8 + "a?" + Key::Enter);
  EXPECT_EQ(Status(), "Invalid File Name");
  Answer(Key::F3);
  EXPECT_TRUE(IsAtPrompt());

  // A directory named on the command line ends the editor with the reason.
  Expect({{"hexedit dir", "Read error on file dir: Invalid Parameter\n", SHELL_UNSUPPORTED}});
}

TEST_F(Hexedit, CommandLineErrors) {
  Expect({
      {"hexedit a.bin b.bin", "hexedit: Too many arguments.\n", SHELL_INVALID_PARAMETER},
      {"hexedit -f", "hexedit: Too few arguments.\n", SHELL_INVALID_PARAMETER},
      {"hexedit -f \"a|b\"", "hexedit: Invalid argument - 'a|b'\n", SHELL_INVALID_PARAMETER},
      {"hexedit -d blk0: 0", "hexedit: Too few arguments.\n", SHELL_INVALID_PARAMETER},
      {"hexedit -d blk0: 0 1 2", "hexedit: Too many arguments.\n", SHELL_INVALID_PARAMETER},
      {"hexedit -d blk0: zz 1", "hexedit: Missing argument for flag - '-d'\n", SHELL_INVALID_PARAMETER},
      {"hexedit -m 1000", "hexedit: Too few arguments.\n", SHELL_INVALID_PARAMETER},
      {"hexedit -m 1000 qq", "hexedit: Missing argument for flag - '-m'\n", SHELL_INVALID_PARAMETER},
      // Memory is addressed with 32 bits: a range that would pass 4 GiB is refused, not cut.
      {"hexedit -m 0xFFFFFFF0 0x11", "hexedit: Invalid argument - '0x11'\n", SHELL_INVALID_PARAMETER},
      {"hexedit -m 0x100000000 1", "hexedit: Invalid argument - '0x100000000'\n", SHELL_INVALID_PARAMETER},
      {"hexedit -m 0x1000 0", "hexedit: Invalid argument - '0'\n", SHELL_INVALID_PARAMETER},
      {"hexedit -x", "hexedit: Unknown flag - '-x'\n", SHELL_INVALID_PARAMETER},
  });
}

TEST_F(Hexedit, WithoutACurrentDirectory) {
  StartBareShell(u"-nostartup -noversion");
  Expect({
      {"hexedit", "hexedit: Current directory not specified.\n", SHELL_NOT_FOUND},
      {"hexedit a.bin", "hexedit: Current directory not specified.\n", SHELL_INVALID_PARAMETER},
  });
}

TEST_F(Hexedit, HelpShowsTheKeys) {
  WriteFile("a.bin", kSixteen);
  Edit("a.bin");
  Answer(Key::Ctrl('e'));
  EXPECT_EQ(Row(3), "Control Key   Function Key   Command");
  EXPECT_EQ(Row(5), "Ctrl-G        F1             Go To Offset");
  EXPECT_EQ(Row(14), "Ctrl-M        F10            Open Memory");
  EXPECT_EQ(Row(16), "Use Ctrl-W to exit this help");
  EXPECT_EQ(Term().At(0, 5).Attribute, EFI_YELLOW);
  // Every other key is read and forgotten.
  Answer("12" + Key::Ctrl('q'));
  EXPECT_EQ(Row(16), "Use Ctrl-W to exit this help");
  Answer(Key::Ctrl('w'));
  EXPECT_EQ(Row(1), Line("00000000", "30 31 32 33 34 35 36 37  38 39 41 42 43 44 45 46", kSixteen));
  EXPECT_EQ(Row(5), "");
  ExpectLinesInBounds();
  Answer(Key::Ctrl('q'));
  EXPECT_TRUE(IsAtPrompt());
}

class HexeditOnANarrowScreen : public Hexedit {
 protected:
  HexeditOnANarrowScreen() : Hexedit(TestMachineOptions{.Screen = ScreenSize{40, 10}}) {}
};

// What does not fit is cut at the right edge, and the screen never wraps or scrolls.
TEST_F(HexeditOnANarrowScreen, ShowsWhatFits) {
  std::string Bytes;
  for (int Index = 0; Index < 200; ++Index)
    Bytes += static_cast<char>('A' + Index % 26);
  WriteFile("a.bin", Bytes);
  Edit("a.bin");
  EXPECT_EQ(Row(1), "00000000 41 42 43 44 45 46 47 48  49 4A");
  Answer(Key::PageDown + Key::PageDown + "4" + Key::End + Key::Ctrl('e'));
  Answer(Key::Ctrl('w'));
  // The second page shows lines 9 to 16, of which the last three do not exist.
  EXPECT_EQ(Row(1), "00000080 59 5A 41 42 43 44 45 46  47 48");
  EXPECT_EQ(Row(5), "000000C0 B4 4C 4D 4E 4F 50 51 52");
  EXPECT_EQ(Row(6), "");
  ExpectLinesInBounds();
  Answer(Key::Ctrl('q') + "n");
  EXPECT_TRUE(IsAtPrompt());
}

class HexeditOnDisk : public Hexedit {
 protected:
  HexeditOnDisk() {
    Files.Write("disk", std::string(512, 'a') + std::string(512, 'b') + std::string(512, 'c') + std::string(512, 'd'));
    Drive = &Attach<Disk>(Files / "disk");
  }
  std::string Blocks() { return Files.Read("disk"); }

  const ScratchDirectory Files;
  Disk* Drive = nullptr;
};

TEST_F(HexeditOnDisk, EditsBlocksAndWritesAsManyAsItRead) {
  Edit("-d blk0: 1 2");
  EXPECT_EQ(Title(), "UEFI HEXEDIT blk0:                  Offset 1 | Size 2");
  EXPECT_EQ(Row(1), Line("00000000", "62 62 62 62 62 62 62 62  62 62 62 62 62 62 62 62", std::string(16, 'b')));
  EXPECT_EQ(Status(), "65 Lines Read");
  // Removing a byte warns once: the disk keeps its length.
  Answer("41" + Key::Delete);
  EXPECT_EQ(Status(), "Disk/Mem Buffer Length should not be changed");
  Answer(Key::Delete);
  EXPECT_EQ(Status(), "");
  Answer(Key::Ctrl('s'));
  EXPECT_EQ(Row(kStatusRow), "Dangerous to save disk/mem buffer. Save (Yes/No/Cancel) ?");
  Answer("n");
  EXPECT_EQ(Blocks().substr(512, 512), std::string(512, 'b'));
  Answer(Key::Ctrl('s') + "y");
  EXPECT_EQ(Blocks(), std::string(512, 'a') + "A" + std::string(509, 'b') + std::string(512, 'c') +
                          std::string("\0\0", 2) + std::string(512, 'd'));
  EXPECT_EQ(Title(), "UEFI HEXEDIT blk0:                  Offset 1 | Size 2");
  Answer(Key::Ctrl('q'));
  EXPECT_TRUE(IsAtPrompt());
}

// The range must lie on the medium, and its end and byte count must not wrap.
TEST_F(HexeditOnDisk, RangesMustLieOnTheMedium) {
  const struct {
    std::string Range;
    bool Accepted;
  } Cases[] = {
      {"3 1", true},
      {"0 4", true},
      {"0 5", false},
      {"4 1", false},
      {"1 0", false},
      {"2 0xFFFFFFFFFFFFFFFE", false},
      {"0x8000000000000000 0x8000000000000001", false},
  };
  for (const auto& [Range, Accepted] : Cases) {
    const std::string Said = Edit("-d blk0: " + Range);
    if (Accepted) {
      EXPECT_TRUE(Title().starts_with("UEFI HEXEDIT blk0:")) << Range;
      Answer(Key::Ctrl('q'));
    } else {
      EXPECT_EQ(Said, "Invalid Offset + Size\n") << Range;
      EXPECT_EQ(LastError(), SHELL_UNSUPPORTED);
    }
  }
  Expect({{"hexedit -d blk9: 0 1", "Cannot Find Device\n", SHELL_UNSUPPORTED}});

  // On a medium big enough for any range, a byte count that passes 64 bits is refused all the same.
  EFI_BLOCK_IO_MEDIA& Media = *Find<EFI_BLOCK_IO_PROTOCOL>(Drive->Handle())->Media;
  const EFI_BLOCK_IO_MEDIA Real = Media;
  Media.BlockSize = 1u << 28;
  Media.LastBlock = MAX_UINT64 - 1;
  Expect({{"hexedit -d blk0: 0 0x1000000000", "Invalid Offset + Size\n", SHELL_UNSUPPORTED}});
  Media = Real;
}

TEST_F(HexeditOnDisk, TabAsksForABlockDevice) {
  WriteFile("a.bin", "file");
  Edit("a.bin");
  Answer(Key::Tab);
  EXPECT_EQ(Row(kStatusRow), "Block Device to Open:");
  Answer(Key::Enter + "blk0:" + Key::Enter);
  EXPECT_EQ(Row(kStatusRow), "First Block No.:");
  Answer("zz" + Key::Enter + "2" + Key::Enter);
  EXPECT_EQ(Row(kStatusRow), "Number of Blocks:");
  Answer("0" + Key::Enter + "1" + Key::Enter);
  EXPECT_EQ(Title(), "UEFI HEXEDIT blk0:                  Offset 2 | Size 1");
  EXPECT_EQ(Row(1), Line("00000000", "63 63 63 63 63 63 63 63  63 63 63 63 63 63 63 63", std::string(16, 'c')));
  // A range off the medium keeps what was open.
  Answer(Key::F9 + "blk0:" + Key::Enter + "3" + Key::Enter + "2" + Key::Enter);
  EXPECT_EQ(Title(), "UEFI HEXEDIT blk0:                  Offset 2 | Size 1");
  Answer(Key::F9 + "blk0:" + Key::Enter + Key::Esc);
  EXPECT_EQ(Title(), "UEFI HEXEDIT blk0:                  Offset 2 | Size 1");
  Answer(Key::Ctrl('q'));
}

class HexeditInMemory : public Hexedit {
 protected:
  HexeditInMemory() {
    EXPECT_SUCCESS(gBS->AllocatePages(AllocateMaxAddress, EfiBootServicesData, 1, &Page));
    PlatMemCopy(Bytes(), "memory bytes....and more", 24);
  }
  ~HexeditInMemory() override { gBS->FreePages(Page, 1); }
  char* Bytes() { return reinterpret_cast<char*>(Page); }
  std::string Address(UINTN Offset = 0) {
    char Text[17] = {};
    std::snprintf(Text, sizeof Text, "%llX", static_cast<unsigned long long>(Page + Offset));
    return Text;
  }

  EFI_PHYSICAL_ADDRESS Page = MAX_UINT32;
};

TEST_F(HexeditInMemory, EditsMemoryThroughTheProcessor) {
  Edit("-m 0x" + Address() + " 0x14");
  EXPECT_EQ(Title(), "UEFI HEXEDIT Offset " + Address() + " | Size 14");
  EXPECT_EQ(Row(1), Line("00000000", "6D 65 6D 6F 72 79 20 62  79 74 65 73 2E 2E 2E 2E", "memory bytes...."));
  // Memory keeps its length: a cut byte is written back as zero, and one added past the end is not written.
  Answer(Key::Delete + "4D" + Key::Ctrl('s') + "y");
  EXPECT_EQ(std::string(Bytes(), 24), std::string("Mmory bytes....and \0", 20) + "more");
  Answer(Key::Ctrl('g') + "12" + Key::Enter + Key::Right + "7E41" + Key::Ctrl('s') + "y");
  EXPECT_EQ(std::string(Bytes(), 24), "Mmory bytes....and ~more");
  Answer(Key::Ctrl('q'));
  EXPECT_TRUE(IsAtPrompt());
}

TEST_F(HexeditInMemory, EnterAsksForARange) {
  WriteFile("a.bin", "file");
  Edit("a.bin");
  Answer(Key::Enter);
  EXPECT_EQ(Row(kStatusRow), "Starting Offset:");
  Answer(Address(4) + Key::Enter + "0" + Key::Enter + "8" + Key::Enter);
  EXPECT_EQ(Row(1), Line("00000000", "72 79 20 62 79 74 65 73", "ry bytes"));
  // A range past 4 GiB is refused here as on the command line.
  Answer(Key::F10 + "FFFFFFF0" + Key::Enter + "11" + Key::Enter);
  EXPECT_EQ(Status(), "Invalid parameter");
  EXPECT_EQ(Row(1), Line("00000000", "72 79 20 62 79 74 65 73", "ry bytes"));
  Answer(Key::Ctrl('m') + Key::Esc + Key::Ctrl('q'));
  EXPECT_TRUE(IsAtPrompt());
}

// A mouse on the test's side: each movement waits to be read, and the device's event tells so.
class Mouse : public EFI_SIMPLE_POINTER_PROTOCOL {
 public:
  // At this resolution a cell of an 80 by 25 screen is 5 counts wide and 4 high.
  static constexpr INT32 kCountsPerColumn = 5, kCountsPerRow = 4;

  Mouse() : EFI_SIMPLE_POINTER_PROTOCOL{.Reset = [](auto...) { return EFI_SUCCESS; }, .GetState = OnGetState} {
    Mode = &mMode;
    EXPECT_SUCCESS(gBS->CreateEvent(EVT_NOTIFY_WAIT, TPL_NOTIFY, OnWaited, this, &WaitForInput));
  }
  ~Mouse() { gBS->CloseEvent(WaitForInput); }

  void Move(INT32 Columns, INT32 Rows, bool Left) {
    mStates.push_back({Columns * kCountsPerColumn, Rows * kCountsPerRow, 0, Left, false});
  }

 private:
  static EFI_STATUS OnGetState(EFI_SIMPLE_POINTER_PROTOCOL* This, EFI_SIMPLE_POINTER_STATE* State) {
    auto& States = static_cast<Mouse*>(This)->mStates;
    if (States.empty())
      return EFI_NOT_READY;
    *State = States.front();
    States.pop_front();
    return EFI_SUCCESS;
  }
  static void OnWaited(EFI_EVENT Event, void* Context) {
    if (!static_cast<Mouse*>(Context)->mStates.empty())
      gBS->SignalEvent(Event);
  }

  EFI_SIMPLE_POINTER_MODE mMode{.ResolutionX = 8, .ResolutionY = 2, .LeftButton = true};
  std::deque<EFI_SIMPLE_POINTER_STATE> mStates;
};

class HexeditWithMouse : public Hexedit {
 protected:
  HexeditWithMouse() { Install<EFI_SIMPLE_POINTER_PROTOCOL>(&Pointer); }
  void Move(INT32 Columns, INT32 Rows, bool Left = false) {
    Pointer.Move(Columns, Rows, Left);
    Resume();
  }

  Mouse Pointer;
};

TEST_F(HexeditWithMouse, ClicksPlaceTheCursorAndDragsSelect) {
  WriteFile("a.bin", kSixteen + "ghijklmnopqrstuv" + "wx");
  Edit("a.bin");
  // The mouse starts on the first digit, which shows in swapped colours.
  EXPECT_TRUE(IsSwapped(1, 10, 10));
  EXPECT_FALSE(IsSwapped(1, 11, 11));
  // A click on the blank after a byte takes the next byte; one past the end of the last line its free place.
  Move(2, 1, true);
  Move(0, 0);
  EXPECT_TRUE(IsSwapped(2, 12, 12));
  EXPECT_FALSE(IsSwapped(1, 10, 10));
  Answer("7");
  Move(40, 1, true);
  Move(0, 0);
  Answer("1");

  // A drag from the first byte to the third selects the three; Cut takes them.
  Move(-42, -2, true);
  Move(6, 0, true);
  Move(0, 0);
  EXPECT_TRUE(IsSwapped(1, 10, 17));
  EXPECT_FALSE(IsSwapped(1, 18, 18));
  Answer(Key::Ctrl('x'));
  SaveAndExit();
  EXPECT_EQ(ReadFile("a.bin"), "3456789ABCDEFg"s + '\x87' + "ijklmnopqrstuvwx" + '\x01');
}

}  // namespace
