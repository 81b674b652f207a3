// The pass-thru members. A command that fails for any reason but a closed command window or a buffer of the wrong
// size costs one new login and one retry.
#include "diskreach/PassThru.h"

#include <algorithm>
#include <bit>

#include "lib/base/Memory.h"
#include "lib/base/Strings.h"
#include "uefi/DevicePath.h"

namespace {

constexpr UINT8 kNoTarget = 0xFF;

bool IsNoTarget(const UINT8* Target) {
  return std::all_of(Target, Target + TARGET_MAX_BYTES, [](UINT8 Byte) { return Byte == kNoTarget; });
}

// What a command may change of its request: a retry starts again from what the caller asked for.
struct AskedLengths {
  explicit AskedLengths(const EFI_EXT_SCSI_PASS_THRU_SCSI_REQUEST_PACKET& Packet)
      : In(Packet.InTransferLength), Out(Packet.OutTransferLength), Sense(Packet.SenseDataLength) {}

  void RestoreTo(EFI_EXT_SCSI_PASS_THRU_SCSI_REQUEST_PACKET& Packet) const {
    Packet.InTransferLength = In;
    Packet.OutTransferLength = Out;
    Packet.SenseDataLength = Sense;
  }

  UINT32 In, Out;
  UINT8 Sense;
};

// A request that could never run is refused here: once it reached the session, its failure would cost a new login.
// Every length that it gives comes with its buffer.
bool IsWellFormed(const EFI_EXT_SCSI_PASS_THRU_SCSI_REQUEST_PACKET& Packet) {
  return Packet.Cdb != nullptr && Packet.CdbLength != 0 &&
         Packet.DataDirection <= EFI_EXT_SCSI_DATA_DIRECTION_BIDIRECTIONAL &&
         (Packet.InTransferLength == 0 || Packet.InDataBuffer != nullptr) &&
         (Packet.OutTransferLength == 0 || Packet.OutDataBuffer != nullptr) &&
         (Packet.SenseDataLength == 0 || Packet.SenseData != nullptr);
}

UINT16 LoginOptionFor(UINT8 ChapType) {
  if (ChapType == kChapOneWay)
    return ISCSI_LOGIN_OPTION_CHAP_UNI;
  if (ChapType == kChapMutual)
    return 0;  // Both ways, and neither digest.
  return ISCSI_LOGIN_OPTION_AUTHMETHOD_NON;
}

}  // namespace

EFI_STATUS LogInToTarget(IscsiSessionState& Session) {
  const EFI_STATUS Status = EstablishSession(Session);
  return Status == EFI_MEDIA_CHANGED ? EstablishSession(Session) : Status;
}

IscsiPassThru::IscsiPassThru(IscsiSessionState& Session)
    : EFI_EXT_SCSI_PASS_THRU_PROTOCOL{.Mode = &kMode,
                                      .PassThru = Method<&IscsiPassThru::Run>,
                                      .GetNextTargetLun = Method<&IscsiPassThru::NextTargetLun>,
                                      .BuildDevicePath = Method<&IscsiPassThru::BuildPath>,
                                      .GetTargetLun = Method<&IscsiPassThru::TargetLunOf>,
                                      .ResetChannel = kUnsupported,
                                      .ResetTargetLun = kUnsupported,
                                      .GetNextTarget = Method<&IscsiPassThru::NextTarget>},
      mSession(Session) {}

UINT64 IscsiPassThru::BootLun() const { return std::bit_cast<UINT64>(mSession.Config.Settings.BootLun); }

AsciiView IscsiPassThru::TargetName() const {
  return BoundedView(mSession.Config.Settings.TargetName, sizeof(mSession.Config.Settings.TargetName));
}

