// The fixture for tests of the Shell and its commands: a real Shell at its prompt, on a scratch volume.
//
//   TEST_F(ShellTest, TypeShowsAFile) {
//     WriteFile("a.txt", "one\r\n");
//     EXPECT_EQ(Shell("type a.txt"), "one\n");
//     EXPECT_EQ(LastError(), SHELL_SUCCESS);
//   }
//
// The first line starts the Shell, so devices and doubles are attached before it. When the test ends the Shell is told
// to exit, and whatever it then leaves behind fails the test.
#pragma once

#include "platform/host/devices/storage/Volume.h"
#include "tests/support/MachineTest.h"
#include "uefi/protocol/Shell.h"

class ShellTest : public MachineTest {
 protected:
  using MachineTest::MachineTest;

  // The vendor of the Shell's variables, as its users' tools know it.
  static constexpr EFI_GUID kShellVariables = "158DEF5A-F656-419C-B027-7A3192C079D2"_guid;

  void TearDown() override;

  // The services, the volume and the Shell, without banner or start-up script, and with FS0: as the current directory.
  void StartShell(std::u16string_view Switches = {});

  // The same as a user would meet it: only these switches, no key typed, and all that it prints left to be taken.
  void StartBareShell(std::u16string_view Switches);

  // Types a line and returns what it printed, in UTF-8 with "\n" line ends. Answers are further keys for its questions.
  // A command that still waits for a key gives its output so far, with the unfinished line; go on with Answer.
  std::string Shell(std::string_view Line, std::string_view Answers = {});
  std::string Answer(std::string_view Keys);
  bool IsAtPrompt();

  // Types Keys again and again, with the first of their allocations failing, then the second, and so on until they make
  // fewer than that. The Shell must still be running after each.
  void TypeWithEachAllocationFailing(std::string_view Keys);

  // Runs Lines as "script.nsh" with echo off, and returns what it printed.
  std::string Script(std::string_view Lines, std::string_view Arguments = {});

  // Runs a line for its status alone. One that leaves "lasterror" as it is gives that of an earlier line.
  SHELL_STATUS StatusOfLine(std::string_view Line, std::string_view Answers = {});
  SHELL_STATUS LastError();

  // As the store has it.
  std::optional<std::string> ShellVariable(std::string_view Name);
  EFI_SHELL_PROTOCOL& ShellProtocol();

  // Files of FS0:, by names such as "dir/a.txt". WriteFile makes the directories on the way.
  void WriteFile(std::string_view Name, std::string_view Bytes) { VolumeDirectory().Write(Name, Bytes); }
  std::string ReadFile(std::string_view Name) { return VolumeDirectory().Read(Name); }
  bool HasFile(std::string_view Name) { return VolumeDirectory().Has(Name); }
  void MakeDirectory(std::string_view Name);

  // Puts a built image, such as a test's own application, on the volume.
  void CopyImage(std::string_view Target, std::string_view Name);

  // The bytes of a UCS-2 text file: the byte-order mark, then the text.
  static std::string UnicodeFile(std::string_view Text);

 private:
  std::string TakeOutput();

  size_t mOpenLineTaken = 0;
};
