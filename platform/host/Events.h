// Events, timers and priority levels (UEFI 7.1), and the ways in which the machine waits. Nothing interrupts the
// firmware: timers fire and devices are polled inside service calls.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "platform/host/Clock.h"
#include "platform/host/Owner.h"
#include "uefi/BootServices.h"

class Machine;

class EventServices {
 public:
  struct Record {
    UINT32 Type;
    EFI_TPL NotifyTpl;
    EFI_EVENT_NOTIFY Notify;
    void* Context;
    std::optional<EFI_GUID> Group;
    Owner Holder;
    bool Signalled = false;
    bool Queued = false;
    Duration Due = kNever;
    Duration Period{};
  };

  explicit EventServices(Machine& Host) : mMachine(Host) {}

  EFI_TPL RaiseTpl(EFI_TPL NewTpl);
  void RestoreTpl(EFI_TPL OldTpl);
  EFI_STATUS CreateEvent(UINT32 Type, EFI_TPL NotifyTpl, EFI_EVENT_NOTIFY Notify, void* Context, EFI_EVENT* Event);
  EFI_STATUS CreateEventEx(UINT32 Type, EFI_TPL NotifyTpl, EFI_EVENT_NOTIFY Notify, void* Context,
                           const EFI_GUID* Group, EFI_EVENT* Event);
  EFI_STATUS SetTimer(EFI_EVENT Event, EFI_TIMER_DELAY Type, UINT64 TriggerTime);
  EFI_STATUS WaitForEvent(UINTN Count, const EFI_EVENT* Events, UINTN* Index);
  EFI_STATUS SignalEvent(EFI_EVENT Event);
  EFI_STATUS CloseEvent(EFI_EVENT Event);
  EFI_STATUS CheckEvent(EFI_EVENT Event);
  EFI_STATUS Stall(UINTN Microseconds);
  EFI_STATUS SetWatchdogTimer(UINTN Seconds, UINT64 Code, UINTN DataSize, const CHAR16* Data);

  // Waits for the next timer or device, until Deadline at the latest, and serves it.
  void Sleep(Duration Deadline);

  void SignalGroup(const EFI_GUID& Group);

  // Queues an event's notification for the next RunNotifications, so that a service can finish its own work first.
  void SignalLater(EFI_EVENT Event);
  void RunNotifications();

  // Tells a loop that only polls from one that gets work done: under virtual time the former is hurried along, and
  // under real time it is put to sleep.
  void NoteProgress() { mFruitlessPolls = 0; }
  void NotePoll();

  // No notification runs any more, because the machine has stopped or its images are going away.
  void Freeze() { mFrozen = true; }
  bool IsFrozen() const { return mFrozen; }

  // Silences the events that an image has left behind, whose notification functions have gone with it.
  void Orphan(Owner Gone);

  EFI_TPL Tpl() const { return mTpl; }
  const std::map<EFI_EVENT, Record>& Records() const { return mEvents; }

  // The events of the WaitForEvent in progress.
  std::span<const EFI_EVENT> Awaited() const { return mAwaited; }

  // Called whenever the firmware waits or polls. It returns the time by which it wants to be called again; a time
  // that has come makes the machine look at its events once more.
  std::function<Duration()> OnPause;

 private:
  bool IsStill() const;
  Record* Find(EFI_EVENT Event);
  void Signal(EFI_EVENT Event, Record& State);
  void Queue(EFI_EVENT Event, Record& State);
  void Arm(EFI_EVENT Event, Record& State, Duration Due);
  EFI_STATUS TakeSignal(EFI_EVENT Event);
  void TakeInterrupts();
  void FireTimers(Duration Now);
  void PollDevices(Duration Now);
  Duration NextTimer() const;

  // Events are looked up at every turn, so the records found last are kept by their number.
  struct Found {
    EFI_EVENT Event = nullptr;
    Record* State = nullptr;
  };

  Machine& mMachine;
  std::map<EFI_EVENT, Record> mEvents;
  std::array<Found, 64> mFound{};
  std::set<std::pair<Duration, EFI_EVENT>> mTimers;
  std::array<std::vector<EFI_EVENT>, TPL_HIGH_LEVEL> mQueues;
  UINT32 mQueuedLevels = 0;  // bit N: mQueues[N] is not empty
  EFI_TPL mTpl = TPL_APPLICATION;
  UINTN mLastEvent = 0x2000'0000;
  UINT64 mFruitlessPolls = 0;
  UINT64 mPollsUnclocked = 0;
  Duration mNextDevicePoll{};
  Duration mWatchdog = kNever;
  std::span<const EFI_EVENT> mAwaited;
  bool mFrozen = false;
};
