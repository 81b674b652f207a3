// Events, timers and task priority levels, each with its owner.
#pragma once

#include "lib/base/Memory.h"
#include "lib/base/Services.h"

// Timers count in units of 100 ns.
constexpr UINT64 Microseconds(UINT64 Count) { return 10 * Count; }
constexpr UINT64 Milliseconds(UINT64 Count) { return Microseconds(1000 * Count); }
constexpr UINT64 Seconds(UINT64 Count) { return Milliseconds(1000 * Count); }

// Has a member function serve as a notification function, with the object as its context.
template <auto Member>
void NotifyMember(EFI_EVENT, void* Context) {
  [Context]<class Class>(auto Class::*) { (static_cast<Class*>(Context)->*Member)(); }(Member);
}

class Event {
 public:
  constexpr Event() = default;
  Event(Event&& Other) noexcept : mEvent(std::exchange(Other.mEvent, nullptr)) {}
  Event& operator=(Event&& Other) noexcept {
    const Event Old(std::exchange(mEvent, std::exchange(Other.mEvent, nullptr)));
    return *this;
  }
  ~Event() {
    if (mEvent != nullptr)
      gBS->CloseEvent(mEvent);
  }

  static Result<Event> Create(UINT32 Type, EFI_TPL NotifyTpl = TPL_CALLBACK, EFI_EVENT_NOTIFY Notify = nullptr,
                              void* Context = nullptr, const EFI_GUID* Group = nullptr);

  // A running timer without a notification, to be checked or waited for.
  static Result<Event> Timer(EFI_TIMER_DELAY Type, UINT64 Time);

  EFI_EVENT Get() const { return mEvent; }
  explicit operator bool() const { return mEvent != nullptr; }

  EFI_STATUS SetTimer(EFI_TIMER_DELAY Type, UINT64 Time) const { return gBS->SetTimer(mEvent, Type, Time); }
  EFI_STATUS Signal() const { return gBS->SignalEvent(mEvent); }

  // Whether the event was signalled; asking resets it.
  bool Check() const { return gBS->CheckEvent(mEvent) == EFI_SUCCESS; }

 private:
  explicit Event(EFI_EVENT Handle) : mEvent(Handle) {}

  EFI_EVENT mEvent = nullptr;
};

// Runs Notify now, for the instances that exist, and whenever another of Protocol is installed.
Result<Event> PlatProtocolNotifyEvent(const EFI_GUID& Protocol, EFI_TPL NotifyTpl, EFI_EVENT_NOTIFY Notify,
                                      void* Context = nullptr);

// A critical section: no notification of this level or below runs until the scope ends.
class [[nodiscard]] RaisedTpl : Pinned {
 public:
  explicit RaisedTpl(EFI_TPL Level) : mPrevious(gBS->RaiseTPL(Level)) {}
  ~RaisedTpl() { gBS->RestoreTPL(mPrevious); }

  EFI_TPL Previous() const { return mPrevious; }

 private:
  const EFI_TPL mPrevious;
};
