// An Ethernet adapter: the simple network protocol over whatever carries its frames.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "platform/host/Device.h"
#include "platform/host/devices/HardwarePath.h"
#include "platform/protocol/ReceiveInterrupt.h"
#include "uefi/protocol/SimpleNetwork.h"

using Frame = std::vector<UINT8>;

class NetworkAdapter : public Device, public EFI_SIMPLE_NETWORK_PROTOCOL {
 public:
  // Adapter 0 has the address 52:54:00:12:34:56, and the others count up from there. MaxPayload is the link's MTU.
  explicit NetworkAdapter(unsigned Index, UINT32 MaxPayload = kEthernetPayload);

  EFI_STATUS Attach(EFI_SYSTEM_TABLE& System) override;
  void AddDescriptors(std::vector<pollfd>& Descriptors) final;
  void Poll() override;

  EFI_HANDLE Handle() const { return mHandle; }

 protected:
  static constexpr size_t kHeaderSize = 14;
  static constexpr size_t kVlanTagSize = 4;
  static constexpr UINT32 kEthernetPayload = 1500;
  static constexpr UINT32 kMostPayload = 9000;  // Jumbo frames, as far as cards commonly go.

  // With a VLAN tag.
  size_t MaxFrameSize() const { return kHeaderSize + kVlanTagSize + mMode.MaxPacketSize; }

  virtual void Put(std::span<const UINT8> Bytes) = 0;
  // Puts the next frame that has arrived in Into, whose storage it may reuse; false when there is none. It never
  // waits.
  virtual bool Fetch(Frame& Into) = 0;
  // For a carrier that hands out frames of its own.
  static bool TakeFrom(std::optional<Frame> Arrived, Frame& Into) {
    if (Arrived)
      Into = std::move(*Arrived);
    return Arrived.has_value();
  }
  virtual void AddCarrierDescriptors(std::vector<pollfd>& /*Descriptors*/) {}

  bool mHasInterrupt = true;

 private:
  EFI_STATUS Start();
  EFI_STATUS Stop();
  EFI_STATUS Initialize(UINTN ExtraRxBufferSize, UINTN ExtraTxBufferSize);
  EFI_STATUS Shutdown();
  EFI_STATUS ReceiveFilters(UINT32 Enable, UINT32 Disable, BOOLEAN ResetList, UINTN Count, const EFI_MAC_ADDRESS* List);
  EFI_STATUS GetStatus(UINT32* InterruptStatus, void** TxBuf);
  EFI_STATUS Transmit(UINTN HeaderSize, UINTN BufferSize, void* Buffer, const EFI_MAC_ADDRESS* Source,
                      const EFI_MAC_ADDRESS* Destination, const UINT16* Protocol);
  EFI_STATUS Receive(UINTN* HeaderSize, UINTN* BufferSize, void* Buffer, EFI_MAC_ADDRESS* Source,
                     EFI_MAC_ADDRESS* Destination, UINT16* Protocol);

  EFI_STATUS CheckInitialized() const;
  bool FitsLink(const Frame& Candidate) const;
  bool PassesFilters(const Frame& Candidate) const;
  bool HasFrame();

  EFI_BOOT_SERVICES* mBoot = nullptr;
  EFI_HANDLE mHandle = nullptr;
  EFI_SIMPLE_NETWORK_MODE mMode{};
  ReceiveInterruptProtocol mInterrupt{};
  HardwarePath mPath{kNetworkPciDevice, 0};
  Frame mNext;  // Kept from frame to frame, so that its storage is reused.
  bool mHasNext = false;
  std::vector<void*> mSentBuffers;
};
