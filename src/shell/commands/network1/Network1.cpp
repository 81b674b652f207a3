// The table of the Network1 set: its strings and its commands.
#include "shell/commands/network1/Network1.h"

#include "shell/commands/network1/Ifconfig.h"
#include "shell/commands/network1/Ping.h"

namespace {

// clang-format off
constexpr auto kStrings = StringPackages<kEnglishOnly,
    PingMessages,
    IfconfigMessages,
    Network1Messages>();

// Each row joins a typed name to its entry point and help text. The Help id needs the command's
// message table to be listed in kStrings as well.
constexpr std::initializer_list<CommandRow> kCommands = {
    {u"ping", CmdPing, PingText.Help, 0},
    {u"ifconfig", CmdIfconfig, IfconfigText.Help, 0},
};
// clang-format on

}  // namespace

// Complaints has five places in a fixed order, and InvalidArgument fills three of them.
constinit CommandSet Network1{
    .PackageListGuid = "F3D301BB-F4A5-45A8-B0B7-FA999C6237AE"_guid,
    .Strings = kStrings,
    .ManFileName = u"ShellCommands",
    .ProfileName = u"network1",
    .Complaints = {Network1Text.InvalidArgument, Network1Text.TooFew, Network1Text.TooMany,
                   Network1Text.InvalidArgument, Network1Text.InvalidArgument},
    .Commands = kCommands,
};
