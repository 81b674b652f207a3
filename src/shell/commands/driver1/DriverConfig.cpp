// Each controller or child gets one line: who it is, what its driver answered, and what the driver wants done next.
#include "shell/commands/driver1/DriverConfig.h"

#include "lib/base/Language.h"
#include "shell/commands/driver1/DriverModel.h"
#include "shell/commands/driver1/Drvcfg.h"
#include "shell/library/Prompt.h"
#include "uefi/protocol/DriverConfiguration.h"
#include "uefi/protocol/SimpleTextOutput.h"

namespace {

using enum ConfigRequest::Operation;
using ActionRequired = EFI_DRIVER_CONFIGURATION_ACTION_REQUIRED;

// The request as it concerns one driver. A failure is remembered and the walk goes on; only Ctrl-C ends it.
class Configurator {
 public:
  Configurator(const Invocation& Call, const ConfigRequest& Request, EFI_HANDLE Driver)
      : mCall(Call), mRequest(Request), mDriver(Driver) {}

  SHELL_STATUS Run() {
    TRY(OpenProtocol());
    if (mRequest.What == Set && mRequest.Controller == nullptr) {
      TRY(Configure(nullptr, nullptr));
      return mOutcome;
    }
    for (const EFI_HANDLE Controller : ListManagedControllers(mDriver))
      if (mRequest.Controller == nullptr || Controller == mRequest.Controller)
        TRY(ConfigureWithChildren(Controller));
    return mOutcome;
  }

 private:
  SHELL_STATUS OpenProtocol() {
    const bool Second = HasProtocol(mDriver, EFI_DRIVER_CONFIGURATION2_PROTOCOL::Guid);
    mProtocol =
        HandleProtocol<EFI_DRIVER_CONFIGURATION2_PROTOCOL>(
            mDriver, Second ? EFI_DRIVER_CONFIGURATION2_PROTOCOL::Guid : EFI_DRIVER_CONFIGURATION_PROTOCOL::Guid)
            .value_or(nullptr);
    if (mProtocol == nullptr)
      return SHELL_UNSUPPORTED;
    const AsciiView Supported = BoundedView(mProtocol->SupportedLanguages);
    const LanguageForm Form = Second ? LanguageForm::Rfc4646 : LanguageForm::Iso639;
    TRY(mLanguage.Assign(PlatBestLanguage(Supported, Form, {mRequest.Language, Supported})));
    return mLanguage.empty() ? mCall.MissingValue(u"-l") : SHELL_SUCCESS;
  }

  EFI_STATUS ConfigureWithChildren(EFI_HANDLE Controller) {
    if (mRequest.Child == nullptr)
      TRY(Configure(Controller, nullptr));
    if (mRequest.Child != nullptr || mRequest.AllChildren)
      for (const EFI_HANDLE Child : ListManagedChildren(mDriver, Controller))
        if (mRequest.Child == nullptr || Child == mRequest.Child)
          TRY(Configure(Controller, Child));
    return EFI_SUCCESS;
  }

  void PrintRow(EFI_HANDLE Controller, EFI_HANDLE Child) const {
    const UINTN Driver = LookupIndexOfHandle(mDriver);
    const CHAR8* const Languages = mProtocol->SupportedLanguages;
    if (Controller == nullptr)
      mCall.Print(DrvcfgText.DriverRow, Driver, Languages);
    else if (Child == nullptr)
      mCall.Print(DrvcfgText.ControllerRow, Driver, LookupIndexOfHandle(Controller), Languages);
    else
      mCall.Print(DrvcfgText.ChildRow, Driver, LookupIndexOfHandle(Controller), LookupIndexOfHandle(Child), Languages);
  }

  bool Report(EFI_STATUS Status, EFI_STRING_ID Done, EFI_STRING_ID Failed) {
    mCall.Print(EFI_ERROR(Status) ? Failed : Done, Status);
    if (EFI_ERROR(Status))
      mOutcome = SHELL_DEVICE_ERROR;
    return !EFI_ERROR(Status);
  }

  // The driver has the whole screen for its dialogue.
  EFI_STATUS SetOptions(EFI_HANDLE Controller, EFI_HANDLE Child, ActionRequired& Action) const {
    gST->ConOut->ClearScreen(gST->ConOut);
    const EFI_STATUS Status = mProtocol->SetOptions(mProtocol, Controller, Child, mLanguage.CStr(), &Action);
    gST->ConOut->ClearScreen(gST->ConOut);
    PrintRow(Controller, Child);
    return Status;
  }

