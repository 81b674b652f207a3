// The rounds of asking, repairing, configuring and reconnecting.
#include "frontdesk/bootmanager/DriverHealth.h"

#include "frontdesk/bootmanager/Reporting.h"
#include "lib/base/DevicePathText.h"
#include "lib/base/Language.h"
#include "lib/base/Protocol.h"
#include "lib/base/Strings.h"
#include "lib/base/Variable.h"
#include "lib/hii/Hii.h"
#include "uefi/protocol/ComponentName.h"
#include "uefi/protocol/DriverHealth.h"
#include "uefi/protocol/FormBrowser2.h"
#include "uefi/protocol/SimpleTextOutput.h"

namespace {

// All zeros switch the repair off.
constexpr EFI_GUID PcdDriverHealthConfigureForm = "4296D9F4-F6FC-4DDE-8685-8CE2D79D90F0"_guid;

constexpr UINTN kMostRepairPasses = 10;
constexpr UINTN kMostReconnects = 10;

constexpr TextView kStatusNames[] = {u"Healthy", u"Repair Required",    u"Configuration Required",
                                     u"Failed",  u"Reconnect Required", u"Reboot Required"};

struct HealthRecord {
  EFI_DRIVER_HEALTH_PROTOCOL* DriverHealth;
  EFI_HANDLE DriverHealthHandle;
  EFI_HANDLE ControllerHandle;  // Both are nullptr in a record about the whole driver.
  EFI_HANDLE ChildHandle;
  Owned<EFI_DRIVER_HEALTH_HII_MESSAGE> MessageList;
  EFI_HII_HANDLE FormHiiHandle;
  EFI_DRIVER_HEALTH_STATUS HealthStatus;
};

// Succeeds when it is worth asking about what lies below: for a driver that is not healthy, and for a controller
// that the driver answers for.
EFI_STATUS AppendHealthRecord(Vector<HealthRecord>& Records, EFI_HANDLE Driver, EFI_HANDLE Controller,
                              EFI_HANDLE Child) {
  auto* const Health = TRY(HandleProtocol<EFI_DRIVER_HEALTH_PROTOCOL>(Driver));
  HealthRecord Record{Health, Driver, Controller, Child};
  if (Controller != nullptr) {
    TRY(Health->GetHealthStatus(Health, Controller, Child, &Record.HealthStatus, Record.MessageList.Out(),
                                &Record.FormHiiHandle));
    return Records.Append(std::move(Record));
  }
  TRY(Health->GetHealthStatus(Health, nullptr, nullptr, &Record.HealthStatus, nullptr, nullptr));
  if (Record.HealthStatus != EfiDriverHealthStatusHealthy)
    return EFI_SUCCESS;
  TRY(Records.Append(std::move(Record)));
  return EFI_ABORTED;
}

// Whatever cannot be asked is left out.
Vector<HealthRecord> CollectHealthRecords() {
  Vector<HealthRecord> Records;
  const auto Drivers = LocateHandles(EFI_DRIVER_HEALTH_PROTOCOL::Guid);
  if (!Drivers)
    return Records;
  const Vector<EFI_HANDLE> Handles = LocateAllHandles().value_or(Vector<EFI_HANDLE>());
  for (const EFI_HANDLE Driver : *Drivers) {
    if (EFI_ERROR(AppendHealthRecord(Records, Driver, nullptr, nullptr)))
      continue;
    for (const EFI_HANDLE Controller : Handles)
      if (!EFI_ERROR(AppendHealthRecord(Records, Driver, Controller, nullptr)))
        for (const EFI_HANDLE Child : Handles)
          AppendHealthRecord(Records, Driver, Controller, Child);
  }
  return Records;
}

struct NameSource {
  EFI_GUID Protocol;
  const CHAR16* LanguageVariable;
  LanguageForm Form;
  AsciiView DefaultLanguage;
};

constexpr NameSource kNameSources[] = {
    {EFI_COMPONENT_NAME2_PROTOCOL::Guid, u"PlatformLang", LanguageForm::Rfc4646, "en-US"},
    {EFI_COMPONENT_NAME_PROTOCOL::Guid, u"Lang", LanguageForm::Iso639, "eng"},
};

Result<const CHAR16*> ControllerName(const HealthRecord& Record, const NameSource& Source) {
  auto* const Names = TRY(HandleProtocol<EFI_COMPONENT_NAME2_PROTOCOL>(Record.DriverHealthHandle, Source.Protocol));
  const Buffer Stored = PlatGlobalVariableReadAlloc(Source.LanguageVariable).value_or(Buffer());
  const AsciiView Wanted = BoundedView(reinterpret_cast<const CHAR8*>(Stored.data()), Stored.size());
  const AsciiText Language(
      PlatBestLanguage(BoundedView(Names->SupportedLanguages), Source.Form, {Wanted, Source.DefaultLanguage}));
  const CHAR16* Name = nullptr;
  TRY(Names->GetControllerName(Names, Record.ControllerHandle, Record.ChildHandle, Language.CStr(), &Name));
  return Name;
}

Text DescribeController(const HealthRecord& Record) {
  for (const NameSource& Source : kNameSources)
    if (const auto Name = ControllerName(Record, Source))
      return Text(BoundedView(*Name));
  const EFI_HANDLE Device = Record.ChildHandle != nullptr ? Record.ChildHandle : Record.ControllerHandle;
  return PlatDevicePathToText(PlatDevicePathFromHandle(Device));
}

// On the console and on the debug port.
void Show(const Text& Line) {
  if (gST->ConOut != nullptr)
    gST->ConOut->OutputString(gST->ConOut, Line.CStr());
  PlatDebugPrint(kBootTrace, "%s", Line);
}

void ShowHealthMessages(const HealthRecord& Record) {
  const EFI_DRIVER_HEALTH_HII_MESSAGE* Message = Record.MessageList.Get();
  if (Message == nullptr || Message->HiiHandle == nullptr)
    return;
  Show(Format(u"Controller: %s\n", DescribeController(Record)));
  for (; Message->HiiHandle != nullptr; ++Message)
    if (Message->StringId != 0)
      if (const auto String = LookupHiiString(Message->HiiHandle, Message->StringId))
        Show(Format(u"  %s\n", *String));
}

EFI_STATUS ShowRepairProgress(UINTN Value, UINTN Limit) {
  Show(Format(u"[BDS]RepairNotify: %d/%d\n", Value, Limit));
  return EFI_SUCCESS;
}

bool NeedsConfigurationNow(const HealthRecord& Record) {
  EFI_DRIVER_HEALTH_STATUS Status{};
  return !EFI_ERROR(Record.DriverHealth->GetHealthStatus(Record.DriverHealth, Record.ControllerHandle,
                                                         Record.ChildHandle, &Status, nullptr, nullptr)) &&
         Status == EfiDriverHealthStatusConfigurationRequired;
}

// Only the browser knows which package list holds the form set.
EFI_STATUS ShowConfigurationForm() {
  auto* const Browser = TRY(LocateProtocol<EFI_FORM_BROWSER2_PROTOCOL>());
  const Vector<EFI_HII_HANDLE> Lists = TRY(ListHiiHandles());
  for (const EFI_HII_HANDLE List : Lists)
    if (!EFI_ERROR(Browser->SendForm(Browser, &List, 1, &PcdDriverHealthConfigureForm, 0, nullptr, nullptr)))
      return EFI_SUCCESS;
  return EFI_NOT_FOUND;
}

// Tells whether any controller asked for repair or configuration.
bool RunRepairPass() {
  bool Repaired = false, Configure = false;
  for (const HealthRecord& Record : CollectHealthRecords()) {
    Configure |= Record.HealthStatus == EfiDriverHealthStatusConfigurationRequired;
    if (Record.HealthStatus != EfiDriverHealthStatusRepairRequired)
      continue;
    Repaired = true;
    ShowHealthMessages(Record);
    const EFI_STATUS Status = Record.DriverHealth->Repair(Record.DriverHealth, Record.ControllerHandle,
                                                          Record.ChildHandle, ShowRepairProgress);
    if (!EFI_ERROR(Status) && !Configure)
      Configure = NeedsConfigurationNow(Record);
  }
  if (Configure)
    ShowConfigurationForm();
  return Repaired || Configure;
}

// Tells whether a controller was reconnected. One that will not let go can only be helped by a reboot.
bool RunReconnectPass(bool& Reboot) {
  bool Reconnected = false;
  for (const HealthRecord& Record : CollectHealthRecords()) {
    ShowHealthMessages(Record);
    Reboot |= Record.HealthStatus == EfiDriverHealthStatusRebootRequired;
    if (Record.HealthStatus != EfiDriverHealthStatusReconnectRequired)
      continue;
    if (EFI_ERROR(gBS->DisconnectController(Record.ControllerHandle, nullptr, nullptr))) {
      Reboot = true;
    } else {
      gBS->ConnectController(Record.ControllerHandle, nullptr, nullptr, TRUE);
      Reconnected = true;
    }
  }
  return Reconnected;
}

// Runs Pass for as long as it finds work, or says that it gave up.
void Repeat(UINTN Most, AsciiView What, FunctionRef<bool()> Pass) {
  for (UINTN Done = 0; Done < Most; ++Done)
    if (!Pass())
      return;
  PlatDebugPrint(DEBUG_ERROR, "[BDS] Driver Health gives up after %d %a.\n", Most, What);
}

void TraceHealth() {
  UINTN Index = 0;
  for (const HealthRecord& Record : CollectHealthRecords()) {
    const TextView Status = Record.HealthStatus < std::size(kStatusNames) ? kStatusNames[Record.HealthStatus] : u"";
    PlatDebugPrint(kBootTrace, "%02d: %s - %s\n", Index++, DescribeController(Record), Status);
  }
}

}  // namespace

void RepairUnhealthyControllers() {
  if (PcdDriverHealthConfigureForm == EFI_GUID{})
    return;
  bool Reboot = false;
  Repeat(kMostReconnects, "reconnects", [&] {
    Repeat(kMostRepairPasses, "repair passes", [] { return RunRepairPass(); });
    return RunReconnectPass(Reboot);
  });
  TraceHealth();
  if (Reboot) {
    PlatDebugPrint(kBootTrace, "[BDS] One of the Driver Health instances requires rebooting.\n");
    gRT->ResetSystem(EfiResetWarm, EFI_SUCCESS, 0, nullptr);
  }
}
