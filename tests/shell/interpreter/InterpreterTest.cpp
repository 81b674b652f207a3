// The dynamic commands of the interpreter's tests.
#include "tests/shell/interpreter/InterpreterTest.h"

namespace {

// Registers the dynamic commands through which tests see what the interpreter hands to a command:
// its words, its standard input and its output handles. AddCommand wraps a callable in a protocol
// instance, whose handler builds a Call from the shell's parameters and passes it on. The
// constructor adds four commands before a test's body runs, and tests may add more. What feed
// reads is turned into text byte by byte, so 0x0D shows as <0D>.
std::string ShownByte(UINT8 Byte) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  if (Byte == 0)
    return ".";
  return std::isalpha(Byte) ? std::string(1, Byte) : std::string{'<', kDigits[Byte / 16], kDigits[Byte % 16], '>'};
}

}  // namespace

void InterpreterTest::Call::Write(SHELL_FILE_HANDLE File, std::string_view Text) const {
  const std::u16string Wide = ToUcs2(Text);
  UINTN Size = Wide.size() * sizeof(CHAR16);
  Shell.WriteFile(File, &Size, Wide.data());
}

void InterpreterTest::AddCommand(const CHAR16* Name, std::function<SHELL_STATUS(const Call&)> Body) {
  struct Command : EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL {
    std::function<SHELL_STATUS(const Call&)> Body;
  };
  auto& New = Keep<Command>();
  New.CommandName = Name;
  New.Body = std::move(Body);
  New.GetHelp = [](auto*, const CHAR8*) -> CHAR16* { return nullptr; };
  // The protocol takes a plain function pointer, so this lambda can capture nothing. It gets back
  // to Body through This, which works because Command derives from the protocol.
  New.Handler = [](auto* This, EFI_SYSTEM_TABLE*, EFI_SHELL_PARAMETERS_PROTOCOL* Files, EFI_SHELL_PROTOCOL* Shell) {
    Call Given{{}, *Files, *Shell};
    // Argv[0] is the command's own name, so Words starts at the first argument.
    for (const CHAR16* const Word : std::span(Files->Argv, Files->Argc).subspan(1))
      Given.Words.push_back(ToUtf8(Word));
    return static_cast<Command*>(This)->Body(Given);
  };
  Install<EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL>(&New);
}

InterpreterTest::InterpreterTest() {
  AddCommand(u"args", [](const Call& Given) {
    for (const std::string& Word : Given.Words)
      Given.Write(Given.Files.StdOut, '[' + Word + ']');
    Given.Write(Given.Files.StdOut, "\r\n");
    return SHELL_SUCCESS;
  });
  AddCommand(u"warn", [](const Call& Given) {
    Given.Write(Given.Files.StdErr, Given.Words.at(0) + "\r\n");
    return SHELL_SUCCESS;
  });
  AddCommand(u"feed", [](const Call& Given) {
    UINT8 Bytes[200];
    UINTN Size = sizeof Bytes;
    EXPECT_SUCCESS(Given.Shell.ReadFile(Given.Files.StdIn, &Size, Bytes));
    std::string Shown;
    for (const UINT8 Byte : std::span(Bytes, Size))
      Shown += ShownByte(Byte);
    Given.Write(Given.Files.StdOut, Shown + "\r\n");
    return SHELL_SUCCESS;
  });
  AddCommand(u"fail", [](const Call& Given) { return static_cast<SHELL_STATUS>(std::stoi(Given.Words.at(0))); });
}
