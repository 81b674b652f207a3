// The table of the boot configuration set: its strings and its commands.
#include "shell/commands/bcfg/BcfgSet.h"

#include "shell/commands/bcfg/Bcfg.h"

namespace {

// clang-format off
constexpr auto kStrings = StringPackages<kEnglishOnly,
    BcfgMessages,
    BcfgSetMessages>();

constexpr std::initializer_list<CommandRow> kCommands = {
    {u"bcfg", CmdBcfg, BcfgText.Help, 0, kKeepsLastError},
};
// clang-format on

}  // namespace

constinit CommandSet BcfgSet{
    .PackageListGuid = "5F5F605D-1583-4A2D-A6B2-EB12DAB4A2B6"_guid,
    .Strings = kStrings,
    .ManFileName = u"ShellCommands",
    .Complaints = {BcfgSetText.UnknownFlag, BcfgSetText.TooFew, BcfgSetText.TooMany, BcfgSetText.InvalidArgument,
                   BcfgSetText.MissingValue},
    .Commands = kCommands,
};
