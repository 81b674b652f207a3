// The table of the Level3 set: its strings and its commands.
#include "shell/commands/level3/Level3.h"

#include "shell/commands/level3/Echo.h"
#include "shell/commands/level3/Touch.h"
#include "shell/commands/level3/Type.h"

namespace {

// clang-format off
constexpr auto kStrings = StringPackages<kEnglishOnly,
    EchoMessages,
    TypeMessages,
    TouchMessages,
    Level3Messages>();

constexpr std::initializer_list<CommandRow> kCommands = {
    {u"echo", CmdEcho, EchoText.Help, 3, kKeepsLastError},
    {u"type", CmdType, TypeText.Help, 3},
    {u"touch", CmdTouch, TouchText.Help, 3},
};
// clang-format on

constexpr BuiltinAliasEntry kAliases[] = {{u"cat", u"type"}};

}  // namespace

constinit CommandSet Level3{
    .PackageListGuid = "4344558D-4EF9-4725-B1E4-3376E8D6974F"_guid,
    .Strings = kStrings,
    .ManFileName = u"ShellCommands",
    .Complaints = {Level3Text.UnknownFlag, Level3Text.TooFew, Level3Text.TooMany, Level3Text.InvalidArgument,
                   Level3Text.InvalidArgument},
    .Commands = kCommands,
    .Aliases = kAliases,
};
