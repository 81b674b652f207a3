// comp and setsize.
#include "platform/host/devices/storage/Volume.h"
#include "tests/support/shell/CommandTest.h"

namespace {

// Runs comp and setsize as typed lines and checks what they print, their status and, for setsize,
// the contents of the files. Expect takes a table of lines with their output, and a status where
// the line fails; the lines share one volume, so the size a file has at one line is what the lines
// before it left. Where whole outputs would be too long, the tests take the text from Shell and
// look for parts of it. Read errors, refused size changes and a full disk come from the Faults of
// the attached volume.
struct FileCommands : CommandTest {};

// Each search resumes one character after the last match, so overlapping matches count as well:
// "aa" is found twice in "aaa".
size_t Occurrences(const std::string& Text, std::string_view Part) {
  size_t Count = 0;
  for (size_t At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + 1))
    ++Count;
  return Count;
}

TEST_F(FileCommands, CompShowsEachDifferenceAndFindsTheFilesAgain) {
  WriteFile("same", "ABCDEF");
  WriteFile("a", "ABCDEF");
  WriteFile("x", "ABXDEF");
  WriteFile("short", "ABCD");
  WriteFile("two", "ABCDEFGH");
  WriteFile("twice", "AXCYEFGH");
  // The length is given because the literal holds zero bytes; without it the string would end
  // after "ABCDEF" and equal a.
  WriteFile("zeros", std::string("ABCDEF\0\0", 8));
  const std::string Found = "[difference(s) encountered] \n";
  // Offsets are printed in hexadecimal and count from 1, so the X at index 2 shows as 00000003.
  // Four bytes are shown unless -s says otherwise, and <EOF> appears only when the file ends
  // before that many are shown. In two and twice the C at index 2 agrees again, so the Y at index
  // 3 starts a second difference although the first dump already showed it.
  Expect({
      {"comp a same", "[no differences encountered]\n"},
      {"comp a x",
       "Difference # 1:\nFile1: a\n  00000003: 43 44 45 46    *CDEF*\nFile2: x\n  00000003: 58 44 45 46    *XDEF*\n" +
           Found},
      {"comp -s 2 a x",
       "Difference # 1:\nFile1: a\n  00000003: 43 44    *CD*\nFile2: x\n  00000003: 58 44    *XD*\n" + Found},
      {"comp -s 100 a x",
       "Difference # 1:\nFile1: a\n  00000003: 43 44 45 46 <EOF>    *CDEF*\n"
       "File2: x\n  00000003: 58 44 45 46 <EOF>    *XDEF*\n" +
           Found},
      {"comp short a",
       "Difference # 1:\nFile1: short\n  00000005: <EOF>    **\nFile2: a\n  00000005: 45 46 <EOF>    *EF*\n" + Found},
      // The bytes beyond the end of the shorter file differ, whatever they hold.
      {"comp a zeros",
       "Difference # 1:\nFile1: a\n  00000007: <EOF>    **\nFile2: zeros\n  00000007: 00 00 <EOF>    *..*\n" + Found},
      {"comp two twice",
       "Difference # 1:\nFile1: two\n  00000002: 42 43 44 45    *BCDE*\nFile2: twice\n  00000002: 58 43 59 45    *XCYE*\n"
       "Difference # 2:\nFile1: two\n  00000004: 44 45 46 47    *DEFG*\nFile2: twice\n  00000004: 59 45 46 47    *YEFG*\n" +
           Found},
      {"comp -n 1 two twice",
       "Difference # 1:\nFile1: two\n  00000002: 42 43 44 45    *BCDE*\nFile2: twice\n  00000002: 58 43 59 45    *XCYE*\n" +
           Found},
  });
}

TEST_F(FileCommands, CompCountsDifferencesWithoutEnd) {
  std::string Alternating;
  for (int Pair = 0; Pair < 300; ++Pair)
    Alternating += "BA";
  WriteFile("plain", std::string(600, 'A'));
  WriteFile("alternating", Alternating);
  // Each difference begins two bytes after the one before it, and the last holds two bytes.
  const std::string Output = Shell("comp -n ALL plain alternating");
  // The search text stops at the # because small numbers are padded, as in "# 1", and larger ones
  // are not, as in "#256".
  EXPECT_EQ(Occurrences(Output, "Difference #"), 300u);
  // Difference n begins at offset 2n - 1: number 256 at 511, which is 1FF, and number 300 at 599,
  // which is 257.
  EXPECT_TRUE(Output.contains("Difference #256:\nFile1: plain\n  000001FF: 41 41 41 41")) << Output.substr(0, 400);
  EXPECT_TRUE(
      Output.ends_with("Difference #300:\nFile1: plain\n  00000257: 41 41 <EOF>    *AA*\n"
                       "File2: alternating\n  00000257: 42 41 <EOF>    *BA*\n[difference(s) encountered] \n"));
  EXPECT_EQ(Occurrences(Shell("comp -n 20 plain alternating"), "Difference #"), 20u);

  // After the first difference the files never agree again, which takes a long look to find out.
  WriteFile("long", std::string(1 << 20, 'A'));
  WriteFile("other", std::string(1 << 20, 'B'));
  // Set up before the line is typed, since Shell gives back the output only once the command has
  // ended. The key is tied to the text of the first difference, so comp is already searching for
  // the next match.
  Term().Strike(Key::Ctrl('c'), "Difference # 1:");
  // Both closing lines of comp contain this word, so its absence shows that the command stopped
  // without a verdict.
  EXPECT_FALSE(Shell("comp long other").contains("encountered"));
  EXPECT_EQ(LastError(), SHELL_ABORTED);
}

