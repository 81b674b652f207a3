// The receive loop and the sending of a service that sits directly on the managed network.
#include "platform/services/network/LinkPort.h"

#include "lib/net/DeferredCall.h"

EFI_STATUS LinkPort::Open(EFI_HANDLE Controller, EFI_HANDLE Driver) {
  const auto Tick = [](EFI_EVENT, void* Port) {
    QueueDeferredCall([](void* Queued) { static_cast<LinkPort*>(Queued)->OnTick(); }, Port);
  };
  mClock = TRY(Event::Create(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_NOTIFY, Tick, this));
  mReceived = TRY(CreateDeferredEvent<&LinkPort::OnReceived>(this));
  mSent = TRY(Event::Create(0));
  mMnp = TRY(ChildProtocol<Lower>::Create(Controller, Driver));
  mAddress = EthernetAddress::From(ReadMode().CurrentAddress);
  return EFI_SUCCESS;
}

void LinkPort::Close() {
  const RaisedTpl Lock(TPL_CALLBACK);
  RunClock(false);
  Listen(false);
  DispatchDeferredCalls();
}

EFI_STATUS LinkPort::Listen(bool Wanted) {
  if (Wanted != mListening) {
    const EFI_MANAGED_NETWORK_CONFIG_DATA Config{
        .ProtocolTypeFilter = mEtherType, .EnableUnicastReceive = TRUE, .EnableBroadcastReceive = TRUE};
    TRY(mMnp->Configure(mMnp.Get(), Wanted ? &Config : nullptr));
    mListening = Wanted;
  }
  return ArmReceive();
}

void LinkPort::RunClock(bool Wanted) {
  if (std::exchange(mTicking, Wanted) != Wanted)
    mClock.SetTimer(Wanted ? TimerPeriodic : TimerCancel, kTick);
}

// The token can live on the stack because our managed network completes it before it returns.
EFI_STATUS LinkPort::Send(const EthernetAddress& Destination, ConstByteSpan Payload) {
  const EFI_MAC_ADDRESS Mac = Destination.ToMac();
  const auto Length = static_cast<UINT32>(Payload.size());
  EFI_MANAGED_NETWORK_TRANSMIT_DATA Data{.DestinationAddress = &Mac,
                                         .ProtocolType = mEtherType,
                                         .DataLength = Length,
                                         .FragmentCount = 1,
                                         .FragmentTable = {{Length, const_cast<UINT8*>(Payload.data())}}};
  EFI_MANAGED_NETWORK_COMPLETION_TOKEN Token{.Event = mSent.Get(), .Packet = {.TxData = &Data}};
  TRY(mMnp->Transmit(mMnp.Get(), &Token));
  return Token.Status;
}

EFI_SIMPLE_NETWORK_MODE LinkPort::ReadMode() const {
  EFI_SIMPLE_NETWORK_MODE Mode{};
  mMnp->GetModeData(mMnp.Get(), nullptr, &Mode);
  return Mode;
}

EFI_STATUS LinkPort::ArmReceive() {
  if (mListening && !mArmed) {
    mReceive = {.Event = mReceived.Get()};
    TRY(mMnp->Receive(mMnp.Get(), &mReceive));
    mArmed = true;
  }
  return EFI_SUCCESS;
}

void LinkPort::OnReceived() {
  if (!EFI_ERROR(mReceive.Status)) {
    const EFI_MANAGED_NETWORK_RECEIVE_DATA& Data = *mReceive.Packet.RxData;
    if (mListening)
      OnFrame({static_cast<const UINT8*>(Data.PacketData), Data.DataLength});
    gBS->SignalEvent(Data.RecycleEvent);
  }
  mArmed = false;
  ArmReceive();
}
