// Status codes and their extended data.
#include "frontdesk/bootmanager/Reporting.h"

#include "lib/base/DevicePathText.h"
#include "lib/base/Event.h"
#include "lib/base/Protocol.h"
#include "lib/base/Variable.h"

namespace {

constexpr EFI_GUID kExtendedDataType = "F6EE6DBB-D67F-4EA0-8B96-6A71B19D84AD"_guid;
constexpr UINTN kLargestRecordWithoutPool = 512;

// The name with its terminator follows, then the data.
struct VariableWriteFailure {
  EFI_GUID Vendor;
  UINTN NameSize;
  UINTN DataSize;
  EFI_STATUS Status;
  UINT32 Attributes;
  UINT32 Padding;
};
static_assert(sizeof(VariableWriteFailure) == 48);

EFI_STATUS Report(EFI_STATUS_CODE_TYPE Type, EFI_STATUS_CODE_VALUE Value, const EFI_STATUS_CODE_DATA* Data) {
  const auto Service = LocateProtocol<EFI_STATUS_CODE_PROTOCOL>();
  return Service ? (*Service)->ReportStatusCode(Type, Value, 0, &kFrontdeskFileGuid, Data) : EFI_UNSUPPORTED;
}

EFI_STATUS ReportWriteFailure(const VariableWriteFailure& Details, const CHAR16* Name, ConstByteSpan Data) {
  Buffer Record = TRY(Buffer::CopyOf(BytesOf(Details)));
  TRY(Record.AppendAll({reinterpret_cast<const UINT8*>(Name), Details.NameSize}));
  TRY(Record.AppendAll(Data));
  return EmitStatusCodeWithData(kCodeVariableWriteFailed, Record);
}

}  // namespace

EFI_STATUS EmitStatusCode(EFI_STATUS_CODE_TYPE Type, EFI_STATUS_CODE_VALUE Value) {
  const UINT32 Kind = Type & EFI_STATUS_CODE_TYPE_MASK;
  return Kind >= EFI_PROGRESS_CODE && Kind <= EFI_DEBUG_CODE ? Report(Type, Value, nullptr) : EFI_UNSUPPORTED;
}

EFI_STATUS EmitStatusCodeWithData(EFI_STATUS_CODE_VALUE Value, ConstByteSpan Data) {
  const bool PoolIsUsable = RaisedTpl(TPL_HIGH_LEVEL).Previous() <= TPL_NOTIFY;
  alignas(UINT64) UINT8 OnStack[kLargestRecordWithoutPool];
  Buffer InPool;
  ByteSpan Record = OnStack;
  if (PoolIsUsable && Data.size() <= MAX_UINT16 &&
      !EFI_ERROR(InPool.Resize(sizeof(EFI_STATUS_CODE_DATA) + Data.size())))
    Record = InPool;

  const auto Place = Slice(Record, sizeof(EFI_STATUS_CODE_DATA), Data.size());
  if (!Place) {
    PlatDebugPrint(DEBUG_ERROR, "Status code extended data is too large to be reported!\n");
    return EFI_OUT_OF_RESOURCES;
  }
  std::ranges::copy(Data, Place->begin());
  const auto* Header = new (Record.data())
      EFI_STATUS_CODE_DATA{sizeof(EFI_STATUS_CODE_DATA), static_cast<UINT16>(Data.size()), kExtendedDataType};
  return Report(EFI_ERROR_CODE, Value, Header);
}

EFI_STATUS WriteVariableOrReport(const CHAR16* Name, const EFI_GUID& Vendor, UINT32 Attributes, ConstByteSpan Data) {
  const EFI_STATUS Status = WriteVariable(Name, Vendor, Attributes, Data);
  if (EFI_ERROR(Status))
    ReportWriteFailure({Vendor, (TextView(Name).size() + 1) * sizeof(CHAR16), Data.size(), Status, Attributes}, Name,
                       Data);
  return Status;
}

void TraceDevicePathText(DevicePathView Path) { PlatDebugPrint(kBootTrace, "%s", PlatDevicePathToText(Path)); }
