// Events, timers and priority levels, and the ways in which the machine waits.
#include "platform/host/Events.h"

#include <algorithm>
#include <bit>

#include "lib/base/Function.h"
#include "platform/host/Machine.h"

using namespace std::chrono_literals;

namespace {

constexpr Duration kTimerUnit = 100ns;
constexpr Duration kTick = 1ms;
constexpr Duration kNap = 10ms;

// Under virtual time a poll costs kPollCost, and after kPatientPolls fruitless ones more and more, up to a tick.
constexpr Duration kPollCost = 1us;
constexpr UINT64 kPatientPolls = 64;

// Under real time the clock is read at one poll in this many, which costs the timers microseconds of precision.
constexpr UINT64 kPollsPerReading = 8;

// A loop that has checked an event this often with nothing else to show for it is waiting for that event.
constexpr UINT64 kPollsThatMeanWaiting = 1000;

constexpr UINT32 kNotifyTypes = EVT_NOTIFY_WAIT | EVT_NOTIFY_SIGNAL;

bool IsEventType(UINT32 Type) {
  return Type == EVT_SIGNAL_EXIT_BOOT_SERVICES || Type == EVT_SIGNAL_VIRTUAL_ADDRESS_CHANGE ||
         ((Type & ~(EVT_TIMER | EVT_RUNTIME | kNotifyTypes)) == 0 && (Type & kNotifyTypes) != kNotifyTypes);
}

}  // namespace

// An operating system has the machine once ExitBootServices has succeeded: no timer fires, no device is polled and no
// notification runs any more.
bool EventServices::IsStill() const { return mFrozen || mMachine.Stage() == Machine::BootStage::Exited; }

EventServices::Record* EventServices::Find(EFI_EVENT Event) {
  Found& Kept = mFound[reinterpret_cast<UINTN>(Event) / sizeof(UINTN) % mFound.size()];
  if (Kept.Event == Event && Event != nullptr)
    return Kept.State;
  const auto Entry = mEvents.find(Event);
  if (Entry == mEvents.end())
    return nullptr;
  Kept = {Event, &Entry->second};
  return Kept.State;
}

EFI_TPL EventServices::RaiseTpl(EFI_TPL NewTpl) {
  if (!mFrozen && (NewTpl < mTpl || NewTpl > TPL_HIGH_LEVEL))
    mMachine.Halt("RaiseTPL from " + std::to_string(mTpl) + " to " + std::to_string(NewTpl) + "\n");
  return std::exchange(mTpl, NewTpl);
}

void EventServices::RestoreTpl(EFI_TPL OldTpl) {
  if (!mFrozen && OldTpl > mTpl)
    mMachine.Halt("RestoreTPL from " + std::to_string(mTpl) + " to " + std::to_string(OldTpl) + "\n");
  mTpl = OldTpl;
  NotePoll();
}

EFI_STATUS EventServices::CreateEvent(UINT32 Type, EFI_TPL NotifyTpl, EFI_EVENT_NOTIFY Notify, void* Context,
                                      EFI_EVENT* Event) {
  if (Type == EVT_SIGNAL_EXIT_BOOT_SERVICES)
    return CreateEventEx(EVT_NOTIFY_SIGNAL, NotifyTpl, Notify, Context, &EFI_EVENT_GROUP_EXIT_BOOT_SERVICES, Event);
  return CreateEventEx(Type, NotifyTpl, Notify, Context, nullptr, Event);
}

EFI_STATUS EventServices::CreateEventEx(UINT32 Type, EFI_TPL NotifyTpl, EFI_EVENT_NOTIFY Notify, void* Context,
                                        const EFI_GUID* Group, EFI_EVENT* Event) {
  mMachine.NoteIfExiting("created an event");
  if (!Event || !IsEventType(Type) || Type == EVT_SIGNAL_EXIT_BOOT_SERVICES)
    return EFI_INVALID_PARAMETER;
  if ((Type & kNotifyTypes) && (!Notify || NotifyTpl <= TPL_APPLICATION || NotifyTpl >= TPL_HIGH_LEVEL))
    return EFI_INVALID_PARAMETER;
  // A number and not an address, so that a closed event is never mistaken for a later one.
  *Event = reinterpret_cast<EFI_EVENT>(mLastEvent += sizeof(UINTN));
  mEvents.emplace(*Event, Record{Type, NotifyTpl, Notify, Context, Group ? std::optional(*Group) : std::nullopt,
                                 mMachine.Caller()});
  return EFI_SUCCESS;
}

