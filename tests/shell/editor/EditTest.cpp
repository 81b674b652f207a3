// The text editor as its user meets it: keys typed, the screen read back, and the bytes that it saves.
#include "tests/support/shell/ShellTest.h"

using namespace std::string_literals;

namespace {

class Edit : public ShellTest {
 protected:
  // Starts the editor; what it then shows is on the screen.
  void Open(std::string_view Arguments = {}) {
    Shell(Arguments.empty() ? "edit" : "edit " + std::string(Arguments));
    ASSERT_TRUE(IsRunning() && !IsAtPrompt()) << Term().Rows();
  }
  void Keys(std::string_view Typed) { Answer(Typed); }

  std::string Row(UINTN Number) { return Term().Row(Number); }
  std::string Title() { return Row(0); }

  // The message on the status bar, without the cursor's place and the fields at the right.
  std::string Message() {
    const std::string Left = Row(24).substr(0, 59);
    const size_t Gap = Left.find("       ");
    const std::string Rest = Gap == std::string::npos ? Left : Left.substr(Gap + 7);
    return Rest.substr(0, Rest.find_last_not_of(' ') + 1);
  }
  // The line and column on the status bar, as "3,4".
  std::string Place() {
    const std::string Bar = Row(24);
    return Bar.substr(1, Bar.find(' ', 1) - 1);
  }

  // Leaves the editor, declining to save.
  void Quit() {
    Keys(Key::Ctrl('q'));
    if (!IsAtPrompt())
      Keys("n");
    ASSERT_TRUE(IsAtPrompt()) << Term().Rows();
  }

  std::string SaveAs(std::string_view Name) { return Key::F2 + std::string(Name) + "\n"; }
};

TEST_F(Edit, FilesComeBackByteForByte) {
  const std::string Cases[] = {
      "",
      "x",
      "a\r\nb",
      "a\r\nb\r\n",
      "unix\nmac\rdos\r\nodd\n\rlast",
      "\n\r\n\r\r\n\n",
      "\0nul\x01\x1B[2J\x7F\x80\xFF end"s,
      UnicodeFile("wide\r\n\u00E9t\u00E9\nlast\r"),
      UnicodeFile(""),
  };
  for (const std::string& Content : Cases) {
    const std::string Copy = "copy" + std::to_string(&Content - Cases) + ".txt";
    WriteFile("in.txt", Content);
    Open("in.txt");
    Keys(SaveAs(Copy));
    EXPECT_TRUE(Message().ends_with(" Lines Wrote")) << Message();
    Quit();
    EXPECT_EQ(ReadFile(Copy), Content);
    EXPECT_EQ(ReadFile("in.txt"), Content);
  }
}

}  // namespace
