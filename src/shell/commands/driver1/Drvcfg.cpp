// drvcfg's command line, which chooses between the HII database and the drivers' own configuration.
#include "shell/commands/driver1/Drvcfg.h"

#include "shell/commands/driver1/DriverConfig.h"
#include "shell/commands/driver1/DriverModel.h"
#include "shell/commands/driver1/PackageFiles.h"
#include "shell/library/FileSearch.h"
#include "uefi/protocol/HiiConfigAccess.h"

namespace {

constexpr OptionSpec kHiiOptions[] = {
    {u"-s"}, {u"-l", OPTION_VALUE}, {u"-f", OPTION_VALUE}, {u"-o", OPTION_VALUE}, {u"-i", OPTION_VALUE}};
constexpr OptionSpec kDriverOptions[] = {{u"-c"}, {u"-s"}, {u"-v"}, {u"-l", OPTION_VALUE}, {u"-f", OPTION_VALUE}};

constexpr const CHAR16* kConflicts[][2] = {{u"-v", u"-f"}, {u"-v", u"-s"}, {u"-s", u"-f"}};

// Whether the words fit the HII options, with one handle at the most.
bool IsHiiCommandLine() {
  const CHAR16* Problem = nullptr;
  const auto Parsed = ParseCommandArguments(kHiiOptions, CommandArgumentVector(), Problem);
  return Parsed && Parsed->GetPositionalArgument(2) == nullptr;
}

// No file can both exist and not, so this also refuses "-i" together with "-o".
Result<const CHAR16*> CheckFile(const Invocation& Call) {
  const CHAR16* const File = Call.Value(Call.Has(u"-o") ? u"-o" : u"-i");
  if (File != nullptr && Call.Has(u"-i") && !DoesAnyFileMatch(File))
    return Call.Fail(SHELL_INVALID_PARAMETER, DrvcfgText.FileNotFound, File);
  if (File != nullptr && Call.Has(u"-o") && DoesAnyFileMatch(File))
    return Call.Fail(SHELL_INVALID_PARAMETER, DrvcfgText.FileExists, File);
  return File;
}

// A word that is no number is passed over, unless that would widen a change from one device to all of them.
Result<EFI_HANDLE> OptionalHandle(const Invocation& Call, UINTN Position) {
  const bool Changes = Call.Has(u"-s") || Call.Has(u"-f") || Call.Has(u"-i");
  if (!Changes && !IsNumberText(BoundedView(Call[Position]), kHexadecimal))
    return nullptr;
  return HandleArgument(Call, Position);
}

Result<ConfigRequest> ReadRequest(const Invocation& Call, AsciiView Language) {
  using enum ConfigRequest::Operation;
  ConfigRequest Request{.Language = Language, .AllChildren = Call.Has(u"-c")};
  if (const CHAR16* const Type = TRY(Call.CheckedValue(u"-f"))) {
    const Result<UINT64> Number = ParseUint64Text(Type, kDecimalUnlessPrefixed);
    if (!Number)
      return Call.Fail(SHELL_INVALID_PARAMETER, Driver1Text.BadValue, Type, u"-f");
    Request.DefaultType = static_cast<UINT32>(*Number);
  }
  Request.Driver = TRY(OptionalHandle(Call, 1));
  Request.Controller = TRY(OptionalHandle(Call, 2));
  Request.Child = TRY(OptionalHandle(Call, 3));
  TRY(Call.CheckedValue(u"-i"));
  TRY(Call.CheckedValue(u"-o"));
  for (const auto& [First, Second] : kConflicts)
    if (Call.Has(First) && Call.Has(Second))
      return Call.Fail(SHELL_INVALID_PARAMETER, Driver1Text.FlagsConflict, First, Second);
  Request.What = Call.Has(u"-f") ? Force : Call.Has(u"-v") ? Validate : Call.Has(u"-s") ? Set : List;
  return Request;
}

SHELL_STATUS ListEverything(const Invocation& Call, const ConfigRequest& Request) {
  const HandleList Forms = ListHandlesWithProtocol(&EFI_HII_CONFIG_ACCESS_PROTOCOL::Guid);
  for (const EFI_HANDLE Handle : Forms)
    Call.Print(DrvcfgText.HiiConfigAccess, LookupIndexOfHandle(Handle));
  if (ConfigureViaDriverConfig(Call, Request) == SHELL_NOT_FOUND && Forms.empty())
    Call.Print(DrvcfgText.NothingConfigurable);
  return SHELL_SUCCESS;
}

}  // namespace

SHELL_STATUS CmdDrvcfg(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  TRY(ReinitShellLibrary());
  const bool HiiLine = IsHiiCommandLine();
  Invocation Call(Driver1, u"drvcfg", HiiLine ? OptionTable(kHiiOptions) : kDriverOptions, {.Most = 3});
  if (!Call)
    return Call.Status();
  const AsciiText Language = TRY(TakeLanguage(Call));
  const CHAR16* const File = TRY(CheckFile(Call));
  const ConfigRequest Request = TRY(ReadRequest(Call, Language));
  const EFI_HANDLE Handle = Request.Driver;

  if (HiiLine && Request.What == ConfigRequest::Operation::List) {
    const bool HasForms = Handle != nullptr && HasProtocol(Handle, EFI_HII_CONFIG_ACCESS_PROTOCOL::Guid);
    if (File != nullptr && Handle != nullptr && !HasForms)
      return Call.FailPlainly(SHELL_UNSUPPORTED, DrvcfgText.NotConfigurable, LookupIndexOfHandle(Handle));
    if (File != nullptr)
      return Call.Has(u"-o") ? ExportPackageFile(Call, Handle, File) : ImportPackageFile(Call, Handle, File);
    if (Handle == nullptr)
      return ListEverything(Call, Request);
    if (HasForms) {
      Call.Print(DrvcfgText.HiiConfigAccess, LookupIndexOfHandle(Handle));
      return SHELL_SUCCESS;
    }
  }
  const SHELL_STATUS Status = ConfigureViaDriverConfig(Call, Request);
  if (Status == SHELL_UNSUPPORTED)
    Call.Print(DrvcfgText.NotConfigurable, LookupIndexOfHandle(Handle));
  return Status;
}
