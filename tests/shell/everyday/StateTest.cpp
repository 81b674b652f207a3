// The commands that change the shell's own state: cd, mkdir, set, load and map.
#include "tests/shell/everyday/Expectations.h"

TEST_F(CommandTest, CdResolvesEveryFormOfPath) {
  WriteFile("a/b c/file", "");
  const std::pair<const char*, const char*> Steps[] = {{"a", "FS0:\\a"},      {"\"b c\"", "FS0:\\a\\b c"},
                                                       {"..", "FS0:\\a"},     {"fs0:", "FS0:\\a"},
                                                       {"\\", "FS0:"},        {"..", "FS0:"},
                                                       {"fs0:a", "FS0:\\a"},  {"\"fs0:/a/./b c/\"", "FS0:\\a\\b c"},
                                                       {"Fs0:\\a", "FS0:\\a"}};
  for (const auto& [Path, Reached] : Steps) {
    EXPECT_EQ(Shell(std::string("cd ") + Path), "") << Path;
    EXPECT_EQ(ShellVariable("cwd"), Reached) << Path;
  }
  Expect({{"cd fs1:\\a", "cd: No mapping found.\n", SHELL_NOT_FOUND},
          {"cd \"b c\\file\"", "cd: 'FS0:\\a\\b c\\file' is not a directory.\n", SHELL_NOT_FOUND},
          {"cd a b", "cd: Too many arguments.\n", SHELL_INVALID_PARAMETER},
          {"cd -x ..", "cd: Unknown flag - '-x'\nFS0:\\a\n", SHELL_INVALID_PARAMETER},
          {"cd", "FS0:\\a\n"},
          {"cd..", ""},
          {"cd", "FS0:\n"}});
}

TEST_F(CommandTest, MkdirMakesParentsAndStopsAtAFailure) {
  WriteFile("file", "");
  Expect({{"mkdir a\\b\\c fs0:/d/e/", ""},
          {"md a f", "Directory 'a' already exists.\n", SHELL_INVALID_PARAMETER},
          {"mkdir g file\\x h", "Directory 'file\\x' unable to create.\n", SHELL_ACCESS_DENIED},
          {"mkdir", "mkdir: Too few arguments.\n", SHELL_INVALID_PARAMETER}});
  for (const char* Made : {"a/b/c", "d/e", "f", "g"})
    EXPECT_TRUE(HasFile(Made)) << Made;
  EXPECT_FALSE(HasFile("h"));
}

TEST_F(CommandTest, SetShowsChangesAndDeletes) {
  Expect({{"set -v tmp \"1 2\"", ""},
          {"set kept 3", ""},
          {"set tmp", "     tmp = 1 2\n"},
          {"set -d", "set: Missing argument for flag - '-d'\n"},
          {"set -d tmp x", "set: Too many arguments.\n"},
          {"set a b c", "set: Too many arguments.\n"},
          {"set cwd x", "set: Unable to set cwd\n"},
          {"set -d cwd", "set: Environment Variable 'cwd' could not be deleted.\n"}});
  EXPECT_TRUE(Shell("set").contains("    kept = 3\n"));
  for (const auto& [Name, Lasting] : {std::pair(u"tmp", false), {u"kept", true}}) {
    UINT32 Attributes = 0;
    ShellProtocol().GetEnvEx(Name, &Attributes);
    EXPECT_EQ((Attributes & EFI_VARIABLE_NON_VOLATILE) != 0, Lasting);
  }
  Expect({{"set -d tmp", ""}, {"set tmp", "set: Environment Variable 'tmp' not defined.\n"}});
  EXPECT_EQ(DebugOutput(), "");
}
