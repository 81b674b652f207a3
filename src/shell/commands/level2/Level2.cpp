// The table of the Level2 set: its strings and its commands.
#include "shell/commands/level2/Level2.h"

#include "shell/commands/level2/Attrib.h"
#include "shell/commands/level2/Cd.h"
#include "shell/commands/level2/Clock.h"
#include "shell/commands/level2/Cp.h"
#include "shell/commands/level2/Load.h"
#include "shell/commands/level2/Ls.h"
#include "shell/commands/level2/Map.h"
#include "shell/commands/level2/Mkdir.h"
#include "shell/commands/level2/Mv.h"
#include "shell/commands/level2/Parse.h"
#include "shell/commands/level2/Reset.h"
#include "shell/commands/level2/Rm.h"
#include "shell/commands/level2/Set.h"
#include "shell/commands/level2/Vol.h"

namespace {

constexpr HiiLanguage kLanguages[] = {{"en-US", u"english"}};

// clang-format off
constexpr auto kStrings = StringPackages<kLanguages,
    CdMessages,
    MkdirMessages,
    SetMessages,
    LoadMessages,
    AttribMessages,
    CpMessages,
    MvMessages,
    LsMessages,
    RmMessages,
    VolMessages,
    MapMessages,
    ParseMessages,
    ResetMessages,
    ClockMessages,
    Level2Messages>();

constexpr std::initializer_list<CommandRow> kCommands = {
    {u"cd", CmdCd, CdText.Help, 2},
    {u"mkdir", CmdMkdir, MkdirText.Help, 2},
    {u"set", CmdSet, SetText.Help, 2, kKeepsLastError},
    {u"load", CmdLoad, LoadText.Help, 2},
    {u"attrib", CmdAttrib, AttribText.Help, 2},
    {u"cp", CmdCp, CpText.Help, 2},
    {u"mv", CmdMv, MvText.Help, 2},
    {u"ls", CmdLs, LsText.Help, 2},
    {u"rm", CmdRm, RmText.Help, 2},
    {u"vol", CmdVol, VolText.Help, 2},
    {u"map", CmdMap, MapText.Help, 2},
    {u"parse", CmdParse, ParseText.Help, 2},
    {u"reset", CmdReset, ResetText.Help, 2},
    {u"date", CmdDate, ClockText.DateHelp, 3},
    {u"time", CmdTime, ClockText.TimeHelp, 3},
    {u"timezone", CmdTimezone, ClockText.TimezoneHelp, 3},
};
// clang-format on

constexpr BuiltinAliasEntry kAliases[] = {{u"del", u"rm"},   {u"dir", u"ls"},     {u"copy", u"cp"},
                                          {u"md", u"mkdir"}, {u"cd..", u"cd .."}, {u"cd\\", u"cd \\"},
                                          {u"ren", u"mv"},   {u"move", u"mv"},    {u"mount", u"map"}};

}  // namespace

constinit CommandSet Level2{
    .PackageListGuid = "F95A7CCC-4C55-4426-A7B4-DC8961950BAE"_guid,
    .Strings = kStrings,
    .ManFileName = u"ShellCommands",
    .Complaints = {Level2Text.UnknownFlag, Level2Text.TooFew, Level2Text.TooMany, Level2Text.InvalidArgument,
                   Level2Text.MissingValue},
    .Commands = kCommands,
    .Aliases = kAliases,
};
