// The Shell on firmware that we did not write.
#include <regex>

#include "tests/arm/ArmTest.h"

namespace {

TEST_F(ArmTest, RunsAScriptWithPipesFilesAndApplications) {
  CopyFixture("ShellClient");
  const std::string Output = Script(R"(set -v who world
for %i run (1 2)
  echo hello %who% %i >>a log.txt
endfor
echo piped | ShellClient show "a b" c 2>a error.txt
ShellClient run "echo nested %who%" who=again
ShellClient run "echo ^%who^%" who=again
EFI\Brimwick\images\Shell.efi -nostartup -nomap -noversion -exit echo from a file
)");
  const std::regex Greeting("UEFI Interactive Shell v2.2\nBrimwick\n.*U-Boot.*\nMapping table\n( .*\n)+");
  EXPECT_EQ(std::regex_replace(Output, Greeting, "(a new shell) "),
            "[FS0:\\ShellClient.EFI][show][a b][c]\n(a new shell) nested world\nSuccess, Success\n"
            "(a new shell) again\nSuccess, Success\nfrom a file\n");
  EXPECT_EQ(ReadFile("log.txt"), "hello world 1\r\nhello world 2\r\n");
  EXPECT_TRUE(ReadFile("error.txt").contains("piped\r\n>"));
}

TEST_F(ArmTest, EditsTypedLinesAndKeepsVariablesOverARestart) {
  PowerOn("Shell -nostartup");
  Type("", "Shell>");
  EXPECT_TRUE(Screen().contains("FS0:"));
  Type("set -v fleeting 1\nset lasting wrng" + Key::Left + Key::Left + "o\nset lasting\n", "lasting = wrong");
  Type(Key::Up + Key::Up + "\b\b\b\b\bright\nset lasting\n", "lasting = right");
  Type("exit\n", "");
  AwaitPowerOff();
  EXPECT_EQ(Script("echo [%lasting%][%fleeting%]"), "[right][]\n");
}

// A question waits for its answer beside Ctrl-C.
TEST_F(ArmTest, AnswersAQuestionFromTheKeyboard) {
  PowerOn("Shell -nostartup");
  Type("", "Shell>");
  Type("fs0:\nmkdir d\necho kept until asked > d\\f.txt\nrm d\n", "[y/n]?");
  Type("y", "Delete successful.");
  Type("exit\n", "");
  AwaitPowerOff();
  EXPECT_EQ(ReadFile("d/f.txt"), "(missing)");
}

// A variable written to the disk empties U-Boot's block cache, so map's look at each medium reaches the disk itself,
// which must not be asked for nothing.
TEST_F(ArmTest, RefreshesTheMappingsAfterAVariableIsWritten) {
  PowerOn("Shell -nostartup");
  Type("", "Shell>");
  Type("setvar Kept -guid 158DEF5A-F656-419C-B027-7A3192C079D2 -bs -nv =01\nmap -r\necho mapped %lasterror%\n",
       "mapped 0x0");
  Type("exit\n", "");
  AwaitPowerOff();
}

TEST_F(ArmTest, AFileSystemThatCannotRenameLosesNothing) {
  WriteFile("a.txt", "short");
  WriteFile("b.txt", "rather longer");
  const std::string Said = Script(
      "mv a.txt c.txt\ncp b.txt d.txt\ncp a.txt b.txt\nmkdir e\ncp ?.txt e\nrm -q e\nls e\n"
      "attrib +r a.txt\necho attrib %lasterror%");
  // Nor does it keep attributes, though it takes them without complaint.
  EXPECT_EQ(Said,
            "Moving FS0:\\a.txt -> FS0:\\c.txt\nmv: Status: Access Denied\n- [ok]\n- [ok]\n- [ok]\n"
            "ls: File Not Found - 'FS0:\\'\nattrib: File access error - 'a.txt'\nattrib 0xF\n");
  EXPECT_EQ(ReadFile("a.txt") + "|" + ReadFile("b.txt") + "|" + ReadFile("c.txt") + "|" + ReadFile("d.txt"),
            "short|short|(missing)|rather longer");
  EXPECT_EQ(ReadFile("KEPT0000.OLD"), "(missing)");
}

}  // namespace
