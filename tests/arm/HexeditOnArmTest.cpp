// hexedit on firmware that we did not write, whose file system can neither rename nor shrink a file.
#include "tests/arm/ArmTest.h"

namespace {

TEST_F(ArmTest, HexeditSavesAFileThatCannotBeRenamed) {
  WriteFile("a.bin",
            "0123456789ABCDEF"
            "tail, which goes");
  PowerOn("Shell -nostartup");
  Type("", "Shell>");
  Type("fs0:\nhexedit a.bin\n", "3 Lines Read");
  // Function keys, since a terminal may take Ctrl-S and Ctrl-Q for itself.
  Type("41" + Key::Down + Key::Right + Key::Right + Key::Right + Key::Right + "7E", "Modified");
  Type(Key::F2, "File to Save: [a.bin]");
  Type(Key::Enter, "3 Lines Wrote");
  Type(Key::Down + Key::End + Key::Backspace + Key::F3, "Buffer modified. Save");
  Type("y", "FS0:\\>");
  Type("exit\n", "");
  AwaitPowerOff();
  EXPECT_EQ(ReadFile("a.bin"),
            "A123456789ABCDEF"
            "tail,~which goe");
  EXPECT_EQ(ReadFile("KEPT0000.OLD"), "(missing)");
}

}  // namespace
