// The driver keeps its state as any real one does: in the protocols that it holds open.
#include "tests/shell/driver1/sample/SampleDriver.h"

#include "lib/base/DevicePath.h"
#include "lib/base/Protocol.h"
#include "uefi/protocol/ComponentName.h"
#include "uefi/protocol/DriverBinding.h"
#include "uefi/protocol/DriverDiagnostics.h"

namespace {

struct Port {
  DevicePath Path;
  InstalledProtocol PathInstalled, PortInstalled;
  OpenedProtocol<SampleHub> Hub;
};

struct Managed {
  EFI_HANDLE Controller;
  OpenedProtocol<SampleHub> Hardware;
};

SampleKind mKind;
Vector<Managed> mManaged;
Vector<Owned<Port>> mPorts;
Vector<InstalledProtocol> mInstalled;

bool IsBus() { return mKind.Consumes == SampleHub::Guid; }

Result<SampleHub*> Claim(EFI_HANDLE Controller) {
  for (const Managed& Known : mManaged)
    if (Known.Controller == Controller)
      return IsBus() ? Result<SampleHub*>(Known.Hardware.Get()) : Failure(EFI_ALREADY_STARTED);
  TRY(mManaged.Append({Controller, TRY(OpenedProtocol<SampleHub>::Open(Controller, gImageHandle, Controller,
                                                                       EFI_OPEN_PROTOCOL_BY_DRIVER, mKind.Consumes))}));
  return mManaged.back().Hardware.Get();
}

EFI_STATUS AddPort(EFI_HANDLE Hub, UINT32 Number) {
  Owned<Port> New = TRY(Make<Port>());
  New->Path =
      TRY(PlatDevicePathAppendNode(PlatDevicePathFromHandle(Hub), CONTROLLER_DEVICE_PATH{.ControllerNumber = Number}));
  for (const Owned<Port>& Old : mPorts)
    if (Old->Path == New->Path)
      return EFI_ALREADY_STARTED;
  New->PathInstalled = TRY(InstalledProtocol::Install<EFI_DEVICE_PATH_PROTOCOL>(nullptr, New->Path.Raw()));
  const EFI_HANDLE Child = New->PathInstalled.Handle();
  New->PortInstalled = TRY(InstalledProtocol::Install(Child, kSamplePortGuid, New.Get()));
  New->Hub = TRY(OpenedProtocol<SampleHub>::Open(Hub, gImageHandle, Child, EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER));
  return mPorts.Append(std::move(New));
}

EFI_STATUS Start(EFI_DRIVER_BINDING_PROTOCOL*, EFI_HANDLE Controller, const EFI_DEVICE_PATH_PROTOCOL* Remaining) {
  const UINTN Before = mManaged.size() + mPorts.size();
  const SampleHub* const Hub = TRY(Claim(Controller));
  const auto* const Wanted = DevicePathView(Remaining).Find<CONTROLLER_DEVICE_PATH>();
  for (UINT32 Number = 0; IsBus() && Number < Hub->Ports; ++Number)
    if (Remaining == nullptr || (Wanted != nullptr && Wanted->ControllerNumber == Number))
      AddPort(Controller, Number);
  return mManaged.size() + mPorts.size() > Before ? EFI_SUCCESS : EFI_ALREADY_STARTED;
}

EFI_STATUS Stop(EFI_DRIVER_BINDING_PROTOCOL*, EFI_HANDLE Controller, UINTN Count, EFI_HANDLE* Children) {
  if (Count == 0)
    mManaged.EraseIf([&](const Managed& Known) { return Known.Controller == Controller; });
  for (const EFI_HANDLE Child : std::span(Children, Count))
    mPorts.EraseIf([&](const Owned<Port>& Known) { return Known->PathInstalled.Handle() == Child; });
  return EFI_SUCCESS;
}

EFI_STATUS Tell(const AsciiText& Call, EFI_HANDLE Controller, EFI_HANDLE Child,
                EFI_DRIVER_CONFIGURATION_ACTION_REQUIRED* Action = nullptr) {
  SampleWitness* const Witness = TRY(LocateProtocol<SampleWitness>());
  if (Action != nullptr)
    *Action = Witness->Action;
  return Witness->Hear(Call.CStr(), Controller, Child);
}

constinit EFI_DRIVER_BINDING_PROTOCOL mBinding{
    .Supported = [](auto*, EFI_HANDLE Controller,
                    auto*) { return HasProtocol(Controller, mKind.Consumes) ? EFI_SUCCESS : EFI_UNSUPPORTED; },
    .Start = Start,
    .Stop = Stop,
};

constinit EFI_COMPONENT_NAME2_PROTOCOL mNames{
    .GetDriverName =
        [](auto*, const CHAR8* Language, const CHAR16** Name) {
          *Name = Language[0] == 'f' ? mKind.FrenchName : mKind.Name;
          return EFI_SUCCESS;
        },
    .GetControllerName =
        [](auto*, EFI_HANDLE, EFI_HANDLE Child, const CHAR8* Language, const CHAR16** Name) {
          *Name = !IsBus() ? (Language[0] == 'f' ? u"Lampe" : u"Lamp") : Child != nullptr ? u"Port" : u"Hub";
          return EFI_SUCCESS;
        },
};

constinit EFI_DRIVER_CONFIGURATION2_PROTOCOL mConfiguration{
    .SetOptions = [](auto*, auto Controller, auto Child, auto Language,
                     auto Action) { return Tell(Format("set %a", Language), Controller, Child, Action); },
    .OptionsValid = [](auto*, auto Controller, auto Child) { return Tell(AsciiText("valid"), Controller, Child); },
    .ForceDefaults = [](auto*, auto Controller, auto Child, auto Type,
                        auto Action) { return Tell(Format("force %d", Type), Controller, Child, Action); },
};

constinit EFI_DRIVER_DIAGNOSTICS2_PROTOCOL mDiagnostics{
    .RunDiagnostics =
        [](auto*, auto Controller, auto Child, auto Type, auto Language, EFI_GUID** Error, auto*, CHAR16** Report) {
          *Error = static_cast<EFI_GUID*>(PlatPoolAllocZero(sizeof(EFI_GUID)));
          *Report = Text(u"For the caller to free.").Release();
          return Tell(Format("test %d %a", Type, Language), Controller, Child);
        },
};

EFI_STATUS Unload(EFI_HANDLE) {
  while (!mManaged.empty())
    TRY(gBS->DisconnectController(mManaged.back().Controller, gImageHandle, nullptr));
  mManaged = {};
  mPorts = {};
  mInstalled = {};
  return EFI_SUCCESS;
}

EFI_STATUS Offer(const EFI_GUID& Guid, const void* Interface) {
  return mInstalled.Append(TRY(InstalledProtocol::Install(gImageHandle, Guid, Interface)));
}

}  // namespace

EFI_STATUS InstallSampleDriver(const SampleKind& Kind) {
  mKind = Kind;
  mBinding.Version = Kind.Version;
  mBinding.ImageHandle = mBinding.DriverBindingHandle = gImageHandle;
  const bool Second = Kind.SecondVersion;
  mNames.SupportedLanguages = mConfiguration.SupportedLanguages = mDiagnostics.SupportedLanguages =
      Second ? "en-US;fr-FR" : "engfra";
  TRY(Offer(mBinding.Guid, &mBinding));
  TRY(Offer(Second ? mNames.Guid : EFI_COMPONENT_NAME_PROTOCOL::Guid, &mNames));
  TRY(Offer(Second ? mConfiguration.Guid : EFI_DRIVER_CONFIGURATION_PROTOCOL::Guid, &mConfiguration));
  TRY(Offer(Second ? mDiagnostics.Guid : EFI_DRIVER_DIAGNOSTICS_PROTOCOL::Guid, &mDiagnostics));
  return SetUnloadHandler(Unload);
}
