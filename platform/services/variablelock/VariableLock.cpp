// The variable lock. It puts itself in front of SetVariable, so it holds over any firmware's variable store. A lock
// takes effect at once and lasts until boot services end, when this image's memory is given away.
#include "uefi/protocol/VariableLock.h"

#include "lib/base/Event.h"
#include "lib/base/Protocol.h"
#include "lib/base/Text.h"

namespace {

struct LockedVariable {
  Text Name;
  EFI_GUID Vendor;
};

struct {
  Vector<LockedVariable> Locked;
  decltype(EFI_RUNTIME_SERVICES::SetVariable) FirmwareSetVariable;
  Event ExitBootServices;
  InstalledProtocol Installed;
} mLock;

bool IsLocked(TextView Name, const EFI_GUID& Vendor) {
  return std::ranges::any_of(mLock.Locked,
                             [&](const auto& Entry) { return Entry.Vendor == Vendor && Entry.Name == Name; });
}

EFI_STATUS SetVariable(const CHAR16* Name, const EFI_GUID* Vendor, UINT32 Attributes, UINTN Size, const void* Data) {
  if (Name != nullptr && Vendor != nullptr && IsLocked(Name, *Vendor))
    return EFI_WRITE_PROTECTED;
  return mLock.FirmwareSetVariable(Name, Vendor, Attributes, Size, Data);
}

EFI_STATUS RequestToLock(VariableLockProtocol*, const CHAR16* Name, const EFI_GUID* Vendor) {
  if (Name == nullptr || *Name == 0 || Vendor == nullptr)
    return EFI_INVALID_PARAMETER;
  return IsLocked(Name, *Vendor) ? EFI_SUCCESS : mLock.Locked.Append({TRY(Text(Name)), *Vendor});
}

constexpr VariableLockProtocol kProtocol = {RequestToLock};

void StepAside() {
  gRT->SetVariable = mLock.FirmwareSetVariable;
  RefreshTableHeaderCrc(gRT->Hdr);
}

EFI_STATUS Unload(EFI_HANDLE) {
  StepAside();
  mLock = {};
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS VariableLockEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE*) {
  TRY(SetUnloadHandler(Unload));
  Event Exit = TRY(Event::Create(EVT_SIGNAL_EXIT_BOOT_SERVICES, TPL_NOTIFY, [](EFI_EVENT, void*) { StepAside(); }));
  mLock.Installed = TRY(InstalledProtocol::Install<VariableLockProtocol>(ImageHandle, &kProtocol));
  mLock.ExitBootServices = std::move(Exit);
  mLock.FirmwareSetVariable = std::exchange(gRT->SetVariable, SetVariable);
  RefreshTableHeaderCrc(gRT->Hdr);
  return EFI_SUCCESS;
}