EFI_STATUS EventServices::CloseEvent(EFI_EVENT Event) {
  mMachine.NoteIfExiting("closed an event");
  Record* State = Find(Event);
  if (!State) {
    if (Event)
      mMachine.NoteMisuse("closed what is not an event");
    return EFI_INVALID_PARAMETER;
  }
  Arm(Event, *State, kNever);
  mFound[reinterpret_cast<UINTN>(Event) / sizeof(UINTN) % mFound.size()] = {};
  mEvents.erase(Event);
  mMachine.Handles.ForgetRegistrations(Event);
  return EFI_SUCCESS;
}

void EventServices::Queue(EFI_EVENT Event, Record& State) {
  if (std::exchange(State.Queued, true))
    return;
  mQueues[State.NotifyTpl].push_back(Event);
  mQueuedLevels |= 1U << State.NotifyTpl;
}

void EventServices::Signal(EFI_EVENT Event, Record& State) {
  if (State.Type & EVT_NOTIFY_SIGNAL)
    Queue(Event, State);
  else
    State.Signalled = true;
}

void EventServices::SignalGroup(const EFI_GUID& Group) {
  for (auto& [Event, State] : mEvents)
    if (State.Group == Group)
      Signal(Event, State);
  RunNotifications();
}

void EventServices::SignalLater(EFI_EVENT Event) {
  if (Record* State = Find(Event))
    Signal(Event, *State);
}

EFI_STATUS EventServices::SignalEvent(EFI_EVENT Event) {
  Record* State = Find(Event);
  if (!State)
    return EFI_INVALID_PARAMETER;
  NoteProgress();
  Signal(Event, *State);
  if (State->Group)
    SignalGroup(*State->Group);
  RunNotifications();
  return EFI_SUCCESS;
}

void EventServices::RunNotifications() {
  while (!IsStill() && mQueuedLevels >> mTpl > 1) {
    const EFI_TPL Level = std::bit_width(mQueuedLevels) - 1;
    auto& Waiting = mQueues[Level];
    const EFI_EVENT Event = Waiting.front();
    Waiting.erase(Waiting.begin());
    if (Waiting.empty())
      mQueuedLevels &= ~(1U << Level);
    if (Record* State = Find(Event)) {
      State->Queued = false;
      const ScopedValue Raised(mTpl, Level);
      State->Notify(Event, State->Context);
    }
  }
}

void EventServices::Arm(EFI_EVENT Event, Record& State, Duration Due) {
  if (State.Due != kNever)
    mTimers.erase({State.Due, Event});
  State.Due = Due;
  if (Due != kNever)
    mTimers.emplace(Due, Event);
}

EFI_STATUS EventServices::SetTimer(EFI_EVENT Event, EFI_TIMER_DELAY Type, UINT64 TriggerTime) {
  Record* State = Find(Event);
  if (!State || !(State->Type & EVT_TIMER) || Type > TimerRelative)
    return EFI_INVALID_PARAMETER;
  const Duration Delay = Type == TimerPeriodic && TriggerTime == 0 ? kTick : After(0ns, TriggerTime, kTimerUnit);
  State->Period = Type == TimerPeriodic ? Delay : 0ns;
  Arm(Event, *State, Type == TimerCancel ? kNever : After(mMachine.Time.Now(), Delay.count(), 1ns));
  return EFI_SUCCESS;
}

void EventServices::Orphan(Owner Gone) {
  for (auto& [Event, State] : mEvents)
    if (State.Holder == Gone)
      State.Notify = [](EFI_EVENT, void*) {};
}

EFI_STATUS EventServices::SetWatchdogTimer(UINTN Seconds, UINT64, UINTN, const CHAR16*) {
  mWatchdog = Seconds == 0 ? kNever : After(mMachine.Time.Now(), Seconds, 1s);
  return EFI_SUCCESS;
}

Duration EventServices::NextTimer() const {
  return std::min(mWatchdog, mTimers.empty() || mTpl == TPL_HIGH_LEVEL ? kNever : mTimers.begin()->first);
}

void EventServices::FireTimers(Duration Now) {
  while (!mTimers.empty() && mTimers.begin()->first <= Now) {
    const auto [Due, Event] = *mTimers.begin();
    Record& State = mEvents.at(Event);
    // Periods that were missed are dropped, and those to come keep their phase.
    Arm(Event, State, State.Period == 0ns ? kNever : After(Due, (Now - Due) / State.Period + 1, State.Period));
    Signal(Event, State);
  }
}

