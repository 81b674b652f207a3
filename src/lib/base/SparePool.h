// Records that have served once, kept for the next ones while their users last, so that a busy path takes and gives
// back records, with their events, without going to the pool. Records come back from notifications at levels up to
// TPL_NOTIFY, which is therefore the lock.
#pragma once

#include "lib/base/Event.h"
#include "lib/base/List.h"

template <class T, UINTN kMost>
class SparePool : Pinned {
 public:
  constexpr SparePool() = default;

  // While any user is open, records given back are kept; the last to close lets them go.
  void Open() {
    const RaisedTpl Lock(TPL_NOTIFY);
    ++mUsers;
  }
  void Close() {
    const RaisedTpl Lock(TPL_NOTIFY);
    if (--mUsers == 0)
      mSpare.Clear();
  }
  // For an image's unload, whatever its users have left.
  void Clear() {
    const RaisedTpl Lock(TPL_NOTIFY);
    mSpare.Clear();
  }

  // The oldest spare when Fits says it will do, else nothing.
  Owned<T> Take(auto Fits) {
    const RaisedTpl Lock(TPL_NOTIFY);
    T* const Oldest = mSpare.First();
    return Oldest != nullptr && Fits(*Oldest) ? mSpare.Remove(*Oldest) : Owned<T>();
  }

  // Keeps Record for the next user, or lets it go.
  void GiveBack(Owned<T> Record) {
    const RaisedTpl Lock(TPL_NOTIFY);
    if (mUsers != 0 && mSpare.size() < kMost)
      mSpare.Append(std::move(Record));
  }

 private:
  List<T> mSpare;
  UINTN mUsers = 0;
};
