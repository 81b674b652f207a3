// The commands that talk to the user or to a script: help, alias, cls, pause, ver and parse.
#include <sstream>

#include "lib/base/Reader.h"
#include "lib/base/Text.h"
#include "lib/hii/Hii.h"
#include "tests/support/shell/CommandTest.h"
#include "uefi/protocol/ShellDynamicCommand.h"

namespace {

// Runs the console commands in a shell under test and compares what they print and the status they
// leave. Most checks are tables of command lines given to Expect, and later rows lean on what
// earlier ones left behind, such as an alias or a colour, so their order matters. The dynamic
// command defined first is installed by the two help tests, which then treat it like a built-in
// one.
constexpr EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL kDynamic{
    .CommandName = u"Cdx", .GetHelp = [](auto...) {
      // Release gives up ownership, because whoever calls GetHelp frees the string it gets.
      return Text(
                 u".TH Cdx 0 \"t\"\r\n.SH NAME\r\nname\r\n.SH SYNOPSIS\r\nusage\r\n.SH EXAMPLES\r\nexample\r\n"
                 u".SH RETURNVALUES\r\nstatus\r\n")
          .Release();
    }};

TEST_F(CommandTest, HelpListsEveryCommandInOrderAndEachHasAWholePage) {
  Install<EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL>(&kDynamic);
  const std::string Listing = Shell("help");
  // The dynamic command must be sorted in among the built-in ones, with its name padded to 14
  // columns: "Cdx" and 11 blanks.
  EXPECT_TRUE(Listing.contains("directory.\nCdx           - name\n")) << Listing;
  EXPECT_TRUE(Listing.ends_with("\n\nHelp usage:help [cmd|pattern|special] [-usage] [-verbose] [-section name][-b]\n"));

  std::istringstream Lines(Listing);
  // The blank line before the closing usage text ends the list, so that text is not taken for a
  // command.
  for (std::string Line; std::getline(Lines, Line) && !Line.empty();) {
    EXPECT_EQ(Line.find("- "), 14u) << Line;
    for (const std::string Section : {"SYNOPSIS", "EXAMPLES", "RETURNVALUES"})
      EXPECT_EQ(StatusOfLine("help " + Line.substr(0, 14) + " -section " + Section), SHELL_SUCCESS) << Line << Section;
  }
}

TEST_F(CommandTest, HelpChoosesPagesAndSections) {
  Install<EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL>(&kDynamic);
  WriteFile("tool.man", ".TH tool 0 \"t\"\r\n.SH NAME\r\nA tool.\r\n");
  // Without flags a page shows its name, synopsis and examples; -usage drops the examples and -v
  // adds the return values. A section named with -section wins over -usage, but all three together
  // conflict. Names match in any case, may be patterns or aliases such as md, and fall back to a
  // .man file.
  Expect({{"help cdx", "name\nusage\nexample\n"},
          {"help cdx -usage", "name\nusage\n"},
          {"help cdx -v", "name\nusage\nexample\nstatus\n"},
          {"help cdx -usage -section EXAMPLES", "example\n"},
          {"help cd* -section NAME", "Shows or changes the current directory.\nname\n"},
          {"help md -section NAME", "Creates directories.\n"},
          {"help tool", "A tool.\n"},
          {"help nosuch", "No help could be found for command 'nosuch'.\n", SHELL_NOT_FOUND},
          {"help cd -usage -v -section NAME", "help: Parameters conflict\n", SHELL_INVALID_PARAMETER},
          {"help a b", "help: Too many arguments\n", SHELL_INVALID_PARAMETER}});
  EXPECT_EQ(Shell("map -?"), Shell("help map"));
  EXPECT_EQ(Shell("help -?"), Shell("help help"));
  EXPECT_TRUE(Shell("help SPECIAL").contains("\n%            Used to delimit a variable or an argument"));
}

// Each set's package holds every id up to its last, so that any of its texts can be taken by number.
TEST_F(CommandTest, EachSetPublishesEveryOneOfItsStrings) {
  StartShell();
  LocateHiiServices();
  // Last is exact: with 24, ids 1 to 24 must be found and 25 must not.
  const struct {
    EFI_GUID PackageList;
    EFI_STRING_ID Last;
  } Sets[] = {{"DEC5DAA4-6781-4820-9C63-A7B0E4F1DB31"_guid, 24},
              {"F95A7CCC-4C55-4426-A7B4-DC8961950BAE"_guid, 150},
              {"4344558D-4EF9-4725-B1E4-3376E8D6974F"_guid, 40}};
  for (const auto& [PackageList, Last] : Sets) {
    EFI_HII_HANDLE Found = nullptr;
    for (const EFI_HII_HANDLE Handle : ListHiiHandles().value())
      if (ReadAt<EFI_HII_PACKAGE_LIST_HEADER>(ExportPackageList(Handle).value())->PackageListGuid == PackageList)
        Found = Handle;
    // Stops the test here, since the lookups below mean nothing without a handle.
    ASSERT_NE(Found, nullptr) << Last;
    for (EFI_STRING_ID Id = 1; Id <= Last; ++Id)
      EXPECT_TRUE(LookupHiiString(Found, Id).has_value()) << Last << ": " << Id;
    EXPECT_FALSE(LookupHiiString(Found, Last + 1).has_value()) << Last;
  }
}

TEST_F(CommandTest, Aliases) {
  // The escaped quotes reach alias as part of its argument, and it drops them from the value. A
  // star marks an alias made with -v. A name in use is not replaced, and a built-in alias cannot
  // be deleted.
  Expect({{"alias -v say ^\"echo^\"", ""},
          {"alias hi \"echo hello\"", ""},
          {"hi you", "hello you\n"},
          {"alias say", "*        say:echo\n"},
          {"alias hi", "          hi:echo hello\n"},
          {"alias hi ver", "alias: Access denied.\n", SHELL_ACCESS_DENIED},
          {"alias -d md", "alias: Access denied.\n", SHELL_ACCESS_DENIED},
          {"alias -d hi", ""},
          {"alias -d hi", "alias: 'hi' does not exist.\n", SHELL_NOT_FOUND},
          {"alias hi", "alias: Invalid argument - 'hi'\n", SHELL_INVALID_PARAMETER},
          {"alias -v hi", "alias: Too few arguments\n", SHELL_INVALID_PARAMETER},
          {"alias -d say -v", "alias: Too many arguments\n", SHELL_INVALID_PARAMETER}});
  const std::string All = Shell("alias");
  EXPECT_TRUE(All.contains("          md:mkdir\n") && All.contains("*        say:echo\n")) << All;
  // An alias made without -v is stored in a variable, so the failed write has to surface as the
  // command's status.
  FailVariableWrite(1);
  Expect({{"alias a b", "alias: Status: Device Error\n", SHELL_DEVICE_ERROR}});
}

TEST_F(CommandTest, ClsSetsColoursThatLast) {
  Shell("echo old");
  Shell("cls 1 14");
  EXPECT_FALSE(Term().Rows().contains("old"));
  // The arguments are background, then foreground, and the attribute joins them: 1 * 16 + 14 = 30.
  Expect({{"cls -sfo", "ShellCommand,\"cls\"\nConOutAttribInfo,\"30\",\"14\",\"1\"\n"},
          {"cls -sfo 1", "cls: Too many arguments\n", SHELL_INVALID_PARAMETER}});
  // A value without a blank is quoted whole: find returns npos, and npos + 1 wraps to 0. For "1
  // 16" the message names only "16", the first foreground out of range.
  for (const std::string Colours : {"8", "01", "a", "1 16", "1 f", "1 001"})
    Expect({{"cls " + Colours, "cls: Invalid argument - '" + Colours.substr(Colours.find(' ') + 1) + "'\n",
             SHELL_INVALID_PARAMETER}});
  // Only the background is given, so foreground 14 stays: 7 * 16 + 14 = 126. Column 1 is the
  // record's name, which makes the attribute column 2.
  Shell("cls 7");
  Expect({{"cls -sfo | parse ConOutAttribInfo 2", "126\n"}});
}

TEST_F(CommandTest, PauseGoesOnOrEndsItsOwnScript) {
  Expect({{"pause", "The command 'pause' is not allowed outside of a script\n", SHELL_UNSUPPORTED}});
  WriteFile("inner.nsh", "pause -q\necho never\n");
  // Output stops at the first prompt. After "x" the script goes on into inner.nsh, whose quiet
  // pause waits without a prompt; "q" there ends inner.nsh alone, so the outer script still prints
  // its last line.
  EXPECT_EQ(Script("pause\necho on\ninner.nsh\necho outer\n"), "Enter 'q' to quit, any other key to continue:\n");
  EXPECT_TRUE(Answer("x").ends_with("\non\n"));
  const std::string Rest = Answer("q");
  EXPECT_TRUE(Rest.ends_with("\nouter\n") && !Rest.contains("never")) << Rest;
}

TEST_F(CommandTest, Ver) {
  StartShell();
  // The high half is the major version, 2, and the low half, 8, is printed with two digits as 08.
  gST->Hdr.Revision = 0x2'0008;
  gST->FirmwareRevision = 0x1AB;
  Expect(
      {{"ver", "UEFI Interactive Shell v2.2\nBrimwick\nUEFI v2.08 (" + ToUtf8(gST->FirmwareVendor) + ", 0x000001AB)\n"},
       {"ver -terse", "UEFI Interactive Shell v2.2\n"},
       {"ver -s -_pa", "2.2\n64\n"},
       {"ver -s -t", "ver: Flags conflict with - '-t or -terse' and '-s'\n", SHELL_INVALID_PARAMETER}});
}

TEST_F(CommandTest, ParsePicksSectionRecordAndColumn) {
  // A ShellCommand record opens a section, and parse reads the first unless -s says otherwise. A
  // blank line ends the section, so the last Row is not found. Escapes are undone: ^" gives a
  // quote and ^^ a caret. An empty third column still prints an empty line.
  const std::string Records =
      "noise\nShellCommand,\"a\"\nRow,\"one\",\" say ^\"hi^\", ^^\"\nOther,\"x\"\nRow,\"two\",\"\"\n"
      "ShellCommand,\"b\"\nRow,\"three\"\n\nRow,\"after the end\"\n";
  WriteFile("ascii", Records);
  WriteFile("wide", UnicodeFile(Records));
  MakeDirectory("dir");
  Expect({{"parse ascii Row 2", "one\ntwo\n"},
          {"parse wide Row 3", " say \"hi\", ^\n\n"},
          {"parse Row 2 -i 2 < wide", "two\n"},
          {"parse Row 1 -s 2 <a ascii", "Row\n"},
          {"parse ascii Row 2 -s 3", ""},
          {"parse ascii Other 3", "parse: Missing argument for flag - 'Column Index'\n", SHELL_INVALID_PARAMETER},
          {"parse ascii Other 4", ""},
          {"parse Row 2", "parse: Too few arguments.\n", SHELL_INVALID_PARAMETER},
          {"parse dir Row 2", "parse: 'dir' is not a file.\n", SHELL_NOT_FOUND},
          {"parse none Row 2", "parse: Cannot open file - 'none'\n", SHELL_NOT_FOUND},
          {"date 1/2/2003", ""},
          {"date -sfo |a parse Date 4", "2003\n"}});
}

}  // namespace
