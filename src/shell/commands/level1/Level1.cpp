// The table of the Level1 set: its strings and its commands.
#include "shell/commands/level1/Level1.h"

#include "shell/commands/level1/Exit.h"
#include "shell/commands/level1/For.h"
#include "shell/commands/level1/Goto.h"
#include "shell/commands/level1/If.h"
#include "shell/commands/level1/Shift.h"
#include "shell/commands/level1/Stall.h"

namespace {

// Gathers the strings and commands of the Level1 set into one object. The string tables of the
// single commands are packed for the languages listed here, and each command row ties a typed name
// to its function and to the id of its help page. A new command needs both its table in kStrings
// and its row in kCommands.
constexpr HiiLanguage kLanguages[] = {{"en-US", u"english"}};

// clang-format off
constexpr auto kStrings = StringPackages<kLanguages,
    ExitMessages,
    ForMessages,
    GotoMessages,
    IfMessages,
    ShiftMessages,
    StallMessages,
    Level1Messages>();

// The row for exit is the only one without kKeepsLastError.
constexpr std::initializer_list<CommandRow> kCommands = {
    {u"stall", CmdStall, StallText.Help, 1, kKeepsLastError},
    {u"for", CmdFor, ForText.ForHelp, 1, kKeepsLastError},
    {u"goto", CmdGoto, GotoText.Help, 1, kKeepsLastError},
    {u"if", CmdIf, IfText.IfHelp, 1, kKeepsLastError},
    {u"shift", CmdShift, ShiftText.Help, 1, kKeepsLastError},
    {u"exit", CmdExit, ExitText.Help, 1},
    {u"else", CmdElse, IfText.ElseHelp, 1, kKeepsLastError},
    {u"endif", CmdEndif, IfText.EndifHelp, 1, kKeepsLastError},
    {u"endfor", CmdEndfor, ForText.EndforHelp, 1, kKeepsLastError},
};
// clang-format on

}  // namespace

// InvalidArgument stands twice because two kinds of complaint share its text.
constinit CommandSet Level1{
    .PackageListGuid = "DEC5DAA4-6781-4820-9C63-A7B0E4F1DB31"_guid,
    .Strings = kStrings,
    .ManFileName = u"ShellCommands",
    .Complaints = {Level1Text.UnknownFlag, Level1Text.TooFew, Level1Text.TooMany, Level1Text.InvalidArgument,
                   Level1Text.InvalidArgument},
    .Commands = kCommands,
};
