// The extended SCSI pass-thru of one port. Through it the SCSI stack sees one target, id 0, with one logical unit,
// the configured boot LUN, whose commands run over the port's session.
#pragma once

#include "diskreach/session/Session.h"
#include "lib/base/Format.h"
#include "lib/base/Protocol.h"

// Logs in, and once more when the target sends the session elsewhere.
EFI_STATUS LogInToTarget(IscsiSessionState& Session);

class IscsiPassThru : public EFI_EXT_SCSI_PASS_THRU_PROTOCOL, Pinned {
 public:
  explicit IscsiPassThru(IscsiSessionState& Session);

 private:
  EFI_STATUS Run(const UINT8* Target, UINT64 Lun, EFI_EXT_SCSI_PASS_THRU_SCSI_REQUEST_PACKET* Packet, EFI_EVENT);
  EFI_STATUS NextTargetLun(UINT8** Target, UINT64* Lun);
  EFI_STATUS BuildPath(const UINT8* Target, UINT64 Lun, EFI_DEVICE_PATH_PROTOCOL** DevicePath);
  EFI_STATUS TargetLunOf(const EFI_DEVICE_PATH_PROTOCOL* DevicePath, UINT8** Target, UINT64* Lun);
  EFI_STATUS NextTarget(UINT8** Target);

  UINT64 BootLun() const;
  bool IsOurUnit(const UINT8* Target, UINT64 Lun) const {
    return Target != nullptr && Target[0] == 0 && Lun == BootLun();
  }
  AsciiView TargetName() const;

  static constexpr EFI_EXT_SCSI_PASS_THRU_MODE kMode{
      .AdapterId = 2,
      .Attributes = EFI_EXT_SCSI_PASS_THRU_ATTRIBUTES_PHYSICAL | EFI_EXT_SCSI_PASS_THRU_ATTRIBUTES_LOGICAL,
      .IoAlign = 4};

  IscsiSessionState& mSession;
};
