// Start-up: the switches, the countdown, startup.nsh and the named file.
#include "lib/base/Variable.h"
#include "tests/shell/interpreter/InterpreterTest.h"
#include "uefi/protocol/SimpleTextInputEx.h"

// Starts the shell with various load options and checks what it prints, how many seconds pass and
// whether it ends or prompts. The constructor puts a startup script and a named script on the
// volume, and both print their arguments, so the output tells which one ran. Launch may be called
// repeatedly in one test: it ends a shell that is still running, drops the old output and returns
// only the new session's lines.
struct Startup : InterpreterTest {
  Startup() {
    WriteFile("efi/boot/startup.nsh", "@args startup %0 %1\n");
    WriteFile("named.nsh", "@args named %1 %2\n");
  }

  // What the Shell prints until it ends or prompts.
  std::string Launch(std::u16string_view Switches) {
    if (IsRunning())
      Type("exit\n");
    Term().TakeLines();
    StartBareShell(Switches);
    return Term().TakeLines();
  }
};

TEST_F(Startup, WithoutSwitches) {
  const Duration Before = Now();
  const std::string Output = Launch(u"");
  EXPECT_TRUE(Output.starts_with("UEFI Interactive Shell v2.2\nBrimwick\nUEFI v2.70 (")) << Output;
  EXPECT_TRUE(
      Output.ends_with("Press ESC in 1 seconds to skip startup.nsh or any other key to continue.\n"
                       "[startup][%0][]\n"))
      << Output;
  // Without -delay the countdown lasts five seconds. The division drops fractions of a second,
  // here and in the other timed tests.
  EXPECT_EQ((Now() - Before) / 1s, 5);
  EXPECT_TRUE(IsAtPrompt());
}

TEST_F(Startup, Switches) {
  const std::string StartupRan = "[startup][%0][]\n";
  // Options count only up to the name of the file to run. After fs0:\named.nsh, -exit is an
  // argument of the script, so it is printed and the shell goes on to prompt. A -delay without a
  // number keeps the five seconds before the startup script, but does not swallow a following
  // name.
  const struct {
    std::u16string Switches;
    std::string Ending;
    int Seconds;
    std::optional<UINTN> Exit;  // Otherwise it prompts.
  } Cases[] = {
      {u"-NoStartup", "", 0},
      {u"-delay 0", "\n" + StartupRan, 0},
      {u"-delay :3", StartupRan, 3},
      {u"-delay 0x2 -exit", StartupRan, 2, 0},
      {u"-delay", StartupRan, 5},
      {u"-delay 9 -nointerrupt", StartupRan, 0},
      {u"-noconsolein -delay 1", StartupRan, 1, 0},
      {u"-delay named", "[named][][]\n", 0},
      {u"fs0:\\named.nsh \"a b\" -exit", "[named][a b][-exit]\n", 0},
      {u"-startup -delay 0 named", StartupRan, 0},
      {u"-noconsoleout -exit echo hidden", "", 0, 0},
      {u"-exit fail 14", "", 0, EFI_ERROR_BIT | 14},
      {u"-exit exit 5", "", 0, 5},
      {u"-exit back", "", 0, 6},
      {u"-exit what", Unknown("what"), 0, EFI_ERROR_BIT | 14},
      {u"-Foo", "The argument '-Foo' is incorrect.\n", 0, EFI_ERROR_BIT | 2},
      {u"\"open", "\"open' is incorrect.\n", 0, EFI_ERROR_BIT | 2},
  };
  WriteFile("back.nsh", "@exit /b 6\n");
  for (const auto& [Switches, Ending, Seconds, Exit] : Cases) {
    SCOPED_TRACE(ToUtf8(Switches));
    const Duration Before = Now();
    // These two switches silence the mappings and the banner, so that a case can expect no output
    // at all.
    const std::string Output = Launch(u"-nomap -noversion " + Switches);
    // Any text ends with an empty string, so an empty Ending needs the stricter test.
    EXPECT_TRUE(Ending.empty() ? Output.empty() : Output.ends_with(Ending)) << Output;
    EXPECT_EQ((Now() - Before) / 1s, Seconds);
    EXPECT_EQ(ExitStatus(), Exit ? std::optional(static_cast<EFI_STATUS>(*Exit)) : std::nullopt);
  }
}

TEST_F(Startup, AKeyEndsTheCountdownAndEscSkipsTheScript) {
  for (const std::string& Key : {Key::Enter, Key::Esc}) {
    const Duration Before = Now();
    Term().Strike(Key, "in 4 seconds");
    EXPECT_EQ(Launch(u"-nomap").contains("[startup]"), Key == Key::Enter);
    // The count starts at 5, so "in 4 seconds" appears after one second. The key then ends the
    // countdown at the next second, which makes 2.
    EXPECT_EQ((Now() - Before) / 1s, 2);
  }
}

TEST_F(Startup, PrefersTheScriptBesideItsImage) {
  CopyImage("Shell", "own/Shell.efi");
  // The startup script in efi/boot exists too, so this output proves which of the two is
  // preferred.
  WriteFile("own/startup.nsh", "@args beside\n");
  EXPECT_TRUE(Shell("own\\shell -delay 0 -exit -nomap").contains("[beside]\n"));
}

TEST_F(Startup, ShellOptCountsUnlessThereAreLoadOptions) {
  constexpr TextView kUnterminated = u"-nomap -noversion -exit args stored";
  ASSERT_SUCCESS(WriteVariable(u"ShellOpt", kShellVariables, kVariableBs, BytesOfElements(kUnterminated)));
  EXPECT_EQ(Launch(u""), "[stored]\n");
  // Load options replace the stored ones and are not joined to them, or "stored" would take part
  // in the line.
  EXPECT_EQ(Launch(u"-nomap -noversion args given"), "[given]\n");
}

TEST_F(Startup, GoesOnWithoutControlKeys) {
  using InputEx = EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL;
  ASSERT_SUCCESS(gBS->UninstallProtocolInterface(gST->ConsoleInHandle, &InputEx::Guid, Find<InputEx>()));
  const std::string Message = "No SimpleTextInputEx was found. CTRL-based features are not usable.\n";
  EXPECT_EQ(Launch(u"-nomap -noversion -nostartup"), Message + Message);
  EXPECT_EQ(Launch(u"-nomap -noversion -nostartup -nointerrupt"), Message);
}

TEST_F(Startup, UndoesWhatItDidWhereverThePoolRunsOut) {
  // A complete run first, so that anything allocated once and kept is already part of Before.
  Launch(u"-nomap -exit named");
  const auto* const Console = gST->ConOut;
  const Usage Before = InUse();
  constexpr UINT64 kStride = 7;
  // Fails allocation 1, then 8, 15 and so on, one in each run. The stride keeps the test short at
  // the price of skipping the numbers between.
  for (UINT64 Nth = 1;; Nth += kStride) {
    // Loaded before the failure is armed, so that it strikes within StartImage. An application is
    // unloaded when it returns, which is why usage must be back at Before.
    const EFI_HANDLE Image = Load("Shell", u"-nomap -exit named");
    const UINT64 First = AllocationCount();
    FailAllocation(Nth);
    gBS->StartImage(Image, nullptr, nullptr);
    FailAllocation(0);
    ASSERT_EQ(gST->ConOut, Console) << Nth;
    ASSERT_EQ(InUse(), Before) << Nth;
    // Fewer than Nth allocations means that the failure was never reached, so the whole run has
    // been covered.
    if (AllocationCount() - First < Nth)
      break;
  }
}
