// The console on the host's own streams: redirected, and on a terminal that libvterm reads back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>

#include "platform/host/Unicode.h"
#include "platform/host/devices/console/Console.h"
#include "platform/host/devices/console/PlainTerminal.h"
#include "tests/platform/host/devices/Bench.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/pty/PseudoTerminal.h"

namespace {

using Program = std::function<void(Bench&)>;

// Runs Body, which must end in a power-off, with Input as its input, and returns its output.
std::string RunRedirected(std::string_view Input, const Program& Body) {
  const ScratchDirectory Scratch;
  Scratch.Write("in", Input);
  {
    // The descriptors come before the terminal that borrows their numbers and so outlive it. The
    // inner scope closes everything before the output is read back, which lets whatever is written
    // on the way out count too.
    const Descriptor In(open((Scratch / "in").c_str(), O_RDONLY)), Out(creat((Scratch / "out").c_str(), S_IRWXU));
    PlainTerminal Terminal(In.Get(), Out.Get());
    Bench It;
    It.Host.Attach<Console>(Terminal);
    // The power-off reaches this point as an exception, so a body that simply returns fails the
    // test.
    EXPECT_THROW(Body(It), MachineStop);
    EXPECT_EQ(It.Host.ResetType(), EfiResetShutdown);
  }
  return Scratch.Read("out");
}

// Leaves only by an exception out of Read, such as the stop at the end of the input, or with the
// process. Enter starts a new line with a prompt.
[[noreturn]] void Echo(Bench& It, EFI_INPUT_KEY (Bench::*Read)() = &Bench::Wait) {
  for (;;) {
    const CHAR16 Character = (It.*Read)().UnicodeChar;
    It.Print(Character == u'\r' ? u"\r\n> " : std::u16string(1, Character));
  }
}

TEST(Redirected, EchoesPlainLinesAndPowersOffAtTheEndOfInput) {
  const std::string Long(200, 'y');
  // Waiting for keys and polling for them must give the same output.
  for (const auto Read : {&Bench::Wait, &Bench::PollLikeAnEditor}) {
    const auto Body = [&](Bench& It) {
      It.System.ConOut->SetAttribute(It.System.ConOut, EFI_YELLOW);
      It.Print(u"> ");
      // Takes the "-", which is why it is missing from the output. The expected text also shows
      // that the colour adds no escape codes, that \r\n counts as one Enter and that 200 letters
      // are not wrapped.
      It.Wait();
      Echo(It, Read);
    };
    EXPECT_EQ(RunRedirected("-é\r\n" + Long + "\n", Body), "> é\n> " + Long + "\n> \n");
  }
}

// As from a keyboard, the first key goes to the countdown, whatever it is. Later glances leave the keys to a reader
// that waits.
TEST(Redirected, ACountdownEndsAtOnceAndTakesTheFirstKey) {
  const struct {
    const char* Input;
    EFI_INPUT_KEY Taken;
  } Cases[] = {{"xls", {0, 'x'}}, {"\033ls", {SCAN_ESC}}, {"\nls", {0, '\r'}}};
  for (const auto& [Input, Taken] : Cases) {
    const auto Body = [&](Bench& It) {
      It.System.BootServices->Stall(1'000'000);
      EXPECT_EQ(It.Glance(), Taken);
      It.System.BootServices->Stall(1'000'000);
      EXPECT_EQ(It.Glance(), std::nullopt);
      Echo(It);
    };
    EXPECT_EQ(RunRedirected(Input, Body), "ls\n");
  }
}

// Ctrl-C and Ctrl-S are heard while a command runs and reads nothing; the keys behind them wait for a reader.
TEST(Redirected, ControlKeysAreHeardWhileNobodyReads) {
  for (const CHAR16 Letter : {u'c', u's'}) {
    // Static because the notification is a plain function pointer and cannot capture. It is reset
    // for each letter.
    static int Heard;
    Heard = 0;
    const auto Body = [&](Bench& It) {
      EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* In = nullptr;
      It.System.BootServices->HandleProtocol(It.System.ConsoleInHandle, &In->Guid, reinterpret_cast<void**>(&In));
      const EFI_KEY_DATA Control{{0, Letter}, {EFI_SHIFT_STATE_VALID | EFI_LEFT_CONTROL_PRESSED}};
      void* Handle = nullptr;
      ASSERT_EQ(In->RegisterKeyNotify(In, &Control, [](auto) { return ++Heard, EFI_SUCCESS; }, &Handle), EFI_SUCCESS);
      It.Print(u"working");
      It.System.BootServices->Stall(2000);
      EXPECT_EQ(Heard, 1);
      // Being heard does not use the key up. It is still read as a control character, 3 for c and
      // 19 for s, while "ls" stays behind for Echo.
      EXPECT_EQ(It.Glance(), (EFI_INPUT_KEY{0, static_cast<CHAR16>(Letter - u'a' + 1)}));
      EXPECT_EQ(It.Glance(), std::nullopt);
      Echo(It);
    };
    EXPECT_EQ(RunRedirected(std::string(1, static_cast<char>(Letter - u'a' + 1)) + "ls", Body), "workingls\n");
  }
}

std::function<int()> OnTerminal(Program Body) {
  return [Body] {
    // Declared before the machine, whose console refers to it, and so destroyed after it.
    const auto Terminal = OpenStandardTerminal();
    Bench It(false);
    It.Host.Attach<Console>(*Terminal);
    Body(It);
    return 0;
  };
}

std::u16string Number(int Value) { return ToUcs2(std::to_string(Value)); }

TEST(FullScreen, DrawsColoursAndGlyphsAndScrolls) {
  PseudoTerminal Pty({10, 4}, OnTerminal([](Bench& It) {
                       It.Print(u"gone\r\n0123456789wrap\r\n");
                       It.System.ConOut->SetAttribute(It.System.ConOut, EFI_YELLOW | EFI_BACKGROUND_BLUE);
                       // The two characters around the wide glyph switch the glyph width and are
                       // not drawn. The line break before them scrolls the four rows once, pushing
                       // out "gone".
                       It.Print(u"\r\n┌─┐\uFFF1中\uFFF0►");
                       It.MoveTo(9, 2);
                       It.Print(u"!");
                       It.Wait();
                     }));
  ASSERT_TRUE(Pty.Await("!")) << Pty.Rows();
  EXPECT_EQ(Pty.Rows(), "0123456789\nwrap\n         !\n┌─┐中►\n");
  constexpr int kBlue = 4, kWhite = 7, kBrightYellow = 11;
  EXPECT_EQ(Pty.At(0, 0).fg.indexed.idx, kWhite);
  EXPECT_EQ(Pty.At(0, 3).fg.indexed.idx, kBrightYellow);
  // Nothing was written in this cell: the row that scrolled in took the background of the moment.
  EXPECT_EQ(Pty.At(9, 3).bg.indexed.idx, kBlue);
}

TEST(FullScreen, AModeOfAnotherSizeKeepsTheCursorInView) {
  PseudoTerminal Pty({90, 30}, OnTerminal([](Bench& It) {
                       // Mode 0 has 80 columns and 25 rows, fewer than the terminal. After 40
                       // lines the last 25 remain, from #16 to #40.
                       It.System.ConOut->SetMode(It.System.ConOut, 0);
                       for (int Line = 1; Line <= 40; ++Line)
                         It.Print(u"\r\n#" + Number(Line));
                       Echo(It);
                     }));
  ASSERT_TRUE(Pty.Await("#40")) << Pty.Rows();
  EXPECT_TRUE(Pty.Rows().starts_with("#16\n")) << Pty.Rows();
  // Three rows keep the end of the text, where the cursor is: #39, #40 with the echoed a, and the
  // new prompt.
  Pty.Resize({40, 3});
  Pty.Send("a\rb");
  ASSERT_TRUE(Pty.Await("> b")) << Pty.Rows();
  EXPECT_EQ(Pty.Rows(), "#39\n#40a\n> b\n");
}

TEST(FullScreen, EveryKeyArrives) {
  PseudoTerminal Pty({80, 25}, OnTerminal([](Bench& It) {
                       for (It.Print(u"keys");;) {
                         const EFI_INPUT_KEY Key = It.Wait();
                         It.Print(u" " + Number(Key.ScanCode) + u"/" + Number(Key.UnicodeChar));
                       }
                     }));
  ASSERT_TRUE(Pty.Await("keys"));
  // The first six are characters that a terminal would normally act on itself, such as interrupt
  // and suspend, and must arrive as keys. The sequence 24~ is F12, scan code 22. The last escape
  // has nothing after it and must be reported as the Esc key, 23.
  Pty.Send("\x03\x13\x11\x1A\x16\x0F\r\033[24~\033");
  EXPECT_TRUE(Pty.Await("keys 0/3 0/19 0/17 0/26 0/22 0/15 0/13 22/0 23/0")) << Pty.Rows();
}

TEST(FullScreen, TheTerminalIsRestoredOnEveryWayOut) {
  // Signal 0 stands for the ordinary way out, a key that lets the body return.
  for (const int Signal : {0, SIGTERM, SIGHUP, SIGINT, SIGPIPE}) {
    PseudoTerminal Pty({80, 25}, OnTerminal([](Bench& It) {
                         It.System.ConOut->EnableCursor(It.System.ConOut, FALSE);
                         It.Print(u"ready");
                         It.Wait();
                       }));
    ASSERT_TRUE(Pty.Await("ready"));
    EXPECT_FALSE(Pty.IsRestored());
    Signal == 0 ? Pty.Send("x") : Pty.Signal(Signal);
    // The process must still be seen to die from the signal itself, so restoring the terminal may
    // not turn it into a normal exit.
    EXPECT_EQ(Pty.AwaitExit(), W_EXITCODE(0, Signal));
    EXPECT_TRUE(Pty.IsRestored() && Pty.CursorVisible()) << Signal;
    EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&static_cast<const VTermScreenCell&>(Pty.At(0, 5)).bg));
  }
}

}  // namespace
