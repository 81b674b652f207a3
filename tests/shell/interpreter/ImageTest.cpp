// Applications, nested shells and Execute, seen from an application of the test's own.
#include "lib/base/Protocol.h"
#include "lib/base/Variable.h"
#include "tests/shell/interpreter/InterpreterTest.h"
#include "uefi/protocol/ComponentName.h"

// Starts a client application from the shell and checks what it is given, what it gets back from
// Execute, and what state its caller is left with. The fixture puts the client in efi/tools, where
// typing its name finds it, and adds a command that tells whether it runs in the root shell or a
// nested one, and whether in a script. After "client run", the last line of output holds two
// statuses: first that of the Execute call, then that of the command it ran. The tests read both,
// and then look at the outer shell again for anything left changed.
struct Applications : InterpreterTest {
  Applications() {
    CopyImage("ShellClient", "efi/tools/client.efi");
    AddCommand(u"where", [](const Call& Given) {
      Given.Write(Given.Files.StdOut, Given.Shell.IsRootShell() ? "root" : "nested");
      Given.Write(Given.Files.StdOut, Given.Shell.BatchIsActive() ? " script\r\n" : "\r\n");
      return SHELL_SUCCESS;
    });
  }
};

TEST_F(Applications, FindEveryMemberOfTheProtocolWorking) {
  WriteFile("client.man", ".TH client 0 \"A client.\"\n.SH NAME\nIt checks.\n");
  EXPECT_EQ(Shell("client members"), "checked\n");
  EXPECT_EQ(LastError(), SHELL_SUCCESS);
}

TEST_F(Applications, GetTheirPathArgumentsAndFiles) {
  WriteFile("in", "text");
  // The first argument is the full path with the extension the shell added. The command line
  // written to err keeps its quotes but has lost the caret and the redirections.
  EXPECT_EQ(Shell(R"(client show "a b" c^#d <a in >a out 2>a err)"), "");
  EXPECT_EQ(ReadFile("out"), "[FS0:\\efi\\tools\\client.EFI][show][a b][c#d]\r\n");
  EXPECT_EQ(ReadFile("err"), "client show \"a b\" c#d <text>\r\n");
  EXPECT_EQ(Shell("client other"), "");
  EXPECT_EQ(ShellVariable("lasterror"), "0xE");
}

TEST_F(Applications, ThatCannotBeStarted) {
  CopyImage("CoreServices", "driver.efi");
  WriteFile("junk.efi", "MZ junk");
  EXPECT_EQ(Shell("driver"), "The image is not an application.\n");
  EXPECT_EQ(LastError(), SHELL_UNSUPPORTED);
  EXPECT_TRUE(Shell("junk").starts_with("Command Error Status: "));
  EXPECT_NE(LastError(), SHELL_SUCCESS);
  EXPECT_EQ(Shell("client \"open"), "Command Error Status: Invalid Parameter\n");
}

TEST_F(Applications, ExecuteInANestedShell) {
  WriteFile("s.nsh", "@where\n@exit 5\n");
  const auto* const Outer = &ShellProtocol();
  EXPECT_TRUE(Shell("client run where").ends_with("nested\nSuccess, Success\n"));
  EXPECT_TRUE(Shell("client run \"fail 2\"").ends_with("Success, Invalid Parameter\n"));
  // The 5 from exit comes through as a plain number, which in UEFI is the warning for stale data,
  // whereas fail 2 above shows as an error.
  EXPECT_TRUE(Shell("client run s").ends_with("nested script\nSuccess, Warning Stale Data\n"));
  EXPECT_EQ(Shell("client run where >a out"), "");
  EXPECT_TRUE(ReadFile("out").ends_with("nested\r\nSuccess, Success\r\n"));

  // A nested shell has a protocol of its own, so the outer one must be the one found again
  // afterwards.
  EXPECT_EQ(&ShellProtocol(), Outer);
  EXPECT_EQ(Shell("where"), "root\n");
  EXPECT_EQ(ShellVariable("cwd"), "FS0:");
}

