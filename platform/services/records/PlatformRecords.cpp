// The driver for what a platform records of itself: its SMBIOS structures, status codes and timed spans.
#include "lib/base/Debug.h"
#include "platform/services/records/GaugeLog.h"
#include "platform/services/records/SmbiosRecords.h"
#include "uefi/protocol/StatusCode.h"

namespace {

// Progress is not printed by default, since the console may share the debug port.
EFI_STATUS ReportStatusCode(EFI_STATUS_CODE_TYPE Type, EFI_STATUS_CODE_VALUE Value, UINT32, const EFI_GUID* Caller,
                            const EFI_STATUS_CODE_DATA*) {
  const bool IsError = (Type & EFI_STATUS_CODE_TYPE_MASK) == EFI_ERROR_CODE;
  PlatDebugPrint(IsError ? DEBUG_ERROR : DEBUG_INFO, "Status code %08x of type %08x from %g\n", Value, Type, Caller);
  return EFI_SUCCESS;
}

constexpr EFI_STATUS_CODE_PROTOCOL kStatusCodes = {ReportStatusCode};

struct Services {
  Owned<SmbiosRecords> Smbios;
  InstalledProtocol InstalledSmbios, InstalledStatusCodes, InstalledGauges;
} mServices;

EFI_STATUS Unload(EFI_HANDLE) {
  const Services Gone = std::move(mServices);
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS PlatformRecordsEntry(EFI_HANDLE Image, EFI_SYSTEM_TABLE*) {
  TRY(SetUnloadHandler(Unload));
  Services Started{.Smbios = TRY(Make<SmbiosRecords>())};
  if (const EFI_STATUS Status = Started.Smbios->ReadTables(); Status != EFI_NOT_FOUND) {
    TRY(Status);
    Started.InstalledSmbios = TRY(InstalledProtocol::Install<EFI_SMBIOS_PROTOCOL>(Image, Started.Smbios.Get()));
  }
  Started.InstalledStatusCodes = TRY(InstalledProtocol::Install<EFI_STATUS_CODE_PROTOCOL>(Image, &kStatusCodes));
  Started.InstalledGauges = TRY(InstalledProtocol::Install<PERFORMANCE_EX_PROTOCOL>(Image, &kGaugeLog));
  mServices = std::move(Started);

  // The boot manager ends this span when it starts an image.
  return kGaugeLog.StartGaugeEx(nullptr, "BDS", nullptr, 0, 0);
}
