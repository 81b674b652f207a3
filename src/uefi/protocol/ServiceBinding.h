// How a consumer gets an instance of a network protocol for itself (UEFI 11.6).
#pragma once

#include "uefi/Status.h"

struct EFI_SERVICE_BINDING_PROTOCOL {
  EFI_STATUS (*CreateChild)(EFI_SERVICE_BINDING_PROTOCOL* This, EFI_HANDLE* ChildHandle);
  EFI_STATUS (*DestroyChild)(EFI_SERVICE_BINDING_PROTOCOL* This, EFI_HANDLE ChildHandle);
};
static_assert(sizeof(EFI_SERVICE_BINDING_PROTOCOL) == 16);

// The layout is common to all, but each protocol's service binding has a GUID of its own.
template <typename Protocol>
struct ServiceBindingOf : EFI_SERVICE_BINDING_PROTOCOL {
  static constexpr EFI_GUID Guid = Protocol::ServiceBindingGuid;
};
