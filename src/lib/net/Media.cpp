// Finding out whether an adapter has media.
#include "lib/base/Protocol.h"
#include "lib/net/Interface.h"
#include "uefi/protocol/AdapterInformation.h"

namespace {

constexpr UINTN kNapMicroseconds = 1000;

// The adapter is in use, so it gets its receive filters back.
Result<bool> ProbeByRestarting(EFI_SIMPLE_NETWORK_PROTOCOL* Snp) {
  const EFI_SIMPLE_NETWORK_MODE Before = *Snp->Mode;
  TRY(Snp->Shutdown(Snp));
  TRY(Snp->Stop(Snp));
  TRY(Snp->Start(Snp));
  TRY(Snp->Initialize(Snp, 0, 0));
  const bool Present = Snp->Mode->MediaPresent;
  const UINTN Groups = std::min<UINTN>(Before.MCastFilterCount, MAX_MCAST_FILTER_CNT);
  TRY(Snp->ReceiveFilters(Snp, Before.ReceiveFilterSetting, Before.ReceiveFilterSetting ^ Before.ReceiveFilterMask,
                          Groups == 0, Groups, Groups == 0 ? nullptr : Before.MCastFilter));
  return Present;
}

// The adapter is idle, and is left as it was found.
Result<bool> ProbeByInitializing(EFI_SIMPLE_NETWORK_PROTOCOL* Snp) {
  const bool WasStopped = Snp->Mode->State == EfiSimpleNetworkStopped;
  const Finally StopAgain([&] {
    if (WasStopped)
      Snp->Stop(Snp);
  });
  if (WasStopped)
    TRY(Snp->Start(Snp));
  if (EFI_ERROR(Snp->Initialize(Snp, 0, 0)))
    return Failure(EFI_DEVICE_ERROR);
  const bool Present = Snp->Mode->MediaPresent;
  Snp->Shutdown(Snp);
  return Present;
}

EFI_STATUS ReadMediaState(EFI_ADAPTER_INFORMATION_PROTOCOL* Adapter, EFI_STATUS& MediaState) {
  Owned<void> Block;
  UINTN Size = 0;
  TRY(Adapter->GetInformation(Adapter, &EFI_ADAPTER_INFO_MEDIA_STATE::Guid, Block.Out(), &Size));
  if (!Block || Size < sizeof(EFI_ADAPTER_INFO_MEDIA_STATE))
    return EFI_DEVICE_ERROR;
  MediaState = static_cast<EFI_ADAPTER_INFO_MEDIA_STATE*>(Block.Get())->MediaState;
  return EFI_SUCCESS;
}

EFI_STATUS AwaitMediaState(EFI_ADAPTER_INFORMATION_PROTOCOL* Adapter, UINT64 Timeout, EFI_STATUS& MediaState) {
  if (MediaState != EFI_NOT_READY || Timeout < MEDIA_POLL_INTERVAL)
    return EFI_SUCCESS;
  const auto Round = Event::Timer(TimerPeriodic, MEDIA_POLL_INTERVAL);
  if (!Round)
    return EFI_DEVICE_ERROR;
  for (; MediaState == EFI_NOT_READY && Timeout >= MEDIA_POLL_INTERVAL; Timeout -= MEDIA_POLL_INTERVAL) {
    while (!Round->Check())
      gBS->Stall(kNapMicroseconds);
    TRY(ReadMediaState(Adapter, MediaState));
  }
  return MediaState == EFI_NOT_READY ? EFI_TIMEOUT : EFI_SUCCESS;
}

}  // namespace

Result<bool> ProbeMediaPresence(EFI_HANDLE ServiceHandle) {
  const auto Adapter = LocateSimpleNetworkHandle(ServiceHandle);
  if (!Adapter)
    return Failure(EFI_INVALID_PARAMETER);
  EFI_SIMPLE_NETWORK_PROTOCOL* const Snp = Adapter->Snp;
  if (!Snp->Mode->MediaPresentSupported)
    return Failure(EFI_UNSUPPORTED);

  UINT32 Interrupts = 0;
  TRY(Snp->GetStatus(Snp, &Interrupts, nullptr));
  if (Snp->Mode->MediaPresent)
    return true;
  if (Snp->Mode->State >= EfiSimpleNetworkMaxState)
    return Failure(EFI_DEVICE_ERROR);
  return Snp->Mode->State == EfiSimpleNetworkInitialized ? ProbeByRestarting(Snp) : ProbeByInitializing(Snp);
}

EFI_STATUS PollMediaState(EFI_HANDLE ServiceHandle, UINT64 Timeout, EFI_STATUS& MediaState) {
  MediaState = EFI_SUCCESS;
  const auto Adapter = LocateSimpleNetworkHandle(ServiceHandle);
  if (!Adapter)
    return EFI_INVALID_PARAMETER;

  if (const auto Information = HandleProtocol<EFI_ADAPTER_INFORMATION_PROTOCOL>(Adapter->Handle)) {
    const EFI_STATUS Status = ReadMediaState(*Information, MediaState);
    if (Status != EFI_UNSUPPORTED)
      return EFI_ERROR(Status) ? Status : AwaitMediaState(*Information, Timeout, MediaState);
  }
  MediaState = TRY(ProbeMediaPresence(ServiceHandle)) ? EFI_SUCCESS : EFI_NO_MEDIA;
  return EFI_SUCCESS;
}
