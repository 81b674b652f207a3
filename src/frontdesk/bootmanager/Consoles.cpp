// Connecting the consoles, repairing their variables, and entering them in the system table.
#include "frontdesk/bootmanager/Consoles.h"

#include "frontdesk/bootmanager/Connect.h"
#include "frontdesk/bootmanager/PathInstances.h"
#include "frontdesk/bootmanager/Performance.h"
#include "frontdesk/bootmanager/Usb.h"
#include "lib/base/Debug.h"
#include "lib/base/Protocol.h"
#include "lib/base/Variable.h"
#include "uefi/protocol/SimpleTextInput.h"
#include "uefi/protocol/SimpleTextOutput.h"

namespace {

// Where the outputs of a display controller begin. Its driver makes them all at once, and may name them otherwise.
std::optional<DevicePathNode> FindDisplayOutput(DevicePathView Instance) {
  for (const DevicePathNode Node : Instance)
    if (Node.Is<ACPI_ADR_DEVICE_PATH>() ||
        (Node.Is<CONTROLLER_DEVICE_PATH>() && Instance.After(Node).First().Is<ACPI_ADR_DEVICE_PATH>()))
      return Node;
  return std::nullopt;
}

EFI_STATUS ConnectConsole(DevicePathView Instance) {
  if (IsUsbShortForm(Instance.First()))
    return ConnectUsbHostControllers(Instance);
  const auto Output = FindDisplayOutput(Instance);
  if (!Output)
    return StatusOf(ConnectAlongDevicePath(Instance));
  const DevicePath Display = TRY(DevicePath::Join({Instance.BytesBefore(*Output)}));
  gBS->ConnectController(TRY(ConnectAlongDevicePath(Display)), nullptr, nullptr, TRUE);
  return EFI_SUCCESS;
}

// The variable is read afresh, since a driver that was connected may have changed it.
EFI_STATUS ForgetConsole(const CHAR16* Variable, DevicePathView Instance) {
  const DevicePath Stored = TRY(ReadPathVariable(Variable, EFI_GLOBAL_VARIABLE));
  const DevicePath Rest = TRY(StripMatchingInstances(Stored, Instance));
  return WriteVariable(Variable, EFI_GLOBAL_VARIABLE, kVariableNvBsRt, Rest.empty() ? ConstByteSpan() : Rest.Bytes());
}

Result<Vector<DevicePath>> ReadConsoles(const CHAR16* Variable) {
  const DevicePath Stored = TRY(ReadPathVariable(Variable, EFI_GLOBAL_VARIABLE));
  return SplitInstances(Stored);
}

void Prepare(EFI_SIMPLE_TEXT_INPUT_PROTOCOL*) {}

void Prepare(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* Output) {
  constexpr INT32 kNoMode = -1;
  if (Output->Mode->Mode == kNoMode)
    Output->SetMode(Output, 0);
}

// Tells whether it changed the two fields.
template <class Protocol>
bool AttachConsoleToSystemTable(const CHAR16* Variable, EFI_HANDLE& Handle, Protocol*& Interface) {
  if (Handle != nullptr && HandleProtocol<Protocol>(Handle) == Interface)
    return false;
  const auto Instances = ReadConsoles(Variable);
  if (!Instances)
    return false;
  for (const DevicePath& Instance : *Instances) {
    const auto Device = LocateDevicePath(Protocol::Guid, Instance);
    if (const auto Console = HandleProtocol<Protocol>(Device ? Device->Handle : nullptr)) {
      Handle = Device->Handle;
      Interface = *Console;
      Prepare(Interface);
      return true;
    }
  }
  PlatDebugPrint(DEBUG_ERROR, "[Bds] No valid console instance is found for %s!\n", Variable);
  return false;
}

}  // namespace

EFI_STATUS ConnectConsoleInstances(const CHAR16* Variable) {
  const auto Instances = ReadConsoles(Variable);
  if (!Instances)
    return Instances.error() == EFI_NOT_FOUND ? EFI_UNSUPPORTED : Instances.error();
  EFI_STATUS Outcome = EFI_NOT_FOUND;
  for (const DevicePath& Instance : *Instances) {
    const EFI_STATUS Status = ConnectConsole(Instance);
    if (!EFI_ERROR(Status))
      Outcome = EFI_SUCCESS;
    else if (Status != EFI_OUT_OF_RESOURCES)  // That says nothing about the device.
      ForgetConsole(Variable, Instance);
  }
  return Outcome;
}

EFI_STATUS BringUpAllConsoles() {
  static constexpr struct {
    const CHAR16* Variable;
    const CHAR8* Milestone;
  } kConsoles[] = {{u"ConOut", "ConOutReady"}, {u"ConIn", "ConInReady"}, {u"ErrOut", "ErrOutReady"}};

  bool AnyConnected = false;
  for (const auto& [Variable, Milestone] : kConsoles) {
    AnyConnected |= !EFI_ERROR(ConnectConsoleInstances(Variable));
    BeginPerfSpan(nullptr, Milestone, "BDS", 0, 0);
    FinishPerfSpan(nullptr, Milestone, "BDS", 0);
  }

  bool Changed = AttachConsoleToSystemTable(u"ConIn", gST->ConsoleInHandle, gST->ConIn);
  Changed |= AttachConsoleToSystemTable(u"ConOut", gST->ConsoleOutHandle, gST->ConOut);
  Changed |= AttachConsoleToSystemTable(u"ErrOut", gST->StandardErrorHandle, gST->StdErr);
  if (Changed)
    RefreshTableHeaderCrc(gST->Hdr);
  return AnyConnected ? EFI_SUCCESS : EFI_DEVICE_ERROR;
}
