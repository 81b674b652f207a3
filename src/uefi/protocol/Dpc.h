// Deferred procedure calls: work that a notification hands on to a lower priority level.
#pragma once

#include "uefi/Status.h"

using DeferredProcedure = void (*)(void* Context);

struct DeferredCallProtocol {
  static constexpr EFI_GUID Guid = "480F8AE9-0C46-4AA9-BC89-DB9FBA619806"_guid;

  EFI_STATUS (*QueueCall)(DeferredCallProtocol* This, EFI_TPL Tpl, DeferredProcedure Procedure, void* Context);
  EFI_STATUS (*DispatchCalls)(DeferredCallProtocol* This);
};
static_assert(sizeof(DeferredCallProtocol) == 16);
