// The Shell's entry point. Each thing that start-up sets up has an owner, so shut-down is start-up in reverse.
#include "lib/hii/Hii.h"
#include "shell/core/Aliases.h"
#include "shell/core/Chains.h"
#include "shell/core/CommandLine.h"
#include "shell/core/ConsoleLogger.h"
#include "shell/core/ControlKeys.h"
#include "shell/core/CorePrint.h"
#include "shell/core/Environment.h"
#include "shell/core/OwnParameters.h"
#include "shell/core/Session.h"
#include "shell/core/ShellProtocol.h"
#include "shell/library/Binding.h"
#include "shell/library/Collation.h"
#include "shell/library/Mappings.h"
#include "shell/library/Registry.h"
#include "shell/library/Script.h"
#include "uefi/protocol/LoadedImage.h"

namespace {

constexpr EFI_GUID kCoreStringsGuid = "7C04A583-9E3E-4F1C-AD65-E05268D0B4D1"_guid;
constexpr auto kCoreStrings = StringPackages<kEnglishOnly, CoreMessages>();

EFI_STATUS RequireCollation() {
  if (LocateProtocol<EFI_UNICODE_COLLATION_PROTOCOL>())
    return EFI_SUCCESS;
  return StatusOf(LocateProtocol<EFI_UNICODE_COLLATION_PROTOCOL>(EFI_UNICODE_COLLATION_PROTOCOL_GUID));
}

// A nested shell is started from here, and startup.nsh is looked for here first. An image that was loaded from
// memory has no such place.
EFI_STATUS RememberOwnPlace() {
  const EFI_LOADED_IMAGE_PROTOCOL& Image = *TRY(HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(gImageHandle));
  ShellInfoObject.ShellImageDevicePath = TRY(PlatDevicePathDuplicate(PlatDevicePathFromHandle(Image.DeviceHandle)));
  ShellInfoObject.ShellFileDevicePath = TRY(PlatDevicePathDuplicate(Image.FilePath));
  return EFI_SUCCESS;
}

void PrintBanner() {
  MoveCursorToLineStart();
  Say(CoreText.ShellVersion, kSupportLevelName, SHELL_MAJOR_VERSION, SHELL_MINOR_VERSION);
  Say(CoreText.Supplier, kSupplier);
  Say(CoreText.FirmwareVersion, UefiMajorVersion(), UefiMinorVersion(), gST->FirmwareVendor, gST->FirmwareRevision);
}

EFI_STATUS PublishBuiltins() {
  for (const auto& [Alias, Command] : BuiltinAliases())
    WriteAliasVariable(Command, Alias, true);
  if (!GetProfileList().empty())
    WriteShellVariable(u"profiles", GetProfileList(), true);
  WriteShellVariable(u"uefishellsupport", TRY(Format(u"%d", kShellSupportLevel)), true);
  WriteShellVariable(u"uefishellversion", TRY(Format(u"%d.%d", SHELL_MAJOR_VERSION, SHELL_MINOR_VERSION)), true);
  return WriteShellVariable(u"uefiversion", TRY(Format(u"%d.%d", UefiMajorVersion(), UefiMinorVersion())), true);
}

// From where both protocols stand to the end of the last command.
EFI_STATUS RunShell(const OwnParameters& Parameters) {
  const StartupSwitches& Switches = ShellInfoObject.ShellInitSettings;
  TRY(ReinitShellLibrary());
  SelectCollationProtocol();
  ReloadShellVariables();
  TRY(RequireCollation());
  TRY(Parameters.ParseSwitches());

  RebuildMappings();
  WriteShellVariable(u"nonesting", Switches.SwitchNoNest ? u"True" : u"False", true);
  TRY(RememberOwnPlace());
  if (!Switches.SwitchNoVersion)
    PrintBanner();
  if (!Switches.SwitchNoMap)
    ExecuteCommandLine(u"map");
  TRY(PublishBuiltins());

  ControlKeys Keys;
  if (!Switches.SwitchNoInterrupt)
    TRY(Keys.ListenForBreak());
  if (!Switches.SwitchNoConsoleIn)
    TRY(Keys.ListenForPause());
  return RunSession();
}

EFI_STATUS ShellMain() {
  TRY(gST->ConOut->ClearScreen(gST->ConOut));
  gBS->SetWatchdogTimer(0, 0, 0, nullptr);
  const Owned<ConsoleLogState> Logger = TRY(InstallConsoleLogger(ShellInfoObject.ScrollbackScreens));
  gST->ConOut->EnableCursor(gST->ConOut, true);

  const auto Strings = PublishPackageList(kCoreStringsGuid, gImageHandle, {kCoreStrings});
  if (!Strings)
    return EFI_NOT_STARTED;
  ShellInfoObject.ShellHiiHandle = *Strings;

  OwnParameters Parameters;
  TRY(Parameters.Install());
  PublishedShellProtocol Protocol;
  TRY(Protocol.Publish());

  const EFI_STATUS Status = RunShell(Parameters);
  if (ShellInfoObject.IsRootInstance)
    WriteShellVariable(u"cwd", {}, true);
  return IsExitRequested() ? static_cast<EFI_STATUS>(GetExitCode()) : Status;
}

}  // namespace

EFI_STATUS ShellImageEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE*) {
  RunLibraryConstructors();
  const EFI_STATUS Status = ShellMain();
  RunLibraryDestructors(ImageHandle);
  FreeShellVariables();
  ShellInfoObject = {};
  return Status;
}