TEST_F(FileCommands, CompNamesWhatIsWrong) {
  WriteFile("a", "A");
  // Counts are decimal and above zero, or ALL as used earlier. Two missing files are both named,
  // not just the first.
  Expect({
      {"comp a", "comp: Too few arguments.\n", SHELL_INVALID_PARAMETER},
      {"comp a a a", "comp: Too many arguments.\n", SHELL_INVALID_PARAMETER},
      {"comp a b", "comp: File not found - 'b'\n", SHELL_NOT_FOUND},
      {"comp c b", "comp: File not found - 'c'\ncomp: File not found - 'b'\n", SHELL_NOT_FOUND},
      {"comp -n 0 a a", "comp: Bad value - '0' for flag - '-n'\n", SHELL_INVALID_PARAMETER},
      {"comp -n 0x10 a a", "comp: Bad value - '0x10' for flag - '-n'\n", SHELL_INVALID_PARAMETER},
      {"comp -s some a a", "comp: Bad value - 'some' for flag - '-s'\n", SHELL_INVALID_PARAMETER},
      {"comp a a -s", "comp: Missing argument for flag - '-s'\n", SHELL_INVALID_PARAMETER},
      {"comp -t a a", "comp: Unknown flag - '-t'\n", SHELL_INVALID_PARAMETER},
  });
  // A failed read is no end of the file.
  WriteFile("b", "A");
  // The number says which read fails. Both files hold the same single byte, so a failure at the
  // fourth read, if taken for the end of b, would pass as no differences.
  for (const auto& [Nth, Name] : {std::pair(1, "a"), {2, "b"}, {4, "b"}}) {
    AttachVolume().Faults.Read = Nth;
    Expect({{"comp a b", std::string("comp: Read file error - '") + Name + "'\n", SHELL_DEVICE_ERROR}});
  }
}

TEST_F(FileCommands, SetsizeMakesAndResizesFiles) {
  WriteFile("a", "0123456789");
  WriteFile("b", "0123456789");
  Expect({
      {"setsize 4 a", "Size changed on 'a'.\n"},
      {"setsize 0x10 a new", "Size changed on 'a'.\nSize changed on 'new'.\n"},
  });
  // Cut to 4 bytes and then grown to 16, the file must read as zeros from there on; the old
  // "456789" may not come back.
  EXPECT_EQ(ReadFile("a"), std::string("0123") + std::string(12, '\0'));
  EXPECT_EQ(ReadFile("new"), std::string(16, '\0'));
  Expect({{"setsize 0 a", "Size changed on 'a'.\n"}, {"setsize 100 dir\\made", "Size changed on 'dir\\made'.\n"}});
  EXPECT_EQ(ReadFile("a"), "");
  EXPECT_EQ(ReadFile("dir/made"), std::string(100, '\0'));

  Volume& Disk = AttachVolume();
  Disk.Faults.SetInfo = 1;
  // The run stops at the first file that fails: b keeps its ten bytes and a, named after it, stays
  // empty.
  Expect({{"setsize 5 b a", "setsize: Unable to change size on 'b'\n", SHELL_INVALID_PARAMETER}});
  Disk.Faults.FreeBytes = 10;
  // Growing a from 0 to 20 bytes needs more than the 10 that are free, and b is not tried.
  Expect({{"setsize 20 a b", "setsize: The volume is full\n", SHELL_VOLUME_FULL}});
  EXPECT_EQ(ReadFile("a"), "");
  EXPECT_EQ(ReadFile("b"), "0123456789");

  // A path on an unknown volume gets a different message when it is the only file than when it
  // follows a good one. In the second line a is resized before the failure, while b comes after it
  // and keeps its length. Hexadecimal needs its 0x, so ff is no size.
  Expect({
      {"setsize 5 fs9:\\x", "setsize: File not specified\n", SHELL_INVALID_PARAMETER},
      {"setsize 5 a fs9:\\x b", "Size changed on 'a'.\nsetsize: Cannot open file - 'fs9:\\x'\n",
       SHELL_INVALID_PARAMETER},
      {"setsize big a", "setsize: A valid size must be specified\n", SHELL_INVALID_PARAMETER},
      {"setsize ff a", "setsize: A valid size must be specified\n", SHELL_INVALID_PARAMETER},
      {"setsize 5", "setsize: Too few arguments.\n", SHELL_INVALID_PARAMETER},
  });
  EXPECT_EQ(ReadFile("b"), "0123456789");
}

}  // namespace
