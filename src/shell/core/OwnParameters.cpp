// Where the shell's own arguments come from, and what they mean.
#include "shell/core/OwnParameters.h"

#include "lib/base/Variable.h"
#include "shell/core/CorePrint.h"
#include "shell/core/Environment.h"
#include "shell/core/SpecialFiles.h"
#include "shell/library/Collation.h"
#include "shell/library/Numbers.h"
#include "uefi/protocol/LoadedImage.h"

constinit NestingRecord* gNesting = nullptr;

namespace {

using Flag = bool StartupSwitches::*;

constexpr struct {
  const CHAR16* Name;
  Flag Member;
} kSwitches[] = {
    {u"-startup", &StartupSwitches::SwitchStartup},
    {u"-nostartup", &StartupSwitches::SwitchNoStartup},
    {u"-noconsoleout", &StartupSwitches::SwitchNoConsoleOut},
    {u"-noconsolein", &StartupSwitches::SwitchNoConsoleIn},
    {u"-nointerrupt", &StartupSwitches::SwitchNoInterrupt},
    {u"-nomap", &StartupSwitches::SwitchNoMap},
    {u"-noversion", &StartupSwitches::SwitchNoVersion},
    {u"-nonest", &StartupSwitches::SwitchNoNest},
    {u"-delay", &StartupSwitches::SwitchDelay},
    {u"-exit", &StartupSwitches::SwitchExit},
};

Flag LookupSwitch(const CHAR16* Argument) {
  for (const auto& [Name, Member] : kSwitches)
    if (CompareTextIgnoringCase(Argument, Name) == 0)
      return Member;
  return nullptr;
}

Result<UINT64> ParseDelay(TextView Argument) {
  TakePrefix(Argument, u":");
  return ParseUint64Text(Argument);
}

// So that it is still one argument when the line is split again.
void AppendArgument(Text& Line, TextView Argument) {
  const bool NeedsQuotes = Argument.empty() || Argument.contains(u' ');
  Line.Append(u' ', Line.empty() ? 0 : 1).Append(kQuote, NeedsQuotes).Append(Argument).Append(kQuote, NeedsQuotes);
}

EFI_STATUS NameFileToRun(std::span<const CHAR16* const> Words) {
  StartupSwitches& Settings = ShellInfoObject.ShellInitSettings;
  Settings.SwitchNoStartup = true;
  AppendArgument(Settings.FileName, Words.front());
  for (const CHAR16* const Option : Words.subspan(1))
    AppendArgument(Settings.FileOptions, Option);
  TRY(Settings.FileName);
  return Settings.FileOptions.Status();
}

bool IsBareName(TextView Options) { return !Options.starts_with(u'-') && !Options.contains(u' '); }

}  // namespace

// The load options come before "ShellOpt", unless they hold no more than the name that a boot manager puts there.
EFI_STATUS OwnParameters::ReadArguments() {
  const EFI_LOADED_IMAGE_PROTOCOL& Image = *TRY(HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(gImageHandle));
  if (Image.LoadOptions != nullptr)
    mLine = TRY(TextFromBytes({static_cast<const UINT8*>(Image.LoadOptions), Image.LoadOptionsSize}));

  if (mLine.empty() || (ShellInfoObject.IsRootInstance && IsBareName(Trim(mLine)))) {
    const auto Stored = PlatVariableReadAlloc(u"ShellOpt", kShellVariableGuid);
    if (Stored)
      mLine = TRY(TextFromBytes(*Stored));
    else if (Stored.error() != EFI_NOT_FOUND)
      return Stored.error();
  }

  // A line that cannot be split is reported with the switches, when there is somewhere to print.
  mArguments = SplitLineIntoArguments(mLine);
  if (mArguments) {
    mInstance.Argv = mArguments->Argv();
    mInstance.Argc = mArguments->Argc();
  }
  return EFI_SUCCESS;
}

EFI_STATUS OwnParameters::Install() {
  const auto Parent = HandleProtocol<EFI_SHELL_PARAMETERS_PROTOCOL>(gImageHandle);
  ShellInfoObject.IsRootInstance = !Parent;
  TRY(ReadArguments());

  mInstance.StdIn = Parent ? (*Parent)->StdIn : &StdInFile;
  mInstance.StdOut = Parent ? (*Parent)->StdOut : &StdOutFile;
  mInstance.StdErr = Parent ? (*Parent)->StdErr : &StdErrFile;
  if (Parent) {
    TRY(gBS->ReinstallProtocolInterface(gImageHandle, &EFI_SHELL_PARAMETERS_PROTOCOL::Guid, *Parent, &mInstance));
    mParentShellParameters = *Parent;
  } else {
    mInstalled = TRY(InstalledProtocol::Install<EFI_SHELL_PARAMETERS_PROTOCOL>(gImageHandle, &mInstance));
  }
  ShellInfoObject.NewShellParametersProtocol = &mInstance;

  mNesting.ConsoleInput = mInstance.StdIn;
  gNesting = HandleProtocol<NestingRecord>(gImageHandle).value_or(&mNesting);
  return EFI_SUCCESS;
}

OwnParameters::~OwnParameters() {
  if (mParentShellParameters != nullptr)
    gBS->ReinstallProtocolInterface(gImageHandle, &EFI_SHELL_PARAMETERS_PROTOCOL::Guid, &mInstance,
                                    mParentShellParameters);
  ShellInfoObject.NewShellParametersProtocol = nullptr;
  gNesting = nullptr;
}

EFI_STATUS OwnParameters::ParseSwitches() const {
  if (StatusOf(mArguments) == EFI_INVALID_PARAMETER)
    Say(CoreText.BadArgument, mLine);
  TRY(StatusOf(mArguments));

  StartupSwitches& Settings = ShellInfoObject.ShellInitSettings;
  const std::span<const CHAR16* const> Words(mArguments->begin(), mArguments->end());
  for (UINTN Index = 0; Index < Words.size(); ++Index) {
    const Flag Switch = LookupSwitch(Words[Index]);
    if (Switch != nullptr) {
      Settings.*Switch = true;
    } else if (*Words[Index] == u'-') {
      Say(CoreText.BadArgument, Words[Index]);
      return EFI_INVALID_PARAMETER;
    } else if (Index > 0) {
      TRY(NameFileToRun(Words.subspan(Index)));
      break;
    }

    if (Switch == &StartupSwitches::SwitchDelay && Index + 1 < Words.size()) {
      if (const auto Delay = ParseDelay(Words[Index + 1])) {
        Settings.DelaySeconds = *Delay;
        ++Index;
      }
    }
  }
  if (Settings.SwitchNoInterrupt)
    Settings.DelaySeconds = 0;
  return EFI_SUCCESS;
}