// A nested shell runs a line so that the caller's state is kept: the current directory and search path that the
// nested shell leaves in the store must not come back into the caller when it reads the store again.
TEST_F(Applications, KeepTheirDirectoryAndPathAcrossANestedShell) {
  constexpr EFI_GUID kShellVariables = "158DEF5A-F656-419C-B027-7A3192C079D2"_guid;
  MakeDirectory("d");
  CopyImage("Shell", "Shell.efi");
  Shell("set path fs0:\\;fs0:\\mine\\");
  // Typed is input for the nested shell: the first case needs none, as Execute runs a single line,
  // while the second changes directory and leaves by hand.
  const struct {
    const char *Line, *Typed;
  } Cases[] = {{"client run \"cd d\"", ""}, {"shell -nostartup -nomap", "cd d\rexit\r"}};
  for (const auto& [Line, Typed] : Cases) {
    Shell(Line, Typed);
    EXPECT_EQ(ShellVariable("cwd"), "FS0:") << Line;
    UINT32 Attributes = 0;
    ASSERT_TRUE(PlatVariableReadAlloc(u"path", kShellVariables, &Attributes));
    // The path must also get back its attributes, or it would not outlast a restart.
    EXPECT_EQ(Attributes, EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS) << Line;

    // A name the shell has not yet seen makes it read the store again.
    const std::u16string_view Value = u"1";
    ASSERT_SUCCESS(WriteVariable(u"fresh", kShellVariables, EFI_VARIABLE_BOOTSERVICE_ACCESS, BytesOfElements(Value)));
    EXPECT_TRUE(Shell("set fresh").ends_with("fresh = 1\n"));
    EXPECT_EQ(Shell("cd"), "FS0:\n") << Line;
    EXPECT_EQ(Shell("set path"), "    path = fs0:\\;fs0:\\mine\\\n") << Line;
    // Makes the name unknown again, so that the next case also forces the store to be read.
    Shell("set -d fresh");
  }
}

// With nesting off, Execute runs the line in the calling shell itself, so where reports root.
// Setting the variable later overrides the switch in either direction.
TEST_F(Applications, ExecuteInPlaceWhileNestingIsOff) {
  StartShell(u"-nonest");
  EXPECT_EQ(Shell("client run where"), "root\nSuccess, Success\n");
  EXPECT_EQ(Shell("client run \"fail 2\""), "Success, Invalid Parameter\n");
  Set(u"nonesting", u"False");
  EXPECT_TRUE(Shell("client run where").contains("nested\n"));
  Set(u"nonesting", u"TRUE");
  EXPECT_TRUE(Shell("client run where").starts_with("root\n"));

  // A nested shell, started without the switch, publishes its own setting; it is not this shell's.
  CopyImage("Shell", "Shell.efi");
  Shell("shell -nostartup -nomap", "exit\r");
  EXPECT_EQ(ShellVariable("nonesting"), "TRUE");
  EXPECT_TRUE(Shell("client run where").starts_with("root\n"));
}

TEST_F(Applications, ExecuteWithAnEnvironmentOfTheirOwn) {
  WriteFile("s.nsh", "@args %a% %b% %c%\n@echo 1 >v made\n");
  StartShell(u"-nonest");
  // Not volatile, so that the restart at the end can show that setting it aside for Execute did
  // not cost it its place in the store.
  Set(u"a", u"outer", false);
  Set(u"b", u"hidden");
  for (const CHAR16* const InPlace : {u"True", u"False"}) {
    Set(u"nonesting", InPlace);
    // The environment given replaces the caller's whole set of variables, so %b% is empty rather
    // than hidden. An entry is split at its first equals sign: c=x=y sets c to x=y.
    EXPECT_TRUE(Shell("client run s a=1 c=x=y").ends_with("[1][x=y]\nSuccess, Success\n"));
    // An entry without an equals sign makes the call itself fail, hence the error comes first and
    // no output of the script precedes it.
    EXPECT_EQ(Shell("client run s a=1 malformed"), "Invalid Parameter, Success\n");
    EXPECT_EQ(Shell("args %a% %b% %c% %made%"), "[outer][hidden]\n");
    // What the script sets goes away with its environment, even when it ran in place.
    EXPECT_EQ(ShellVariable("made"), std::nullopt);
  }
  Shell("exit");
  Restart();
  EXPECT_EQ(ShellVariable("a"), "outer");
}

