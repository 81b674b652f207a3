// Registering command sets.
#include "lib/hii/Hii.h"
#include "lib/hii/StringTable.h"
#include "shell/library/Collation.h"
#include "shell/library/Registry.h"
#include "tests/support/MachineTest.h"

namespace {

// One package serves all three sets, so what tells them apart is the GUID, the profile name and
// the tables.
constexpr auto kStrings = StringPackages<kEnglishOnly, StringTable>();

using Registry = MachineTest;

TEST_F(Registry, KeepsEachNameOnceAndInOrder) {
  StartServices();
  LocateHiiServices();
  // The dynamic command is in place before the sets are registered, so the tftp row in Files is
  // left out of the built-in commands.
  EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL Dynamic{.CommandName = u"Tftp"};
  Install<EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL>(&Dynamic);

  const CommandRow Files[] = {{u"vol"}, {u"cd"}, {u"Ls", nullptr, 7}, {u"tftp"}, {u"future", nullptr, 0, 4}};
  const CommandRow Others[] = {{u"LS", nullptr, 8}, {u"mm"}, {u"dh"}};
  const CommandRow Last[] = {{u"zz"}};
  const BuiltinAliasEntry Aliases[] = {{u"dir", u"ls"}, {u"cd..", u"cd .."}};
  CommandSet Sets[] = {
      {.PackageListGuid = {1}, .Strings = kStrings, .Commands = Files, .Aliases = Aliases},
      {.PackageListGuid = {2}, .Strings = kStrings, .ProfileName = u"Debug1", .Commands = Others},
      {.PackageListGuid = {3}, .Strings = kStrings, .ProfileName = u"bug", .Commands = Last},
  };
  for (CommandSet& Set : Sets)
    EXPECT_SUCCESS(RegisterCommandSet(Set));

  std::string Names;
  for (const BuiltinCommandEntry& Command : BuiltinCommands())
    Names += ToUtf8(Command.CommandString) + ' ';
  // Sorting ignores case, which puts Ls between dh and mm.
  EXPECT_EQ(Names, "cd dh Ls mm vol zz ");
  // LS in the second set clashes with Ls, and the row registered first keeps its help id, 7 rather
  // than 8.
  EXPECT_EQ(LookupBuiltinCommand(u"lS")->HelpStringId, 7);
  EXPECT_EQ(LookupBuiltinCommand(u"zzz"), nullptr);
  EXPECT_EQ(LookupDynamicCommand(u"TFTP"), &Dynamic);
  // The text bug already occurs inside Debug1 and gets no entry of its own, although its command
  // zz is registered.
  EXPECT_EQ(GetProfileList().View(), u";Debug1;");
  EXPECT_EQ(TextView(BuiltinAliases().front().Alias), u"cd..");
  // Both sides of an alias count: dir and the ls it stands for.
  EXPECT_TRUE(IsBuiltinAlias(u"DIR") && IsBuiltinAlias(u"ls") && !IsBuiltinAlias(u"vol"));

  UnregisterCommandSets();
  ForgetCollationProtocol();
}

}  // namespace
