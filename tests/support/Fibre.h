// A second line of execution that takes turns with its maker: exactly one of the two runs at any time.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

// It is a thread underneath, which is what the sanitizers and the debugger understand.
class Fibre {
 public:
  // Body does not begin before the first Resume.
  explicit Fibre(std::function<void()> Body);

  // A body that has not finished is unwound.
  ~Fibre();

  // Runs the body until it yields or finishes. What it throws is thrown on from here.
  void Resume();

  // For the body: gives the turn back.
  void Yield();

  bool IsFinished() const { return mFinished; }
  bool IsCurrent() const { return mBodyHasTurn; }

 private:
  struct Abandoned {};

  void AwaitTurn(std::unique_lock<std::mutex>& Lock);

  std::mutex mMutex;
  std::condition_variable mTurnChanged;
  bool mBodyHasTurn = false;
  bool mFinished = false;
  bool mAbandoned = false;
  std::exception_ptr mThrown;
  std::thread mThread;
};
