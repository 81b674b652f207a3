// The table of the Driver1 set: its strings and its commands.
#include "shell/commands/driver1/Driver1.h"

#include "shell/commands/driver1/Connect.h"
#include "shell/commands/driver1/Dh.h"
#include "shell/commands/driver1/Drvcfg.h"
#include "shell/commands/driver1/Drvdiag.h"
#include "shell/commands/driver1/Listings.h"

namespace {

// clang-format off
constexpr auto kStrings = StringPackages<kEnglishOnly,
    ConnectMessages,
    DhMessages,
    DrvcfgMessages,
    DrvdiagMessages,
    ListingMessages,
    Driver1Messages>();

constexpr std::initializer_list<CommandRow> kCommands = {
    {u"connect", CmdConnect, ConnectText.ConnectHelp, 0},
    {u"devices", CmdDevices, ListingText.DevicesHelp, 0},
    {u"openinfo", CmdOpeninfo, ListingText.OpeninfoHelp, 0},
    {u"disconnect", CmdDisconnect, ConnectText.DisconnectHelp, 0},
    {u"reconnect", CmdReconnect, ConnectText.ReconnectHelp, 0},
    {u"unload", CmdUnload, ConnectText.UnloadHelp, 0},
    {u"drvdiag", CmdDrvdiag, DrvdiagText.Help, 0},
    {u"dh", CmdDh, DhText.Help, 0},
    {u"drivers", CmdDrivers, ListingText.DriversHelp, 0},
    {u"devtree", CmdDevtree, ListingText.DevtreeHelp, 0},
    {u"drvcfg", CmdDrvcfg, DrvcfgText.Help, 0},
};
// clang-format on

}  // namespace

constinit CommandSet Driver1{
    .PackageListGuid = "0AF0B742-63EC-45BD-8DB6-71AD7F2FE8E8"_guid,
    .Strings = kStrings,
    .ManFileName = u"Driver1Commands",
    .ProfileName = u"Driver1",
    .Complaints = {Driver1Text.UnknownFlag, Driver1Text.TooFew, Driver1Text.TooMany, Driver1Text.InvalidArgument,
                   Driver1Text.MissingValue},
    .Commands = kCommands,
};
