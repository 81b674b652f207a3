// Commands for an NVM Express controller (UEFI 13.15).
#pragma once

#include "uefi/Status.h"

inline constexpr UINT8 NVME_ADMIN_QUEUE = 0;
inline constexpr UINT8 CDW10_VALID = 0x04;

struct EFI_NVM_EXPRESS_COMMAND {
  UINT32 Cdw0;  // The opcode is its low byte.
  UINT8 Flags;  // Which of the numbered words are valid.
  UINT32 Nsid;
  UINT32 Cdw2, Cdw3, Cdw10, Cdw11, Cdw12, Cdw13, Cdw14, Cdw15;
};
static_assert(sizeof(EFI_NVM_EXPRESS_COMMAND) == 44);

struct EFI_NVM_EXPRESS_COMPLETION {
  UINT32 DW0, DW1, DW2, DW3;
};

struct EFI_NVM_EXPRESS_PASS_THRU_COMMAND_PACKET {
  UINT64 CommandTimeout;
  void* TransferBuffer;
  UINT32 TransferLength;
  void* MetadataBuffer;
  UINT32 MetadataLength;
  UINT8 QueueType;
  EFI_NVM_EXPRESS_COMMAND* NvmeCmd;
  EFI_NVM_EXPRESS_COMPLETION* NvmeCompletion;
};
static_assert(sizeof(EFI_NVM_EXPRESS_PASS_THRU_COMMAND_PACKET) == 56);

// The members that no image uses are left without a type.
struct EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL {
  static constexpr EFI_GUID Guid = "52C78312-8EDC-4233-98F2-1A1AA5E388A5"_guid;

  void* Mode;
  EFI_STATUS (*PassThru)(EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL* This, UINT32 NamespaceId,
                         EFI_NVM_EXPRESS_PASS_THRU_COMMAND_PACKET* Packet, EFI_EVENT Event);
  void* GetNextNamespace;
  void* BuildDevicePath;
  void* GetNamespace;
};
static_assert(sizeof(EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL) == 40);
