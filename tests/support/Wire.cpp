// The in-process wire.
#include "tests/support/Wire.h"

#include "lib/base/Protocol.h"

namespace {

// The frames that come out at the far end when this one goes in.
std::vector<Frame> Carry(Frame Bytes, const Wire::Judge& Judge, std::vector<Frame>& Held) {
  // Without a judge every frame passes. A dropped frame does not release those held back; they
  // wait for the next one that gets through.
  const Wire::Fate Fate = Judge ? Judge(Bytes) : Wire::Fate::Pass;
  if (Fate == Wire::Fate::HoldBack)
    Held.push_back(Bytes);
  if (Fate == Wire::Fate::HoldBack || Fate == Wire::Fate::Drop)
    return {};
  // The frame goes ahead of the held ones: with A and B held, C comes out as C, A, B, and a
  // duplicated C as C, C, A, B.
  Held.insert(Held.begin(), Fate == Wire::Fate::Duplicate ? 2 : 1, Bytes);
  return std::exchange(Held, {});
}

}  // namespace

Wire::Wire(unsigned Index, Kind Model) : NetworkAdapter(Index) {
  if (Model == Kind::Full)
    return;
  mHasInterrupt = false;
  Mode->ReceiveFilterMask = Mode->MaxMCastFilterCount = 0;
  EFI_SIMPLE_NETWORK_PROTOCOL::ReceiveFilters = kUnsupported;
}

void Wire::Inject(Frame Bytes) {
  if (!Mode->MediaPresent)
    return;
  for (Frame& Arrival : Carry(std::move(Bytes), Inbound, mHeldInbound))
    mArrived.push_back(std::move(Arrival));
  // Calls the base directly, because Wire::Poll would ask the gateway again and come back to
  // Inject.
  NetworkAdapter::Poll();
}

void Wire::ConnectTo(Wire& Other) {
  // Each wire refers to the other, so neither may send once the other is destroyed.
  Peer = [&Other](const Frame& Bytes) { Other.Inject(Bytes); };
  Other.Peer = [this](const Frame& Bytes) { Inject(Bytes); };
}

void Wire::ConnectToGateway() {
  mGateway = std::make_unique<UserNetwork>();
  Peer = [this](const Frame& Bytes) {
    mGateway->Put(Bytes);
    TakeFromGateway();
  };
}

void Wire::Poll() {
  // Fetches answers that the gateway has produced since the last frame was sent.
  if (mGateway)
    TakeFromGateway();
  NetworkAdapter::Poll();
}

void Wire::Put(std::span<const UINT8> Bytes) {
  mSent.emplace_back(Bytes.begin(), Bytes.end());
  // Carry works on a copy, so a peer that answers at once, and thereby makes mSent grow, does not
  // disturb this loop.
  for (const Frame& Departure : Carry(mSent.back(), Outbound, mHeldOutbound)) {
    if (Peer)
      Peer(Departure);
  }
}

bool Wire::Fetch(Frame& Into) {
  if (mArrived.empty())
    return false;
  Into = std::move(mArrived.front());
  mArrived.pop_front();
  return true;
}

void Wire::AddCarrierDescriptors(std::vector<pollfd>& Descriptors) {
  if (mGateway)
    mGateway->AddDescriptors(Descriptors);
}

void Wire::TakeFromGateway() {
  while (std::optional<Frame> Answer = mGateway->Fetch())
    Inject(std::move(*Answer));
}
