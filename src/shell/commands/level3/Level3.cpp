// The table of the Level3 set: its strings and its commands.
#include "shell/commands/level3/Level3.h"

#include "shell/commands/level3/Alias.h"
#include "shell/commands/level3/Cls.h"
#include "shell/commands/level3/Echo.h"
#include "shell/commands/level3/Getmtc.h"
#include "shell/commands/level3/Help.h"
#include "shell/commands/level3/Pause.h"
#include "shell/commands/level3/Touch.h"
#include "shell/commands/level3/Type.h"
#include "shell/commands/level3/Ver.h"

namespace {

// clang-format off
constexpr auto kStrings = StringPackages<kEnglishOnly,
    EchoMessages,
    TypeMessages,
    TouchMessages,
    AliasMessages,
    ClsMessages,
    GetmtcMessages,
    PauseMessages,
    VerMessages,
    HelpMessages,
    Level3Messages>();

constexpr std::initializer_list<CommandRow> kCommands = {
    {u"echo", CmdEcho, EchoText.Help, 3, kKeepsLastError},
    {u"type", CmdType, TypeText.Help, 3},
    {u"touch", CmdTouch, TouchText.Help, 3},
    {u"alias", CmdAlias, AliasText.Help, 3},
    {u"cls", CmdCls, ClsText.Help, 3},
    {u"getmtc", CmdGetmtc, GetmtcText.Help, 3},
    {u"pause", CmdPause, PauseText.Help, 3},
    {u"ver", CmdVer, VerText.Help, 3},
    {u"help", CmdHelp, HelpText.Help, 3},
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
