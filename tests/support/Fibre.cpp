// A second line of execution that takes turns with its maker.
#include "tests/support/Fibre.h"

#include <utility>

// Passes a single turn between two threads: mBodyHasTurn says whose it is, guarded by mMutex.
// Resume hands it to the body and waits for its return; Yield does the reverse.
Fibre::Fibre(std::function<void()> Body)
    : mThread([this, Body = std::move(Body)] {
        try {
          {
            std::unique_lock Lock(mMutex);
            AwaitTurn(Lock);
          }
          Body();
        } catch (const Abandoned&) {
        } catch (...) {
          mThrown = std::current_exception();
        }
        const std::lock_guard Lock(mMutex);
        mFinished = true;
        mBodyHasTurn = false;
        mTurnChanged.notify_one();
      }) {}

Fibre::~Fibre() {
  {
    const std::lock_guard Lock(mMutex);
    // A body waiting in AwaitTurn wakes, finds itself abandoned and unwinds by exception, so the
    // join can end.
    mAbandoned = mBodyHasTurn = true;
    mTurnChanged.notify_one();
  }
  mThread.join();
}

void Fibre::AwaitTurn(std::unique_lock<std::mutex>& Lock) {
  mTurnChanged.wait(Lock, [this] { return mBodyHasTurn; });
  if (mAbandoned)
    throw Abandoned();
}

void Fibre::Resume() {
  std::unique_lock Lock(mMutex);
  // A finished body gets no turn, or Resume would wait for ever.
  mBodyHasTurn = !mFinished;
  mTurnChanged.notify_one();
  mTurnChanged.wait(Lock, [this] { return !mBodyHasTurn; });
  if (mThrown)
    std::rethrow_exception(std::exchange(mThrown, nullptr));
}

void Fibre::Yield() {
  std::unique_lock Lock(mMutex);
  mBodyHasTurn = false;
  mTurnChanged.notify_one();
  AwaitTurn(Lock);
}
