// Deferred procedure calls: a notification at TPL_NOTIFY only queues its work, which then runs at TPL_CALLBACK.
#pragma once

#include "lib/base/Event.h"
#include "uefi/protocol/Dpc.h"

// The service is required. A driver calls this at its entry, and again in Start, since the service may have been
// unloaded and loaded anew in between.
void LocateDeferredCallProtocol();

EFI_STATUS QueueDeferredCall(DeferredProcedure Procedure, void* Context);

// Runs what is queued, even from within a deferred call. EFI_NOT_FOUND when nothing ran.
EFI_STATUS DispatchDeferredCalls();

// An event that has a member function called as a deferred call each time it is signalled. Closing the event does
// not take back a queued call, so the object must outlive those.
template <auto Member, class Class>
Result<Event> CreateDeferredEvent(Class* Object) {
  const auto Defer = [](EFI_EVENT, void* Context) {
    QueueDeferredCall([](void* Queued) { (static_cast<Class*>(Queued)->*Member)(); }, Context);
  };
  return Event::Create(EVT_NOTIFY_SIGNAL, TPL_NOTIFY, Defer, Object);
}
