// A network adapter whose cable the test holds: it reads the frames sent, injects others, and mistreats both.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <utility>

#include "platform/host/devices/UserNetwork.h"

class Wire final : public NetworkAdapter {
 public:
  // A Plain adapter is like U-Boot's: it has neither receive filters nor an interrupt, so it must be polled.
  enum class Kind { Full, Plain };

  // A frame that is held back travels right behind the next one that passes in its direction.
  enum class Fate { Pass, Drop, Duplicate, HoldBack };
  using Judge = std::function<Fate(const Frame&)>;

  explicit Wire(unsigned Index = 0, Kind Model = Kind::Full);

  // A frame arrives. Called at TPL_APPLICATION, a Full adapter's users have handled it on return.
  void Inject(Frame Bytes);

  // The frames sent since the last call, lost ones included.
  std::vector<Frame> TakeSent() { return std::exchange(mSent, {}); }

  // Without media, frames are lost in both directions.
  void SetMedia(bool Present) { Mode->MediaPresent = Present; }

  void ConnectTo(Wire& Other);
  // To libslirp's gateway, 10.0.2.2, which answers ARP, DHCP and echo requests.
  void ConnectToGateway();

  void Poll() override;

  // Gets each sent frame that was not lost, and may answer with Inject. The two Connect calls set it.
  std::function<void(const Frame&)> Peer;
  Judge Outbound;
  Judge Inbound;

 private:
  void Put(std::span<const UINT8> Bytes) override;
  bool Fetch(Frame& Into) override;
  void AddCarrierDescriptors(std::vector<pollfd>& Descriptors) override;

  void TakeFromGateway();

  std::vector<Frame> mSent;
  std::deque<Frame> mArrived;
  std::vector<Frame> mHeldOutbound;
  std::vector<Frame> mHeldInbound;
  std::unique_ptr<UserNetwork> mGateway;
};