TEST_F(Applications, ThatNestWithoutEndAreStopped) {
  // The script calls itself twice. If every level went on to its second line after the first had
  // failed, the work would double with each level: 20 levels would mean about a million runs.
  WriteFile("s.nsh", "@client run s\n@client run s\n");
  for (const CHAR16* const Switches : {u"", u"-nonest"}) {
    StartShell(Switches);
    EXPECT_TRUE(Shell("s").contains("Out of Resources"));
    EXPECT_EQ(Shell("where"), "root\n");
    Shell("exit");
  }
}

TEST_F(Applications, ANestedShellPromptsUntilItsInputEnds) {
  CopyImage("Shell", "Shell.efi");
  // Nothing is typed along with this line, so the nested shell stays at its prompt and takes the
  // lines that follow, until exit 3 ends it with the status of that number.
  Shell("shell -nostartup -nomap");
  EXPECT_EQ(Shell(""), "");
  EXPECT_EQ(Shell("where"), "nested\n");
  EXPECT_EQ(StatusOfLine("exit 3"), SHELL_UNSUPPORTED);

  WriteFile("line", "where");
  Set(u"line", u"where");
  // Here the input is a file, then a variable, then nothing at all. Its end has to close the
  // nested shell, or where would not report root below.
  EXPECT_TRUE(Shell("shell -nostartup <a line").contains("nested\n"));
  EXPECT_TRUE(Shell("shell -nostartup <v line").contains("nested\n"));
  Shell("shell -nostartup < NUL");
  EXPECT_EQ(Shell("where"), "root\n");
}

TEST_F(Applications, LearnADevicesNameFromItsDriverOrItsParents) {
  static constexpr EFI_GUID kBus = "0D1E7C52-6B3A-4F08-9C41-52A7E9B0C3D6"_guid;
  auto& Names = Keep<EFI_COMPONENT_NAME2_PROTOCOL>();
  Names.SupportedLanguages = "de-DE;fr-FR";
  // Answers differ by language and by whether a child was asked for, so each result shows which
  // call was made.
  Names.GetControllerName = [](auto*, EFI_HANDLE, EFI_HANDLE Child, const CHAR8* Language, const CHAR16** Name) {
    *Name = AsciiView(Language) != "fr-FR" ? u"Bus" : Child != nullptr ? u"enfant" : u"parent";
    return EFI_SUCCESS;
  };
  const EFI_HANDLE Driver = Install<EFI_COMPONENT_NAME2_PROTOCOL>(&Names);
  const EFI_HANDLE Parent = Install(kBus, &Names);
  const EFI_HANDLE Child = Install(kBus, &Names);
  // Records that the driver opened the parent on behalf of the child, which is how the shell can
  // get from the child to the driver that names it. The record lasts as long as Held does.
  const auto Held = OpenedProtocol<void>::Open(Parent, Driver, Child, EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER, kBus);

  const auto NameOf = [this](EFI_HANDLE Device, UINT32 Flags, const CHAR8* Language) {
    Owned<CHAR16> Name;
    const EFI_STATUS Status = ShellProtocol().GetDeviceName(Device, Flags, Language, Name.Out());
    return Name ? ToUtf8(Name.Get()) : StatusText(Status);
  };
  // Flag 1 asks for the driver's name and 2 for the device path. The short fr is matched to fr-FR,
  // and no language at all gives Bus.
  EXPECT_EQ(NameOf(Parent, 3, "fr"), "parent");
  EXPECT_EQ(NameOf(Child, 1, "fr-FR"), "enfant");
  EXPECT_EQ(NameOf(Parent, 1, nullptr), "Bus");
  // The parent has no device path here, so flag 2 alone finds nothing, and 4 holds neither of the
  // two flags.
  EXPECT_EQ(NameOf(Parent, 2, nullptr), StatusText(EFI_NOT_FOUND));
  EXPECT_EQ(NameOf(Driver, 1, nullptr), StatusText(EFI_NOT_FOUND));
  EXPECT_EQ(NameOf(Parent, 4, nullptr), StatusText(EFI_INVALID_PARAMETER));
}
