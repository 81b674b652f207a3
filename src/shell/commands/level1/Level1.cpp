// The table of the Level1 set: its strings and its commands.
#include "shell/commands/level1/Level1.h"

#include "shell/commands/level1/Exit.h"

namespace {

constexpr HiiLanguage kLanguages[] = {{"en-US", u"english"}};

// clang-format off
constexpr auto kStrings = StringPackages<kLanguages,
    ExitMessages,
    Level1Messages>();

constexpr std::initializer_list<CommandRow> kCommands = {
    {u"exit", CmdExit, ExitText.Help, 1},
};
// clang-format on

}  // namespace

constinit CommandSet Level1{
    .PackageListGuid = "DEC5DAA4-6781-4820-9C63-A7B0E4F1DB31"_guid,
    .Strings = kStrings,
    .ManFileName = u"ShellCommands",
    .Complaints = {Level1Text.UnknownFlag, Level1Text.TooFew, Level1Text.TooMany, Level1Text.InvalidArgument,
                   Level1Text.InvalidArgument},
    .Commands = kCommands,
};