  // No Controller stands for the driver as a whole, which can only be set.
  EFI_STATUS Configure(EFI_HANDLE Controller, EFI_HANDLE Child) {
    if (Controller != nullptr)
      PrintRow(Controller, Child);
    ActionRequired Action = EfiDriverConfigurationActionNone;
    bool Changed = false;
    switch (mRequest.What) {
      case List: Print(u"\r\n"); break;
      case Validate:
        Report(mProtocol->OptionsValid(mProtocol, Controller, Child), DrvcfgText.Valid, DrvcfgText.NotValid);
        break;
      case Force:
        Changed = Report(mProtocol->ForceDefaults(mProtocol, Controller, Child, mRequest.DefaultType, &Action),
                         DrvcfgText.Forced, DrvcfgText.NotForced);
        break;
      case Set: Changed = Report(SetOptions(Controller, Child, Action), DrvcfgText.Set, DrvcfgText.NotSet); break;
    }
    if (!Changed)
      return EFI_SUCCESS;

    const HandleList Affected = GivenOr(Controller, [this] { return ListManagedControllers(mDriver); });
    if (Affected.empty())
      Print(u"\r\n");
    for (const EFI_HANDLE Each : Affected)
      TRY(ApplyConfigAction(Each, Child, Action));
    return EFI_SUCCESS;
  }

  EFI_STATUS AwaitEnter(const CHAR16* Purpose) const {
    mCall.Print(DrvcfgText.PressEnter, Purpose);
    return StatusOf(PromptForAnswer(PROMPT_ENTER));
  }

  bool Succeeded(const CHAR16* Service, EFI_STATUS Status) {
    if (EFI_ERROR(Status))
      mOutcome = mCall.Fail(SHELL_DEVICE_ERROR, DrvcfgText.ServiceFailed, Service, Status);
    return !EFI_ERROR(Status);
  }

  bool Stop(EFI_HANDLE Controller, EFI_HANDLE Child) {
    return Succeeded(u"DisconnectController", gBS->DisconnectController(Controller, mDriver, Child));
  }

  EFI_STATUS ApplyConfigAction(EFI_HANDLE Controller, EFI_HANDLE Child, ActionRequired Action) {
    const EFI_HANDLE Drivers[] = {mDriver, nullptr};
    switch (Action) {
      case EfiDriverConfigurationActionNone: mCall.Print(DrvcfgText.NoAction); break;
      case EfiDriverConfigurationActionStopController:
        mCall.Print(DrvcfgText.StopController);
        TRY(AwaitEnter(u"stop controller"));
        if (Stop(Controller, Child))
          mCall.Print(DrvcfgText.ControllerIs, u"stopped");
        break;
      case EfiDriverConfigurationActionRestartController:
        mCall.Print(DrvcfgText.Restart, u"controller");
        TRY(AwaitEnter(u"restart controller"));
        if (Stop(Controller, Child) &&
            Succeeded(u"ConnectController", gBS->ConnectController(Controller, Drivers, nullptr, TRUE)))
          mCall.Print(DrvcfgText.ControllerIs, u"restarted");
        break;
      case EfiDriverConfigurationActionRestartPlatform:
        mCall.Print(DrvcfgText.Restart, u"platform");
        TRY(AwaitEnter(u"restart platform"));
        gRT->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr);
        break;
    }
    return EFI_SUCCESS;
  }

  const Invocation& mCall;
  const ConfigRequest& mRequest;
  const EFI_HANDLE mDriver;
  EFI_DRIVER_CONFIGURATION2_PROTOCOL* mProtocol = nullptr;
  AsciiText mLanguage;
  SHELL_STATUS mOutcome = SHELL_SUCCESS;
};

}  // namespace

SHELL_STATUS ConfigureViaDriverConfig(const Invocation& Call, ConfigRequest Request) {
  if (Request.What == Set && Request.Child == nullptr && Request.AllChildren)
    Request.What = List;
  if (Request.What == Force)
    Call.Print(DrvcfgText.ForceHeading, Request.DefaultType);
  else if (Request.What != List)
    Call.Print(Request.What == Set ? DrvcfgText.SetHeading : DrvcfgText.ValidateHeading);

  const HandleList Drivers = GivenOr(Request.Driver, [] {
    return ListHandlesWithAnyProtocol(
        {EFI_DRIVER_CONFIGURATION_PROTOCOL::Guid, EFI_DRIVER_CONFIGURATION2_PROTOCOL::Guid});
  });
  SHELL_STATUS Outcome = Drivers.empty() ? SHELL_NOT_FOUND : SHELL_SUCCESS;
  for (const EFI_HANDLE Driver : Drivers) {
    if (const SHELL_STATUS Status = Configurator(Call, Request, Driver).Run(); Status != SHELL_SUCCESS)
      Outcome = Status;
    if (Outcome == SHELL_ABORTED)
      break;
  }
  return Outcome;
}
