// Variables and aliases, through the shell protocol and as the store has them.
#include "lib/base/Variable.h"
#include "tests/shell/interpreter/InterpreterTest.h"

using namespace std::string_literals;

namespace {

// The vendor GUID under which aliases are stored as UEFI variables, apart from the shell's
// variables.
constexpr EFI_GUID kAliases = "0053D9D6-2659-4599-A26B-EF4536E631A9"_guid;

// Gives a null result a text of its own, so that it can be compared and printed like other values.
std::string Narrow(const CHAR16* Text) { return Text != nullptr ? ToUtf8(Text) : "(none)"; }

}  // namespace

using Environment = InterpreterTest;

TEST_F(Environment, HasTheShellsOwnVariablesWhichAreProtected) {
  const auto& Protocol = ShellProtocol();
  EXPECT_EQ(Shell("args %uefishellsupport% %uefishellversion% %uefiversion% %nonesting% %cwd%"),
            "[3][2.2][2.70][False][FS0:]\n");
  // The names are protected whatever their case, and an empty or null name is refused with the
  // same status.
  for (const CHAR16* const Name : {u"CWD", u"LASTERROR", u"profiles", u"uefishellsupport", u"uefishellversion",
                                   u"uefiversion", u"nonesting", u"", static_cast<const CHAR16*>(nullptr)})
    EXPECT_EQ(Protocol.SetEnv(Name, u"1", TRUE), EFI_INVALID_PARAMETER) << Narrow(Name);
  EXPECT_SUCCESS(Protocol.SetEnv(u"debuglasterror", u"1", TRUE));
}

TEST_F(Environment, KeepsOnlyNonVolatileVariablesOverARestart) {
  // The last Set decides how a variable is kept: stays ends non-volatile and survives as 2, while
  // goes ends volatile and is lost, although its earlier value was not.
  Set(u"stays", u"1");
  Set(u"stays", u"2", false);
  Set(u"goes", u"3", false);
  Set(u"goes", u"4");
  Shell("exit");
  EXPECT_EQ(ShellVariable("cwd"), std::nullopt);
  Restart();

  EXPECT_EQ(Shell("echo %stays% %goes%"), "2\n");
  UINT32 Attributes = 0;
  ShellProtocol().GetEnvEx(u"stays", &Attributes);
  EXPECT_EQ(Attributes, kVariableNvBs);
  EXPECT_SUCCESS(ShellProtocol().SetEnv(u"stays", u"", TRUE));
  EXPECT_EQ(ShellProtocol().GetEnv(u"stays"), nullptr);
  EXPECT_EQ(ShellProtocol().SetEnv(u"stays", nullptr, TRUE), EFI_NOT_FOUND);
}

// UEFI does not let a write change the attributes of an existing variable, so turning a
// non-volatile one volatile takes more than one write. A failure in between must not lose the old
// value.
TEST_F(Environment, KeepsTheEarlierValueWhenAWriteFails) {
  Set(u"x", u"earlier", false);
  for (const bool Volatile : {false, true}) {
    // Fails the first write, then the second, and so on, until SetEnv makes fewer than Nth writes
    // and succeeds. Passing 0 ends the failures before anything else is written.
    for (UINT64 Nth = 1;; ++Nth) {
      FailVariableWrite(Nth);
      const EFI_STATUS Status = ShellProtocol().SetEnv(u"x", u"later", Volatile);
      FailVariableWrite(0);
      if (Status == EFI_SUCCESS)
        break;
      // Both the store and the shell's own view have to show the old value.
      EXPECT_EQ(ShellVariable("x"), "earlier") << Nth;
      EXPECT_EQ(Narrow(ShellProtocol().GetEnv(u"x")), "earlier") << Nth;
    }
    Set(u"x", u"earlier", false);
  }
  FailVariableWrite(1);
  EXPECT_EQ(ShellProtocol().SetEnv(u"new", u"1", TRUE), EFI_DEVICE_ERROR);
  EXPECT_EQ(ShellProtocol().GetEnv(u"new"), nullptr);
}

TEST_F(Environment, FindsAndThenListsWhatAnotherProgramStored) {
  const auto& Protocol = ShellProtocol();
  // Three bytes are one and a half characters: the value has no terminator, and the odd byte is
  // left out, which gives "1". Unlike the protected names, the lookup minds case.
  ASSERT_SUCCESS(WriteVariable(u"other", kShellVariables, kVariableBs, BytesOfElements(u"12"s).first(3)));
  EXPECT_EQ(Protocol.GetEnv(u"OTHER"), nullptr);
  EXPECT_EQ(Narrow(Protocol.GetEnv(u"other")), "1");

  std::string Names;
  // The names follow one another, each with its terminator, and an empty name ends the list; the +
  // 1 steps over the terminator.
  for (const CHAR16* Name = Protocol.GetEnv(nullptr); *Name != 0; Name += TextView(Name).size() + 1)
    Names += ToUtf8(Name) + ' ';
  EXPECT_TRUE(Names.contains("path ") && Names.ends_with("other ")) << Names;
}

TEST_F(Environment, Aliases) {
  const auto& Protocol = ShellProtocol();
  EXPECT_EQ(Narrow(Protocol.GetAlias(u"DIR", nullptr)), "ls");
  EXPECT_EQ(Protocol.SetAlias(u"echo", u"dir", TRUE, TRUE), EFI_ACCESS_DENIED);
  EXPECT_EQ(Protocol.SetAlias(u"ls", nullptr, TRUE, TRUE), EFI_ACCESS_DENIED);
  EXPECT_EQ(Protocol.SetAlias(u"", u"say", TRUE, TRUE), EFI_INVALID_PARAMETER);

  EXPECT_SUCCESS(Protocol.SetAlias(u"echo", u"Say", FALSE, TRUE));
  EXPECT_EQ(Protocol.SetAlias(u"args", u"SAY", FALSE, TRUE), EFI_ACCESS_DENIED);
  // Replace is TRUE here, without which the line before was refused. The alias is now non-volatile
  // and stored under its name in lower case, with its terminator: five characters, 10 bytes.
  EXPECT_SUCCESS(Protocol.SetAlias(u"args", u"SAY", TRUE, FALSE));
  BOOLEAN Volatile = TRUE;
  EXPECT_EQ(Narrow(Protocol.GetAlias(u"say", &Volatile)), "args");
  EXPECT_FALSE(Volatile);
  EXPECT_EQ(PlatVariableReadAlloc(u"say", kAliases)->size(), sizeof u"args");
  EXPECT_TRUE(Narrow(Protocol.GetAlias(nullptr, nullptr)).ends_with(";say;"));

  // With a null second argument, the first one names the alias to delete.
  EXPECT_SUCCESS(Protocol.SetAlias(u"Say", nullptr, TRUE, TRUE));
  EXPECT_EQ(Protocol.GetAlias(u"say", nullptr), nullptr);
}
