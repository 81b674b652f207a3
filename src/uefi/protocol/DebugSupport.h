// A debugger's hooks into the processor (UEFI 18.2).
#pragma once

#include "uefi/Types.h"

// These are the machine types of PE images.
enum EFI_INSTRUCTION_SET_ARCHITECTURE : UINT32 { IsaIa32 = 0x14C, IsaIpf = 0x200, IsaEbc = 0xEBC };

// The images only ask for the instruction set; the members that they never call are left without a type.
struct EFI_DEBUG_SUPPORT_PROTOCOL {
  static constexpr EFI_GUID Guid = "2755590C-6F3C-42FA-9EA4-A3BA543CDA25"_guid;

  EFI_INSTRUCTION_SET_ARCHITECTURE Isa;
  void* GetMaximumProcessorIndex;
  void* RegisterPeriodicCallback;
  void* RegisterExceptionCallback;
  void* InvalidateInstructionCache;
};
static_assert(sizeof(EFI_DEBUG_SUPPORT_PROTOCOL) == 40);
