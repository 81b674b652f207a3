// Queueing and running deferred calls.
#include "platform/services/network/DeferredCallQueue.h"

namespace {

// A call is queued where no failure can be reported, so the usual load must need no memory.
constexpr UINTN kCallsInReserve = 256;

EFI_TPL CurrentTpl() { return RaisedTpl(TPL_HIGH_LEVEL).Previous(); }

}  // namespace

DeferredCallQueue::DeferredCallQueue()
    : DeferredCallProtocol{.QueueCall = Method<&DeferredCallQueue::QueueCall>,
                           .DispatchCalls = Method<&DeferredCallQueue::DispatchCalls>} {}

EFI_STATUS DeferredCallQueue::Install() {
  TRY(mCalls.Reserve(kCallsInReserve));
  mDispatcher =
      TRY(Event::Create(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, NotifyMember<&DeferredCallQueue::DispatchCalls>, this));
  mInstalled = TRY(InstalledProtocol::Install<DeferredCallProtocol>(nullptr, this));
  return EFI_SUCCESS;
}

EFI_STATUS DeferredCallQueue::QueueCall(EFI_TPL Tpl, DeferredProcedure Procedure, void* Context) {
  if (Procedure == nullptr)
    return EFI_INVALID_PARAMETER;
  if (Tpl != TPL_CALLBACK)
    return EFI_UNSUPPORTED;
  const RaisedTpl Lock(TPL_NOTIFY);
  TRY(mCalls.Append({Procedure, Context}));
  return mDispatcher.Signal();
}

EFI_STATUS DeferredCallQueue::DispatchCalls() {
  if (mCalls.empty() || CurrentTpl() > TPL_CALLBACK)
    return EFI_NOT_FOUND;
  const RaisedTpl Level(TPL_CALLBACK);
  while (const Result<Call> Next = TakeOldest())
    Next->Procedure(Next->Context);
  return EFI_SUCCESS;
}

Result<DeferredCallQueue::Call> DeferredCallQueue::TakeOldest() {
  // Only this level takes calls out, so one that is seen here is still there under the lock.
  if (mCalls.empty())
    return Failure(EFI_NOT_FOUND);
  const RaisedTpl Lock(TPL_NOTIFY);
  const Call Oldest = mCalls.front();
  mCalls.Erase(0);
  return Oldest;
}
