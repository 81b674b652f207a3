// The table of the Driver1 set: its strings and its commands.
#include "shell/commands/driver1/Driver1.h"

namespace {

// clang-format off
constexpr auto kStrings = StringPackages<kEnglishOnly,
    Driver1Messages>();

constexpr std::initializer_list<CommandRow> kCommands = {
};
// clang-format on

}  // namespace

constinit CommandSet Driver1{
    .PackageListGuid = "0AF0B742-63EC-45BD-8DB6-71AD7F2FE8E8"_guid,
    .Strings = kStrings,
    .ManFileName = u"Driver1Commands",
    .Profile = u"Driver1",
    .Complaints = {Driver1Text.UnknownFlag, Driver1Text.TooFew, Driver1Text.TooMany, Driver1Text.InvalidArgument,
                   Driver1Text.MissingValue},
    .Commands = kCommands,
};
