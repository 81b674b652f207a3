// The table of the Debug1 set: its strings and its commands.
#include "shell/commands/debug1/Debug1.h"
#include "shell/commands/debug1/Dumps.h"
#include "shell/commands/edit/Edit.h"
#include "shell/commands/editor/Editor.h"
#include "shell/commands/hexedit/Hexedit.h"

namespace {

// clang-format off
constexpr auto kStrings = StringPackages<kEnglishOnly,
    DumpMessages,
    EditorMessages,
    HexeditMessages,
    EditMessages,
    Debug1Messages>();

constexpr std::initializer_list<CommandRow> kCommands = {
    {u"dmem", CmdDmem, DumpText.DmemHelp, 0},
    {u"dblk", CmdDblk, DumpText.DblkHelp, 0},
    {u"hexedit", CmdHexedit, HexeditText.Help, 0},
    {u"edit", CmdEdit, EditText.Help, 0},
};
// clang-format on

constexpr BuiltinAliasEntry kAliases[] = {{u"mem", u"dmem"}};

}  // namespace

constinit CommandSet Debug1{
    .PackageListGuid = "25F200AA-D3CB-470A-BF51-E7D162D22E6F"_guid,
    .Strings = kStrings,
    .ManFileName = u"Debug1Commands",
    .Profile = u"Debug1",
    .Complaints = {Debug1Text.UnknownFlag, Debug1Text.TooFew, Debug1Text.TooMany, Debug1Text.InvalidArgument,
                   Debug1Text.MissingValue},
    .Commands = kCommands,
    .Aliases = kAliases,
};
