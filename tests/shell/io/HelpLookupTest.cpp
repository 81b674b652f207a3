// GetHelpText, from each of the places that a manual page may be.
#include "lib/base/Text.h"
#include "tests/support/shell/ShellTest.h"
#include "uefi/protocol/ShellDynamicCommand.h"

namespace {

// Asks the shell for manual pages and compares the text or the status that comes back. Help wraps
// GetHelpText and turns a failure into a result, so both outcomes can be compared in the same way.
// The tests go through the sources one by one: built-in commands, dynamic commands, .man files
// along the path and finally the image itself.
class HelpLookup : public ShellTest {
 protected:
  Result<std::string> Help(const CHAR16* Command, const CHAR16* Sections = nullptr) {
    Owned<CHAR16> Page;
    TRY(ShellProtocol().GetHelpText(Command, Sections, Page.Out()));
    return ToUtf8(Page.Get());
  }
};

TEST_F(HelpLookup, ABuiltInCommandHasItsOwnPage) {
  const std::string Name = Help(u"echo", u"NAME").value();
  EXPECT_EQ(std::ranges::count(Name, '\n'), 1);
  // Sections come in the order of the page, not of the request, so NAME is still first.
  EXPECT_EQ(Help(u"echo", u"SYNOPSIS,NAME"), Name + Help(u"echo", u"SYNOPSIS").value());
  EXPECT_EQ(StatusOf(Help(u"echo", u"NAMES")), EFI_NOT_FOUND);
  EXPECT_EQ(StatusOf(Help(u"nothing")), EFI_NOT_FOUND);
}

TEST_F(HelpLookup, ADynamicCommandGivesAPageInMemory) {
  // Static, because the command's help function is a plain function pointer and its lambda can
  // capture nothing. Each case changes Page before asking again.
  static TextView Page;
  static constexpr EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL kCommand{
      u"dyn", nullptr, [](EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL*, const CHAR8*) { return Text(Page).Release(); }};
  Install<EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL>(&kCommand);
  // Only the part under the matching .TH counts, and there only text below a section heading.
  // Lines starting with # are dropped, and a missing last line end is supplied. The name must
  // match in case here, so DYN is not found.
  const std::pair<TextView, Result<std::string>> Cases[] = {
      {u".TH a 0 \"A\"\r\n.SH NAME\r\na\r\n.TH dyn 0 \"D\"\r\nloose\r\n.SH NAME\r\n# no\r\nd\r\n\r\n \r\n.TH z\r\nz",
       "d\r\n \r\n"},
      {u".TH dyn 0 \"D\"\n.SH NAME\nno line end", "no line end\r\n"},
      {u".TH dyn 0 \"unclosed\r\n.SH NAME\r\nd\r\n", Failure(EFI_DEVICE_ERROR)},
      {u".TH DYN 0 \"D\"\r\n.SH NAME\r\nd\r\n", Failure(EFI_NOT_FOUND)},
      {u".TH dyn 0 \"D\"", Failure(EFI_NOT_FOUND)},
  };
  for (const auto& [Given, Expected] : Cases) {
    Page = Given;
    EXPECT_EQ(Help(u"dyn"), Expected) << ToUtf8(Given);
  }
}

TEST_F(HelpLookup, AManFileIsFoundAlongThePathInEitherEncoding) {
  const std::string Page = "before\r\n \t.TH\t TOOL 0 \"T\"\r\n.SH NAME\r\n# no\r\nname\r\n\r\n.SH RETURN VALUES\n" +
                           std::string(600, 'r') + "\n.TH next\n.SH NAME\nnot this";
  for (const std::string& Bytes : {Page, UnicodeFile(Page)}) {
    WriteFile("efi/tools/tool.man", Bytes);
    EXPECT_EQ(Help(u"tool.EFI", u"NAME"), "name\r\n\r\n");
    // A line of 600 characters is cut to 511. The missing EXAMPLES section does no harm, since the
    // other one asked for exists.
    EXPECT_EQ(Help(u"fs0:\\efi\\tools\\tool", u"EXAMPLES, RETURN VALUES"), std::string(511, 'r') + "\r\n");
  }
}

TEST_F(HelpLookup, TheImageIsTheLastResort) {
  CopyImage("DocumentedTool", "tool.efi");
  CopyImage("DocumentedTool", "renamed.efi");
  // The page for tool comes second in this file and is not used, so the search goes on to the
  // image.
  WriteFile("tool.man", ".TH another 0\n.SH NAME\nNo.\n.TH tool 0\n.SH NAME\nNor this.\n");
  WriteFile("broken.efi", "not an image");
  StartShell();
  const UINTN Handles = InUse().Handles;
  EXPECT_EQ(Help(u"tool"), "From the image.\r\n");
  // The image is the same, but its page is for tool, so it does not serve under another file name.
  EXPECT_EQ(StatusOf(Help(u"renamed")), EFI_NOT_FOUND);
  EXPECT_FALSE(Help(u"broken"));
  // Images opened for their help must be unloaded again, also when the lookup fails.
  EXPECT_EQ(InUse().Handles, Handles);
}

}  // namespace
