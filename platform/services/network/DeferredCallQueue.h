// The deferred procedure call service. Calls run oldest first, as soon as the priority level allows.
#pragma once

#include "lib/base/Event.h"
#include "lib/base/Protocol.h"
#include "uefi/protocol/Dpc.h"

class DeferredCallQueue : public DeferredCallProtocol, Pinned {
 public:
  DeferredCallQueue();

  EFI_STATUS Install();

 private:
  struct Call {
    DeferredProcedure Procedure;
    void* Context;
  };

  EFI_STATUS QueueCall(EFI_TPL Tpl, DeferredProcedure Procedure, void* Context);
  EFI_STATUS DispatchCalls();
  Result<Call> TakeOldest();

  Vector<Call> mCalls;
  Event mDispatcher;
  InstalledProtocol mInstalled;
};
