// The table of the Debug1 set: its strings and its commands, and the GUID option that two of them take.
#include "shell/commands/debug1/Debug1.h"

#include "lib/base/Parse.h"
#include "shell/commands/debug1/Comp.h"
#include "shell/commands/debug1/Compression.h"
#include "shell/commands/debug1/Dmpstore.h"
#include "shell/commands/debug1/Dumps.h"
#include "shell/commands/debug1/Loadpcirom.h"
#include "shell/commands/debug1/Memmap.h"
#include "shell/commands/debug1/Mode.h"
#include "shell/commands/debug1/Pci.h"
#include "shell/commands/debug1/Sermode.h"
#include "shell/commands/debug1/Setsize.h"
#include "shell/commands/debug1/Setvar.h"
#include "shell/commands/edit/Edit.h"
#include "shell/commands/editor/Editor.h"
#include "shell/commands/hexedit/Hexedit.h"
#include "shell/commands/smbiosview/Decoder.h"
#include "shell/commands/smbiosview/Smbiosview.h"

namespace {

// clang-format off
constexpr auto kStrings = StringPackages<kEnglishOnly,
    CompMessages,
    DmpstoreMessages,
    DumpMessages,
    LoadpciromMessages,
    MemmapMessages,
    ModeMessages,
    SermodeMessages,
    SetsizeMessages,
    SetvarMessages,
    PciMessages,
    CompressionMessages,
    SmbiosviewMessages,
    DecoderMessages,
    EditorMessages,
    HexeditMessages,
    EditMessages,
    Debug1Messages>();

constexpr std::initializer_list<CommandRow> kCommands = {
    {u"setsize", CmdSetsize, SetsizeText.Help, 0},
    {u"comp", CmdComp, CompText.Help, 0},
    {u"mode", CmdMode, ModeText.Help, 0},
    {u"memmap", CmdMemmap, MemmapText.Help, 0},
    {u"dmem", CmdDmem, DumpText.DmemHelp, 0},
    {u"loadpcirom", CmdLoadpcirom, LoadpciromText.Help, 0},
    {u"setvar", CmdSetvar, SetvarText.Help, 0},
    {u"sermode", CmdSermode, SermodeText.Help, 0},
    {u"dmpstore", CmdDmpstore, DmpstoreText.Help, 0},
    {u"dblk", CmdDblk, DumpText.DblkHelp, 0},
    {u"pci", CmdPci, PciText.PciHelp, 0},
    {u"mm", CmdMm, PciText.MmHelp, 0},
    {u"eficompress", CmdEficompress, CompressionText.CompressHelp, 0},
    {u"efidecompress", CmdEfidecompress, CompressionText.DecompressHelp, 0},
    {u"smbiosview", CmdSmbiosview, SmbiosviewText.Help, 0},
    {u"hexedit", CmdHexedit, HexeditText.Help, 0},
    {u"edit", CmdEdit, EditText.Help, 0},
};
// clang-format on

constexpr BuiltinAliasEntry kAliases[] = {{u"mem", u"dmem"}};

}  // namespace

Result<std::optional<EFI_GUID>> GuidOption(const Invocation& Call) {
  constexpr UINTN kGuidTextLength = 36;
  const CHAR16* const Typed = TRY(Call.CheckedValue(u"-guid"));
  if (Typed == nullptr)
    return std::optional<EFI_GUID>();
  const Result<EFI_GUID> Vendor = PlatStrToGuid(BoundedView(Typed));
  if (!Vendor || BoundedView(Typed).size() != kGuidTextLength)
    return Call.InvalidArgument(Typed);
  return std::optional(*Vendor);
}

constinit CommandSet Debug1{
    .PackageListGuid = "25F200AA-D3CB-470A-BF51-E7D162D22E6F"_guid,
    .Strings = kStrings,
    .ManFileName = u"Debug1Commands",
    .ProfileName = u"Debug1",
    .Complaints = {Debug1Text.UnknownFlag, Debug1Text.TooFew, Debug1Text.TooMany, Debug1Text.InvalidArgument,
                   Debug1Text.MissingValue},
    .Commands = kCommands,
    .Aliases = kAliases,
};
