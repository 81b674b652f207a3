// A private network behind libslirp's gateway, which needs no privileges, and the adapter plugged into it.
#pragma once

#include <deque>

#include "platform/host/devices/NetworkAdapter.h"

struct Slirp;

// The network is 10.0.2.0/24: the gateway is .2, the name server .3, and DHCP leases start at .15.
class UserNetwork {
 public:
  UserNetwork();
  UserNetwork(const UserNetwork&) = delete;
  UserNetwork& operator=(const UserNetwork&) = delete;
  ~UserNetwork();

  void Put(std::span<const UINT8> Bytes);
  std::optional<Frame> Fetch();
  void AddDescriptors(std::vector<pollfd>& Descriptors);
  bool HasFrames() const { return !mFrames.empty(); }

 private:
  void ServeSockets();
  void Pass(std::span<const UINT8> Bytes);

  Slirp* mSlirp;
  std::deque<Frame> mFrames;
  std::deque<Frame> mLaterFragments;  // Of datagrams whose first fragment has not come yet.
  std::deque<UINT64> mBegunDatagrams;
};

class UserAdapter final : public NetworkAdapter {
 public:
  explicit UserAdapter(unsigned Index) : NetworkAdapter(Index) {}

 private:
  void Put(std::span<const UINT8> Bytes) override;
  bool Fetch(Frame& Into) override { return TakeFrom(mNetwork.Fetch(), Into); }
  void AddCarrierDescriptors(std::vector<pollfd>& Descriptors) override { mNetwork.AddDescriptors(Descriptors); }

  UserNetwork mNetwork;
};