void EventServices::PollDevices(Duration Now) {
  mNextDevicePoll = Now + kTick;
  const ScopedValue Raised(mTpl, TPL_NOTIFY);
  for (UINTN Index = 0; Index < mMachine.Devices().size(); ++Index)
    mMachine.Devices()[Index]->Poll();
}

void EventServices::TakeInterrupts() {
  if (IsStill())
    return;
  const Duration Now = mMachine.Time.Now();
  if (Now >= mWatchdog)
    mMachine.ResetSystem(EfiResetCold, EFI_TIMEOUT, 0, nullptr);
  if (mTpl < TPL_HIGH_LEVEL)
    FireTimers(Now);
  if (mTpl < TPL_NOTIFY && Now >= mNextDevicePoll)
    PollDevices(Now);
  RunNotifications();
}

void EventServices::NotePoll() {
  if (IsStill())
    return;
  ++mFruitlessPolls;
  if (Clock& Time = mMachine.Time; Time.IsVirtual()) {
    const auto Impatience =
        static_cast<int>(std::clamp<UINT64>(mFruitlessPolls, kPatientPolls, 2 * kPatientPolls) - kPatientPolls);
    const Duration Cost = Impatience == 0 ? kPollCost : kTick * Impatience / static_cast<int>(kPatientPolls);
    Time.Spend(std::clamp(NextTimer() - Time.Now(), 0ns, Cost));
  } else if (++mPollsUnclocked < kPollsPerReading) {
    return RunNotifications();
  }
  mPollsUnclocked = 0;
  if (OnPause)
    OnPause();
  TakeInterrupts();
}

void EventServices::Sleep(Duration Deadline) {
  if (mFrozen)
    mMachine.Halt("a wait on a machine that has stopped\n");
  if (IsStill())
    mMachine.Halt("a wait after ExitBootServices\n");
  if (OnPause)
    Deadline = std::min(Deadline, OnPause());
  std::vector<pollfd> Descriptors;
  if (mTpl < TPL_NOTIFY)
    for (const auto& Attached : mMachine.Devices())
      Attached->AddDescriptors(Descriptors);
  mMachine.Time.SleepUntil(std::min(Deadline, NextTimer()), Descriptors);
  mNextDevicePoll = 0ns;
  TakeInterrupts();
}

EFI_STATUS EventServices::TakeSignal(EFI_EVENT Event) {
  Record* State = Find(Event);
  if (!State || (State->Type & EVT_NOTIFY_SIGNAL))
    return EFI_INVALID_PARAMETER;
  if (!State->Signalled && (State->Type & EVT_NOTIFY_WAIT)) {
    Queue(Event, *State);
    RunNotifications();
    State = Find(Event);
  }
  if (!State || !std::exchange(State->Signalled, false))
    return EFI_NOT_READY;
  NoteProgress();
  return EFI_SUCCESS;
}

EFI_STATUS EventServices::CheckEvent(EFI_EVENT Event) {
  NotePoll();
  const EFI_STATUS Status = TakeSignal(Event);
  if (Status != EFI_NOT_READY || mFruitlessPolls < kPollsThatMeanWaiting)
    return Status;
  // A plain event is only a flag, which a long computation may well look at between its steps.
  if (const Record* State = Find(Event); State && (State->Type & (EVT_NOTIFY_WAIT | EVT_TIMER)))
    Sleep(mMachine.Time.Now() + (mMachine.Time.IsVirtual() ? kTick : kNap));
  return Status;
}

EFI_STATUS EventServices::WaitForEvent(UINTN Count, const EFI_EVENT* Events, UINTN* Index) {
  if (Count == 0 || !Events || !Index)
    return EFI_INVALID_PARAMETER;
  if (mTpl != TPL_APPLICATION)
    return EFI_UNSUPPORTED;

  const ScopedValue Waiting(mAwaited, {Events, Count});
  NoteProgress();
  NotePoll();
  for (;;) {
    for (UINTN Position = 0; Position < Count; ++Position) {
      if (const EFI_STATUS Status = TakeSignal(Events[Position]); Status != EFI_NOT_READY) {
        *Index = Position;
        return Status;
      }
    }
    // The notification of a later event may have signalled an earlier one.
    if (std::ranges::none_of(mAwaited, [this](EFI_EVENT Event) { return Find(Event) && Find(Event)->Signalled; }))
      Sleep(kNever);
    NoteProgress();
  }
}

EFI_STATUS EventServices::Stall(UINTN Microseconds) {
  const Duration Deadline = After(mMachine.Time.Now(), Microseconds, 1us);
  do {
    NoteProgress();
    Sleep(Deadline);
  } while (mMachine.Time.Now() < Deadline);
  return EFI_SUCCESS;
}
