// One Ethernet adapter, shared among its interfaces: the untagged one, and one for each VLAN.
#pragma once

#include "platform/protocol/ReceiveInterrupt.h"
#include "platform/services/network/ManagedNetwork.h"
#include "platform/services/network/VlanTable.h"

class Adapter : Pinned {
 public:
  Adapter(EFI_HANDLE Controller, EFI_HANDLE Driver);
  ~Adapter();

  EFI_STATUS Open();
  // Takes away all that Open has published. After a failure the adapter must stay.
  EFI_STATUS Close();

  // The VLAN table is what is wanted; an interface may be missing because it was disconnected.
  bool LacksInterfaces() const;
  EFI_STATUS AddMissingInterfaces();
  EFI_STATUS AddInterface(UINT16 VlanId);
  EFI_STATUS RemoveInterface(UINT16 VlanId);
  EFI_STATUS RemoveInterfaces(std::span<const EFI_HANDLE> Handles);

  // These run at TPL_CALLBACK.
  void ReadMode(EFI_SIMPLE_NETWORK_MODE& Mode);
  EFI_STATUS UpdateFilters();
  EFI_STATUS Transmit(UINT16 VlanId, const EFI_MANAGED_NETWORK_TRANSMIT_DATA& Data);
  // Hands out the frames that have arrived. EFI_NOT_READY when there were none.
  EFI_STATUS Poll();

  EthernetAddress Address() const { return EthernetAddress::From(mSnp->Mode->CurrentAddress); }
  // What one frame carries, as the adapter reported it when it was opened.
  UINT32 MaxPayload() const { return mMaxPayload; }

  LIST_ENTRY Link{};
  const EFI_HANDLE Controller;
  const EFI_HANDLE Driver;

 private:
  EFI_STATUS StartReceiving();
  ManagedInterface* FindInterface(UINT16 VlanId) const;
  bool HasMedia();
  EFI_STATUS SendFrame(UINTN Size);
  Result<ConstByteSpan> ReceiveFrame();
  EFI_STATUS Deliver(ConstByteSpan Frame);

  OpenedProtocol<EFI_SIMPLE_NETWORK_PROTOCOL> mSnp;
  ReceiveInterruptProtocol* mInterrupt = nullptr;
  Event mPoller;
  List<ManagedInterface> mInterfaces;
  VlanTable mVlans{*this};
  UINT32 mMaxPayload = kEthernetMaxPayload;
  Buffer mIncoming;
  Buffer mOutgoing;
};
