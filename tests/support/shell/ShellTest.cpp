// Driving a Shell through its console.
#include "tests/support/shell/ShellTest.h"

#include <filesystem>

#include "lib/base/Variable.h"
#include "platform/host/BuildDirectory.h"
#include "uefi/protocol/HiiDatabase.h"

// A Shell whose machine an operating system has taken over is left as it stands.
void ShellTest::TearDown() {
  // Only a Shell at its prompt is told to exit; elsewhere the keys would go to whatever is reading
  // them.
  if (IsRunning() && IsAtPrompt() && Host().Stage() == Machine::BootStage::Running) {
    // Failures that a test has left armed are called off first, or they could strike during the
    // exit.
    FailAllocation(0);
    FailVariableWrite(0);
    Type("exit\n");
    // EXPECT rather than ASSERT, so that the base class still tears down the machine.
    EXPECT_FALSE(IsRunning()) << "the Shell did not exit:\n" << Term().Rows();
  }
  MachineTest::TearDown();
}

void ShellTest::StartBareShell(std::u16string_view Switches) {
  Firmware().EnsureLanguages();
  // A test may have started the services itself, and they are not started twice.
  if (!Find<EFI_HII_DATABASE_PROTOCOL>())
    StartServices();
  AttachVolume();
  Start("Shell", Switches);
}

void ShellTest::StartShell(std::u16string_view Switches) {
  StartBareShell(u"-nostartup -noversion -nomap " + std::u16string(Switches));
  Type("fs0:\n");
  // Drops what the start printed, so that it does not turn up in the first command's output.
  TakeOutput();
}

bool ShellTest::IsAtPrompt() {
  const std::string Line = Term().OpenLine();
  const std::string_view Prompt = std::string_view(Line).substr(0, Line.find_last_not_of(' ') + 1);
  // Either no volume is current, or the prompt ends like "FS0:\>". A command's unfinished line of
  // the same form would pass for a prompt.
  return Prompt == "Shell>" || (Prompt.contains(':') && Prompt.ends_with("\\>"));
}

// What was taken of a line while it was open is not given again.
std::string ShellTest::TakeOutput() {
  std::string Output = Term().TakeLines();
  const size_t Finished = Output.size();
  if (IsRunning() && !IsAtPrompt())
    Output += Term().OpenLine();
  // Remembers how much of the open line is given out now and fetches the amount from last time. If
  // "Sure? " was given before and the line has become "Sure? y\nDone\n", the six characters are
  // cut and "y\nDone\n" remains. The cut never goes past the first line end, even if the line has
  // become shorter.
  const size_t Seen = std::exchange(mOpenLineTaken, Output.size() - Finished);
  return Output.erase(0, std::min(Seen, Output.find('\n')));
}

std::string ShellTest::Shell(std::string_view Line, std::string_view Answers) {
  if (!IsRunning())
    StartShell();
  // Discards what is left from before, so that the result belongs to this line alone.
  TakeOutput();
  const std::string Output = Answer(std::string(Line) + '\n' + std::string(Answers));
  return Output.substr(Output.find('\n') + 1);  // The first line is the prompt and what was typed.
}

std::string ShellTest::Answer(std::string_view Keys) {
  Type(Keys);
  return TakeOutput();
}

void ShellTest::TypeWithEachAllocationFailing(std::string_view Keys) {
  // If Keys makes three allocations, rounds 1 to 3 each fail one of them, and round 4 runs
  // undisturbed and ends the loop. Keys must therefore bear being typed repeatedly.
  for (UINT64 Nth = 1;; ++Nth) {
    const UINT64 Before = AllocationCount();
    FailAllocation(Nth);
    Type(Keys);
    FailAllocation(0);
    if (AllocationCount() - Before < Nth)
      return;
    ASSERT_TRUE(IsRunning()) << Nth;
  }
}

std::string ShellTest::Script(std::string_view Lines, std::string_view Arguments) {
  WriteFile("script.nsh", Lines);
  // Echo is not turned on again here, so later lines of the same test run with it off.
  Shell("echo -off");
  return Shell("fs0:\\script.nsh " + std::string(Arguments));
}

SHELL_STATUS ShellTest::StatusOfLine(std::string_view Line, std::string_view Answers) {
  Shell(Line, Answers);
  return LastError();
}

SHELL_STATUS ShellTest::LastError() {
  // The variable holds hexadecimal text; one that is not set counts as 0.
  return static_cast<SHELL_STATUS>(std::stoull(ShellVariable("lasterror").value_or("0"), nullptr, 16));
}

std::optional<std::string> ShellTest::ShellVariable(std::string_view Name) {
  // Read straight from the variable store, since a command typed for it could change "lasterror"
  // itself.
  const auto Bytes = PlatVariableReadAlloc(ToUcs2(Name).c_str(), kShellVariables);
  if (!Bytes)
    return std::nullopt;
  return ToUtf8({reinterpret_cast<const char16_t*>(Bytes->data()), Bytes->size() / sizeof(char16_t)});
}

EFI_SHELL_PROTOCOL& ShellTest::ShellProtocol() {
  if (!IsRunning())
    StartShell();
  return *Find<EFI_SHELL_PROTOCOL>();
}

void ShellTest::MakeDirectory(std::string_view Name) { std::filesystem::create_directories(VolumeDirectory() / Name); }

void ShellTest::CopyImage(std::string_view Target, std::string_view Name) {
  const auto Bytes = BuildDirectory::OfProgram().Image(Target);
  // ASSERT returns from this function only, so the calling test goes on.
  ASSERT_FALSE(Bytes.empty()) << Target << " is not built: list it under IMAGES";
  WriteFile(Name, {reinterpret_cast<const char*>(Bytes.data()), Bytes.size()});
}

std::string ShellTest::UnicodeFile(std::string_view Text) {
  const std::u16string Wide = u'\uFEFF' + ToUcs2(Text);
  return {reinterpret_cast<const char*>(Wide.data()), Wide.size() * sizeof(char16_t)};
}