// Every call completes before it returns, so the event is not used.
EFI_STATUS IscsiPassThru::Run(const UINT8* Target, UINT64 Lun, EFI_EXT_SCSI_PASS_THRU_SCSI_REQUEST_PACKET* Packet,
                              EFI_EVENT) {
  if (!IsOurUnit(Target, Lun) || Packet == nullptr || !IsWellFormed(*Packet))
    return EFI_INVALID_PARAMETER;
  const AskedLengths Asked(*Packet);
  const EFI_STATUS Status = RunScsiCommand(mSession, Lun, *Packet);
  // A buffer of the wrong size has the real lengths in the request now: the caller asks again.
  if (Status == EFI_SUCCESS || Status == EFI_NOT_READY || Status == EFI_BAD_BUFFER_SIZE)
    return Status;

  // A port that is not enabled, or has no settings, never reaches out to a target.
  if (!mSession.Config.Settings.Enabled)
    return EFI_DEVICE_ERROR;
  TearDownSession(mSession);
  SetSessionDefaults(mSession);
  if (EFI_ERROR(LogInToTarget(mSession)))
    return EFI_DEVICE_ERROR;
  Asked.RestoreTo(*Packet);
  return RunScsiCommand(mSession, Lun, *Packet);
}

EFI_STATUS IscsiPassThru::NextTargetLun(UINT8** Target, UINT64* Lun) {
  if (Target == nullptr || *Target == nullptr || Lun == nullptr)
    return EFI_INVALID_PARAMETER;
  if (IsOurUnit(*Target, *Lun))
    return EFI_NOT_FOUND;
  if (!IsNoTarget(*Target))
    return EFI_INVALID_PARAMETER;
  (*Target)[0] = 0;
  *Lun = BootLun();
  return EFI_SUCCESS;
}

EFI_STATUS IscsiPassThru::BuildPath(const UINT8* Target, UINT64 Lun, EFI_DEVICE_PATH_PROTOCOL** DevicePath) {
  if (DevicePath == nullptr || Target == nullptr)
    return EFI_INVALID_PARAMETER;
  if (!IsOurUnit(Target, Lun))
    return EFI_NOT_FOUND;
  const AsciiView Name = TargetName();
  const UINTN Size = sizeof(ISCSI_DEVICE_PATH) + Name.size() + 1;
  auto* const Node = static_cast<UINT8*>(PlatPoolAllocZero(Size));
  if (Node == nullptr)
    return EFI_OUT_OF_RESOURCES;
  const ISCSI_DEVICE_PATH Fixed{.Header = {MESSAGING_DEVICE_PATH, MSG_ISCSI_DP, static_cast<UINT16>(Size)},
                                .NetworkProtocol = 0,  // TCP
                                .LoginOption = LoginOptionFor(mSession.AuthConfig.CHAPType),
                                .Lun = Lun,
                                .TargetPortalGroupTag = mSession.TargetPortalGroupTag};
  PlatMemCopy(Node, &Fixed, sizeof(Fixed));
  PlatMemCopy(Node + sizeof(Fixed), Name.data(), Name.size());
  *DevicePath = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(Node);
  return EFI_SUCCESS;
}

EFI_STATUS IscsiPassThru::TargetLunOf(const EFI_DEVICE_PATH_PROTOCOL* DevicePath, UINT8** Target, UINT64* Lun) {
  if (DevicePath == nullptr || Target == nullptr || *Target == nullptr || Lun == nullptr)
    return EFI_INVALID_PARAMETER;
  if (DevicePath->Type != MESSAGING_DEVICE_PATH || DevicePath->SubType != MSG_ISCSI_DP ||
      DevicePath->Length <= sizeof(ISCSI_DEVICE_PATH))
    return EFI_UNSUPPORTED;
  const auto* const Name = reinterpret_cast<const CHAR8*>(DevicePath) + sizeof(ISCSI_DEVICE_PATH);
  if (BoundedView(Name, DevicePath->Length - sizeof(ISCSI_DEVICE_PATH)) != TargetName())
    return EFI_UNSUPPORTED;
  PlatMemFill(*Target, TARGET_MAX_BYTES, kNoTarget);
  (*Target)[0] = 0;
  *Lun = BootLun();
  return EFI_SUCCESS;
}

EFI_STATUS IscsiPassThru::NextTarget(UINT8** Target) {
  if (Target == nullptr || *Target == nullptr)
    return EFI_INVALID_PARAMETER;
  if (IsNoTarget(*Target)) {
    (*Target)[0] = 0;
    return EFI_SUCCESS;
  }
  return (*Target)[0] == 0 ? EFI_NOT_FOUND : EFI_INVALID_PARAMETER;
}
