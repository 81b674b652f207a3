// The console's protocols, on the scripted terminal.
#include "platform/host/devices/console/Console.h"

#include <gtest/gtest.h>

#include "tests/platform/host/devices/Bench.h"
#include "tests/support/ScriptedTerminal.h"

namespace {

// Joins a machine to a scripted terminal of the given size. The console is attached in the
// constructor's body, when both the machine and the screen exist.
struct ConsoleBench : Bench {
  explicit ConsoleBench(std::optional<ScreenSize> Size = std::nullopt) : Screen(Size) { Host.Attach<Console>(Screen); }

  ScriptedTerminal Screen;
};

TEST(Console, OffersTheModesThatFitAndStartsInTheTerminalsOwn) {
  const struct {
    ScreenSize Terminal;
    // A star marks the current mode, a dash one that has a number but does not fit. On 80x24 the
    // missing 80x50 keeps its number 1, and the terminal's own size becomes mode 2.
    std::string Modes;
  } Cases[] = {
      {{80, 25}, "*80x25 "},
      {{80, 24}, "80x25 - *80x24 "},
      {{80, 50}, "80x25 *80x50 "},
      {{132, 60}, "80x25 80x50 *132x60 "},
  };
  for (const auto& [Terminal, Expected] : Cases) {
    ConsoleBench It(Terminal);
    auto* const Out = It.System.ConOut;
    std::string Modes;
    for (INT32 Mode = 0; Mode < Out->Mode->MaxMode; ++Mode) {
      UINTN Columns, Rows;
      Modes += Mode == Out->Mode->Mode ? "*" : "";
      Modes += EFI_ERROR(Out->QueryMode(Out, Mode, &Columns, &Rows))
                   ? "- "
                   : std::to_string(Columns) + "x" + std::to_string(Rows) + " ";
    }
    EXPECT_EQ(Modes, Expected);
    // Modes count from zero, so MaxMode is the first invalid number.
    EXPECT_EQ(Out->SetMode(Out, Out->Mode->MaxMode), EFI_UNSUPPORTED);
  }
}

TEST(Console, WrapsScrollsAndKnowsWideGlyphs) {
  ConsoleBench It(ScreenSize{6, 3});
  auto* const Out = It.System.ConOut;
  // The first line fills row 0 and the eight letters wrap after six, leaving "gh" on the bottom
  // row.
  It.Print(u"gone\r\nabcdefgh");
  Out->SetAttribute(Out, EFI_YELLOW | EFI_BACKGROUND_BLUE);
  // U+FFF1 switches to wide glyphs and U+FFF0 back. Two wide glyphs take the four columns after
  // "gh", so the x has to scroll the screen, and "gone" is lost. The escape character draws
  // nothing.
  EXPECT_EQ(It.Print(u"\033\uFFF1中文\uFFF0x"), EFI_WARN_UNKNOWN_GLYPH);
  EXPECT_EQ(Out->SetCursorPosition(Out, 6, 0), EFI_UNSUPPORTED);

  EXPECT_EQ(It.Screen.Rows(), "abcdef\ngh中文\nx\n");
  EXPECT_EQ(It.Screen.At(1, 1).Attribute, 0x07);
  // Column 5 was never printed to: the row that scrolled in is filled with the current colours,
  // yellow (0x0E) on blue (0x10).
  EXPECT_EQ(It.Screen.At(5, 2).Attribute, 0x1E);
  EXPECT_EQ(Out->Mode->CursorColumn, 1);
  EXPECT_EQ(Out->Mode->CursorRow, 2);
  EXPECT_EQ(It.Screen.Overruns,
            (std::vector<std::string>{"wrapped after: abcdef", "scrolled after: gh中文", "cursor to column 6, row 0"}));
}

TEST(Console, TheTranscriptShowsTheOutcomeOfEditing) {
  ConsoleBench It(ScreenSize{10, 3});
  It.Print(u"padded  \r\n100^\b%\r\nbare\nfeed\r\n5 left\r4\r\n> a long line");
  // Column 8 follows "> a long". The exclamation mark and four blanks wipe out the rest, including
  // the "ine" that had wrapped to the next row.
  It.MoveTo(8, 1);
  It.Print(u"!    ");
  It.MoveTo(9, 1);
  It.Print(u"\r\n> ");
  // Going back to a finished line must not alter "4 left" in the transcript; the text appears as a
  // new line, indented by its column.
  It.MoveTo(4, 0);
  It.Print(u"elsewhere");
  EXPECT_EQ(It.Screen.Transcript(), "padded  \n100%\nbare\nfeed\n4 left\n> a long!\n> \n    elsewhere");
}

TEST(Console, DecodesTheKeysOfCommonTerminals) {
  const struct {
    std::string Bytes;
    // Scan code, then character. CR LF is one Return, a broken UTF-8 sequence becomes U+FFFD
    // without swallowing the z, modifiers are dropped from cursor keys, an unknown bracket
    // sequence vanishes, and an escape that starts nothing known is the Esc key, scan code 23.
    std::vector<EFI_INPUT_KEY> Keys;
  } Cases[] = {
      {"a\r\n\n\x7F\t\x11", {{0, 'a'}, {0, '\r'}, {0, '\r'}, {0, '\b'}, {0, '\t'}, {0, 0x11}}},
      {"é─\xC3z", {{0, 0xE9}, {0, 0x2500}, {0, 0xFFFD}, {0, 'z'}}},
      {"\033[A\033OB\033[1;5C\033[3;2~", {{1, 0}, {2, 0}, {3, 0}, {8, 0}}},
      {"\033[1~\033[F\033[2~\033[5~\033[6~", {{5, 0}, {6, 0}, {7, 0}, {9, 0}, {10, 0}}},
      {"\033OP\033[[B\033[13~\033[15~\033[17~\033[21~\033[24~",
       {{11, 0}, {12, 0}, {13, 0}, {15, 0}, {16, 0}, {20, 0}, {22, 0}}},
      {"\033\033[D\033y\033Ok\033", {{23, 0}, {4, 0}, {23, 0}, {0, 'y'}, {23, 0}, {0, 'O'}, {0, 'k'}, {23, 0}}},
      {"\033[200~x", {{0, 'x'}}},
  };
  ConsoleBench It;
  for (const auto& [Bytes, Expected] : Cases) {
    It.Screen.Strike(Bytes);
    std::vector<EFI_INPUT_KEY> Keys;
    while (const auto Key = It.Glance())
      Keys.push_back(*Key);
    EXPECT_EQ(Keys, Expected) << testing::PrintToString(Bytes);
  }
}

TEST(Console, NotifiesOfAKeyThatNobodyReads) {
  ConsoleBench It;
  EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* In = nullptr;
  It.System.BootServices->HandleProtocol(It.System.ConsoleInHandle, &In->Guid, reinterpret_cast<void**>(&In));
  // The callback is a plain function pointer and cannot capture, hence a static; it is reset
  // because it would survive a repeated run.
  static int Breaks;
  Breaks = 0;
  // The shift state combines the valid bit, 0x80000000, with the left Control key, 8.
  const EFI_KEY_DATA ControlC{{0, 'c'}, {0x8000'0008}};
  void* Handle;
  ASSERT_EQ(In->RegisterKeyNotify(In, &ControlC, [](auto) { return ++Breaks, EFI_SUCCESS; }, &Handle), EFI_SUCCESS);

  // The keys are held back until the screen has shown "working", so the first stall must bring no
  // notification.
  It.Screen.Strike(Key::Ctrl('c') + "c", "working");
  It.System.BootServices->Stall(2000);
  EXPECT_EQ(Breaks, 0);
  It.Print(u"working");
  It.System.BootServices->Stall(2000);
  EXPECT_EQ(Breaks, 1);
  EFI_KEY_DATA Data;
  // Notification does not consume the key: it can still be read afterwards.
  EXPECT_EQ(In->ReadKeyStrokeEx(In, &Data), EFI_SUCCESS);
  EXPECT_EQ(Data.Key, ControlC.Key);
  EXPECT_EQ(Data.KeyState.KeyShiftState, ControlC.KeyState.KeyShiftState);

  EXPECT_EQ(In->UnregisterKeyNotify(In, Handle), EFI_SUCCESS);
  EXPECT_EQ(In->UnregisterKeyNotify(In, Handle), EFI_INVALID_PARAMETER);
  It.Screen.Strike(Key::Ctrl('c'));
  It.System.BootServices->Stall(2000);
  EXPECT_EQ(Breaks, 1);
}

TEST(Console, TypedKeysGoToAReaderThatWaitsOrKeepsPolling) {
  ConsoleBench It;
  It.Screen.Type("ab");
  // A program that looks once a second is not taken for a reader, so the typed keys stay back; a
  // wait or rapid polling brings them out.
  for (int Second = 0; Second < 5; ++Second) {
    It.System.BootServices->Stall(1'000'000);
    EXPECT_FALSE(It.Glance());
  }
  EXPECT_EQ(It.Wait().UnicodeChar, 'a');
  EXPECT_EQ(It.PollLikeAnEditor().UnicodeChar, 'b');
  EXPECT_FALSE(It.Screen.IsStarved());
  // With the script used up, continued polling is what makes the terminal count as starved.
  for (int Poll = 0; Poll < 200; ++Poll)
    It.Glance();
  EXPECT_TRUE(It.Screen.IsStarved());
}

TEST(Console, TakesItsLineSettingsFromTheStoredVariable) {
  const HardwarePath Stored = HardwarePath(0x1F, 0) / ACPI_HID_DEVICE_PATH{.HID = 0x0501'41D0} /
                              UART_DEVICE_PATH{.BaudRate = 9600, .DataBits = 7, .Parity = 2, .StopBits = 1} /
                              MSG_VENDOR_DEVICE_PATH{.Guid = EFI_VT_100_GUID};
  // Declared before the machine so that it outlives it. ConsoleBench would not do here, as it
  // attaches the console before the variable could be stored.
  ScriptedTerminal Screen;
  Bench It;
  It.System.RuntimeServices->SetVariable(u"ConOut", &EFI_GLOBAL_VARIABLE, 7, Stored.Bytes().size(),
                                         Stored.Bytes().data());
  It.Host.Attach<Console>(Screen);
  EXPECT_TRUE(Stored.IsTaken(*It.System.BootServices));

  std::string Value(Stored.Bytes().size(), 0);
  UINTN Size = Value.size();
  It.System.RuntimeServices->GetVariable(u"ErrOutDev", &EFI_GLOBAL_VARIABLE, nullptr, &Size, Value.data());
  EXPECT_EQ(Value, Stored.Bytes());

  EFI_SERIAL_IO_PROTOCOL* Port = nullptr;
  It.System.BootServices->LocateProtocol(&Port->Guid, nullptr, reinterpret_cast<void**>(&Port));
  // The refused call must change nothing, so the speed stays at 9600 and not 19200.
  EXPECT_EQ(Port->SetAttributes(Port, 19200, 0, 0, NoParity, 4, OneStopBit), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Port->Mode->BaudRate, 9600U);
}

}  // namespace
