// drvdiag walks drivers, controllers and children; the form of the language chooses the version of the protocol.
#include "shell/commands/driver1/Drvdiag.h"

#include "shell/commands/driver1/DriverModel.h"
#include "shell/library/DriverNames.h"
#include "uefi/protocol/DriverDiagnostics.h"

namespace {

// The first three are in the order of the types of test.
constexpr OptionSpec kOptions[] = {{u"-s"}, {u"-e"}, {u"-m"}, {u"-c"}, {u"-l", OPTION_VALUE}};

struct Diagnosis {
  void VisitDriver(EFI_HANDLE Driver) {
    const HandleList Controllers = GivenOr(GivenController, [&] { return ListManagedControllers(Driver); });
    if (!Type) {
      Call.Print(DrvdiagText.Driver, LookupIndexOfHandle(Driver));
      Controllers.empty() ? Call.Print(DrvdiagText.NoControllers) : void(Print(u"\r\n"));
    }
    for (const EFI_HANDLE Controller : Controllers) {
      const HandleList Children = Call.Has(u"-c") ? ListManagedChildren(Driver, Controller) : HandleList();
      if (Children.empty())
        Visit(Driver, Controller, GivenChild);
      for (const EFI_HANDLE Child : Children)
        Visit(Driver, Controller, Child);
    }
  }

  void Visit(EFI_HANDLE Driver, EFI_HANDLE Controller, EFI_HANDLE Child) {
    const UINTN DriverIndex = LookupIndexOfHandle(Driver);
    const UINTN ControllerIndex = LookupIndexOfHandle(Controller);
    const UINTN ChildIndex = LookupIndexOfHandle(Child);
    if (!Type)
      return Call.Print(DrvdiagText.Testable, DriverIndex, ControllerIndex, ChildIndex);
    const EFI_STATUS Status = Run(Driver, Controller, Child);
    Call.Print(Driver1Text.ResultForThreeHandles, u"DrvDiag", DriverIndex, ControllerIndex, ChildIndex, Status);
    if (EFI_ERROR(Status))
      LastFailure = Status;
  }

  EFI_STATUS Run(EFI_HANDLE Driver, EFI_HANDLE Controller, EFI_HANDLE Child) const {
    const bool Second = Language.empty() ? HasProtocol(Driver, EFI_DRIVER_DIAGNOSTICS2_PROTOCOL::Guid)
                                         : Language.size() > 2 && Language[2] == '-';
    auto* const Tests = TRY(HandleProtocol<EFI_DRIVER_DIAGNOSTICS2_PROTOCOL>(
        Driver, Second ? EFI_DRIVER_DIAGNOSTICS2_PROTOCOL::Guid : EFI_DRIVER_DIAGNOSTICS_PROTOCOL::Guid));
    const AsciiText Best = TRY(
        PickDriverLanguage(Tests->SupportedLanguages, Second ? LanguageForm::Rfc4646 : LanguageForm::Iso639, Language));
    Owned<EFI_GUID> ErrorType;
    Owned<CHAR16> Report;
    UINTN ReportSize = 0;
    return Tests->RunDiagnostics(Tests, Controller, Child, *Type, Best.CStr(), ErrorType.Out(), &ReportSize,
                                 Report.Out());
  }

  const Invocation& Call;
  const AsciiText& Language;
  std::optional<EFI_DRIVER_DIAGNOSTIC_TYPE> Type;  // Without one, what could be tested is listed.
  EFI_HANDLE GivenController;
  EFI_HANDLE GivenChild;
  EFI_STATUS LastFailure = EFI_SUCCESS;
};

}  // namespace

SHELL_STATUS CmdDrvdiag(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  Invocation Call(Driver1, u"drvdiag", kOptions, {.Most = 3});
  if (!Call)
    return Call.Status();
  std::optional<EFI_DRIVER_DIAGNOSTIC_TYPE> Type;
  for (const auto Candidate :
       {EfiDriverDiagnosticTypeStandard, EfiDriverDiagnosticTypeExtended, EfiDriverDiagnosticTypeManufacturing})
    if (Call.Has(kOptions[Candidate].Name) && std::exchange(Type, Candidate))
      return Call.TooMany();
  const AsciiText Language = TRY(TakeLanguage(Call));

  Diagnosis Walk{Call, Language, Type, LookupHandleByText(Call[2]), LookupHandleByText(Call[3])};
  if (Walk.GivenChild != nullptr && Call.Has(u"-c"))
    return SHELL_INVALID_PARAMETER;
  const HandleList Drivers = GivenOr(LookupHandleByText(Call[1]), [] {
    return ListHandlesWithAnyProtocol({EFI_DRIVER_DIAGNOSTICS_PROTOCOL::Guid, EFI_DRIVER_DIAGNOSTICS2_PROTOCOL::Guid});
  });
  if (Drivers.empty()) {
    Call.Complain(Driver1Text.ProtocolRequired, u"gEfiDriverDiagnosticsProtocolGuid",
                  EFI_DRIVER_DIAGNOSTICS_PROTOCOL::Guid);
    return Call.Fail(SHELL_NOT_FOUND, Driver1Text.ProtocolRequired, u"gEfiDriverDiagnostics2ProtocolGuid",
                     EFI_DRIVER_DIAGNOSTICS2_PROTOCOL::Guid);
  }

  if (!Type)
    Call.Print(DrvdiagText.Available);
  for (const EFI_HANDLE Driver : Drivers)
    Walk.VisitDriver(Driver);
  return ShellStatusOfService(Walk.LastFailure);
}
