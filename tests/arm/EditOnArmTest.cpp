// The text editor on firmware that we did not write, whose FAT can neither rename a file nor make one shorter.
#include "tests/arm/ArmTest.h"

namespace {

TEST_F(ArmTest, EditsSavesAndReadsBackAFile) {
  WriteFile("notes.txt", "first\r\nsecond line that is longer\r\n");
  PowerOn("Shell -nostartup");
  Type("", "Shell>");
  Type("fs0:\nedit notes.txt\n", "3 Lines Read");
  Type(Key::Down + Key::End + Key::Ctrl('k') + "short\n", "3,1");
  Type(Key::Ctrl('s') + "\n", "3 Lines Wrote");
  Type(Key::F3, "FS0:\\>");
  Type("type notes.txt\n", "short");
  EXPECT_TRUE(Screen().contains("first\nshort\n")) << Screen();
  Type("exit\n", "");
  AwaitPowerOff();
  EXPECT_EQ(ReadFile("notes.txt"), "first\r\nshort\r\n");
  EXPECT_EQ(ReadFile("KEPT0000.OLD"), "(missing)");
}

}  // namespace
