// The image's link to the deferred procedure call service.
#include "lib/net/DeferredCall.h"

#include "lib/base/Debug.h"
#include "lib/base/Protocol.h"

namespace {

DeferredCallProtocol* mDeferredCalls;

}  // namespace

void LocateDeferredCallProtocol() {
  const auto Located = LocateProtocol<DeferredCallProtocol>();
  ASSERT_EFI_ERROR(Located);
  mDeferredCalls = *Located;
}

EFI_STATUS QueueDeferredCall(DeferredProcedure Procedure, void* Context) {
  return mDeferredCalls->QueueCall(mDeferredCalls, TPL_CALLBACK, Procedure, Context);
}

EFI_STATUS DispatchDeferredCalls() { return mDeferredCalls->DispatchCalls(mDeferredCalls); }
