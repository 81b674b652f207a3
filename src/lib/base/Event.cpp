// The making of events.
#include "lib/base/Event.h"

Result<Event> Event::Create(UINT32 Type, EFI_TPL NotifyTpl, EFI_EVENT_NOTIFY Notify, void* Context,
                            const EFI_GUID* Group) {
  EFI_EVENT Handle = nullptr;
  TRY(Group != nullptr ? gBS->CreateEventEx(Type, NotifyTpl, Notify, Context, Group, &Handle)
                       : gBS->CreateEvent(Type, NotifyTpl, Notify, Context, &Handle));
  return Event(Handle);
}

Result<Event> Event::Timer(EFI_TIMER_DELAY Type, UINT64 Time) {
  Event Running = TRY(Create(EVT_TIMER));
  TRY(Running.SetTimer(Type, Time));
  return Running;
}

Result<Event> PlatProtocolNotifyEvent(const EFI_GUID& Protocol, EFI_TPL NotifyTpl, EFI_EVENT_NOTIFY Notify,
                                      void* Context) {
  Event Arrival = TRY(Event::Create(EVT_NOTIFY_SIGNAL, NotifyTpl, Notify, Context));
  void* Registration = nullptr;
  TRY(gBS->RegisterProtocolNotify(&Protocol, Arrival.Get(), &Registration));
  Arrival.Signal();
  return Arrival;
}
