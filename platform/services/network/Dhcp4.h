// A DHCPv4 client that obtains a lease (RFC 2131) and does not renew it. It needs no IP layer.
#pragma once

#include "lib/net/ServiceBinding.h"
#include "platform/services/network/DhcpMessage.h"
#include "platform/services/network/LinkPort.h"

class DhcpService;

// Each child runs an exchange of its own, so one user never has to wait for another.
//
// The callback chooses among the offers: EFI_SUCCESS takes one, EFI_ABORTED ends the exchange, and any other answer
// passes the offer over. It cannot replace a packet.
class DhcpChild : public ServiceChild<EFI_DHCP4_PROTOCOL> {
 public:
  explicit DhcpChild(DhcpService& Service);

  EFI_STATUS TearDown();

  bool IsExchanging() const { return mState == Dhcp4Selecting || mState == Dhcp4Requesting; }
  bool Expects(const DhcpMessage& Reply) const;
  void Receive(DhcpMessage Reply);
  void Tick();

 private:
  // What Configure was given, with copies of all that it points to.
  struct Settings {
    EFI_DHCP4_CONFIG_DATA Data;
    Vector<UINT32> DiscoverSeconds;
    Vector<UINT32> RequestSeconds;
    Buffer Options;
    Vector<const EFI_DHCP4_PACKET_OPTION*> OptionList;
  };

  EFI_STATUS GetModeData(EFI_DHCP4_MODE_DATA* Mode);
  EFI_STATUS Configure(const EFI_DHCP4_CONFIG_DATA* Config);
  EFI_STATUS Start(EFI_EVENT Completion);
  EFI_STATUS Stop();
  EFI_STATUS Parse(const EFI_DHCP4_PACKET* Packet, UINT32* Count, const EFI_DHCP4_PACKET_OPTION** Options);

  static Result<Settings> CopySettings(const EFI_DHCP4_CONFIG_DATA& Config);
  EFI_STATUS Begin(EFI_EVENT Completion);
  void SendNext();
  EFI_STATUS Send();
  void ConsiderOffer(const DhcpMessage& Offer);
  EFI_STATUS Consult(EFI_DHCP4_EVENT Event, const DhcpMessage& Message);
  void Finish(EFI_STATUS Outcome);

  DhcpService& mService;
  EFI_DHCP4_STATE mState = Dhcp4Stopped;
  Settings mSettings{};
  DhcpMessage mLease;
  bool mIsAwaited = false;  // A Start without an event has not returned yet.

  struct {
    EFI_EVENT Completion;
    EFI_STATUS Outcome;
    UINT32 Transaction;
    UINT32 Discovers;
    UINT32 Requests;
    UINT32 Address;
    UINT32 Server;
    UINT64 Ticks;
    UINT64 Deadline;
    bool WasOffered;
  } mExchange{};
};

class DhcpService : public LinkPort, public ServiceBinding<DhcpService, DhcpChild> {
 public:
  DhcpService() : LinkPort(kEtherTypeIp4) {}

  // The port would get a copy of every IPv4 frame, so it listens only while an exchange runs.
  void UpdatePort();

 private:
  EFI_STATUS OnFrame(ConstByteSpan Payload) override;
  void OnTick() override;
};
