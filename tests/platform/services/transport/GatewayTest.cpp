// TCP to a Linux socket, through libslirp's gateway, over a wire that loses, repeats and reorders frames.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/host/Descriptor.h"
#include "tests/support/tcp/TcpPeer.h"

namespace {

// Set as the interface's manual address by the fixture and named again as Station by each
// connection, so both must stay the same.
constexpr UINT32 kLeased = Ip4(10, 0, 2, 15);
constexpr UINT32 kGateway = Ip4(10, 0, 2, 2);  // libslirp leads it to this host's loopback.

// A listener on 127.0.0.1 and the one connection that it takes, pumped by hand so that nothing blocks.
class LoopbackPeer {
 public:
  LoopbackPeer() {
    // Port 0 lets the kernel pick a free port, and getsockname then reads it back into Port, so no
    // fixed number can clash with another listener.
    sockaddr_in Address{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    socklen_t Size = sizeof(Address);
    if (bind(mListener.Get(), reinterpret_cast<sockaddr*>(&Address), Size) != 0 || listen(mListener.Get(), 1) != 0 ||
        getsockname(mListener.Get(), reinterpret_cast<sockaddr*>(&Address), &Size) != 0)
      throw std::runtime_error("cannot listen on the loopback");
    Port = ntohs(Address.sin_port);
  }

  // Takes what has come, and sends what waits; with Echo what came is sent back.
  void Pump() {
    // With no connection waiting, accept4 fails at once on the non-blocking listener. The
    // descriptor stays empty, Pump returns, and the next call tries again.
    if (!mConnection)
      mConnection = Descriptor(accept4(mListener.Get(), nullptr, nullptr, SOCK_NONBLOCK));
    if (!mConnection)
      return;
    UINT8 Room[65536];
    // A read of 0 bytes is the peer's FIN: it sets SawEnd, appends nothing and ends the loop. A
    // negative result, as when nothing is there yet, ends it too but leaves SawEnd unset, so the
    // next Pump reads on.
    for (ssize_t Got; !SawEnd && (Got = read(mConnection.Get(), Room, sizeof(Room))) >= 0;) {
      SawEnd = Got == 0;
      Received.insert(Received.end(), Room, Room + Got);
      if (Echo)
        Pending.insert(Pending.end(), Room, Room + Got);
    }
    // Closing here abandons whatever Pending still holds, so a test sets CloseAtEnd only once it
    // has all of its echo back.
    if (SawEnd && CloseAtEnd) {
      mConnection = Descriptor();
      return;
    }
    while (!Pending.empty()) {
      // A full socket buffer gives a short count or -1. Only what was taken is erased, and the
      // rest stays in order for the next Pump.
      const ssize_t Put = write(mConnection.Get(), Pending.data(), Pending.size());
      if (Put <= 0)
        break;
      Pending.erase(Pending.begin(), Pending.begin() + Put);
    }
  }

  bool IsConnected() const { return static_cast<bool>(mConnection); }
  // Sends a FIN after the bytes already written, and leaves the reading side open. Pending must be
  // empty by then, for nothing can be written afterwards.
  void Shut() { shutdown(mConnection.Get(), SHUT_WR); }
  // Closes with a reset.
  void Reset() {
    // A linger time of zero makes the close throw away unsent data and send RST instead of FIN, so
    // the option has to be set before the descriptor goes.
    const linger Abort{.l_onoff = 1, .l_linger = 0};
    setsockopt(mConnection.Get(), SOL_SOCKET, SO_LINGER, &Abort, sizeof(Abort));
    mConnection = Descriptor();
  }

  UINT16 Port = 0;
  bool Echo = false;
  bool CloseAtEnd = false;
  bool SawEnd = false;
  Octets Received;
  Octets Pending;

 private:
  Descriptor mListener{socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0)};
  Descriptor mConnection;
};

class TcpThroughGateway : public MachineTest {
 protected:
  TcpThroughGateway() {
    mWire = &Attach<Wire>();
    mWire->ConnectToGateway();
    StartTransport(*this);
    EXPECT_SUCCESS(SetConfigItem(mWire->Handle(), Ip4Config2DataTypeManualAddress, {kLeased, kStationMask}));
  }

  // The pump keeps a reference to Peer, while the user lives in mUsers until the fixture ends: the
  // user must not be pumped once its Peer has gone.
  TcpUser& Open(LoopbackPeer& Peer) {
    TcpUser& User = mUsers.emplace_back(*this, mWire->Handle());
    User.Pump = [&Peer] { Peer.Pump(); };
    EXPECT_SUCCESS(User.Configure({.Station = kLeased, .Remote = kGateway, .RemotePort = Peer.Port}));
    return User;
  }

  Wire* mWire = nullptr;
  // A deque, since Open hands out references and emplace_back must not move the users that are
  // there already.
  std::deque<TcpUser> mUsers;
};

TEST_F(TcpThroughGateway, EchoesOverABadWireAndClosesInOrder) {
  const struct {
    const char* Name;
    unsigned Every;
    Wire::Fate Fate;
  } Cases[] = {
      {"a good wire", 0, Wire::Fate::Pass},
      {"every thirteenth frame lost", 13, Wire::Fate::Drop},
      {"every third frame twice", 3, Wire::Fate::Duplicate},
      {"every fifth frame late", 5, Wire::Fate::HoldBack},
  };
  const Octets Data = Pattern(300'000);
  for (const auto& [Name, Every, Fate] : Cases) {
    // Captured by reference, so when both directions are judged they share one count: with 13,
    // frames 13, 26 and so on meet the fate. Every is tested for zero first, as the remainder by
    // zero is undefined.
    unsigned Count = 0;
    const Wire::Judge Judge = [&](const Frame&) {
      return Every != 0 && ++Count % Every == 0 ? Fate : Wire::Fate::Pass;
    };
    // libslirp resends by the clock of this host, which stands still for the machine, so only our frames are lost.
    mWire->Outbound = Judge;
    mWire->Inbound = Fate == Wire::Fate::Drop ? nullptr : Judge;
    LoopbackPeer Peer;
    Peer.Echo = true;
    TcpUser& User = Open(Peer);
    ASSERT_SUCCESS(User.Connect()) << Name;

    ASSERT_SUCCESS(User.Send(Data)) << Name;
    EFI_STATUS Status;
    const Octets Echoed = User.Receive(Data.size(), Status);
    EXPECT_SUCCESS(Status) << Name;
    // Compared inside EXPECT_TRUE so that a failure prints a length and not 300,000 bytes.
    EXPECT_TRUE(Echoed == Data) << Name << ": " << Echoed.size() << " bytes came back";

    // The close is done once both ends have finished.
    Peer.CloseAtEnd = true;
    EXPECT_SUCCESS(User.Close(false)) << Name;
    EXPECT_TRUE(Peer.SawEnd) << Name;
    // A repeated acknowledgement of the FIN can draw a reset from a peer that has gone.
    EXPECT_TRUE(User.State() == Tcp4StateTimeWait || User.State() == Tcp4StateClosed) << Name;
    // The user stays in mUsers, so its connection is torn down here, before the next case opens
    // another.
    EXPECT_SUCCESS(User.Tcp->Configure(User.Tcp, nullptr));
  }
}

TEST_F(TcpThroughGateway, DataBeforeTheEndComeFirst) {
  LoopbackPeer Peer;
  TcpUser& User = Open(Peer);
  ASSERT_SUCCESS(User.Connect());
  // The peer accepts only when pumped, so it is pumped until it holds the connection. Until then
  // there is no socket to write to or to shut.
  ASSERT_TRUE(RunUntil([&] { return Peer.Pump(), Peer.IsConnected(); }, 10s));
  Peer.Pending = Pattern(5000);
  Peer.Pump();
  Peer.Shut();

  EFI_STATUS Status;
  // Far more is asked for than was sent: the receive has to stop at the FIN, hand over the 5000
  // bytes before it and report the end in Status.
  EXPECT_EQ(User.Receive(100'000, Status), Pattern(5000));
  EXPECT_EQ(Status, EFI_CONNECTION_FIN);
  EXPECT_EQ(User.State(), Tcp4StateCloseWait);
  EXPECT_SUCCESS(User.Close(false));
  // Their FIN came first, so our side goes from CloseWait to Closed without a TimeWait.
  EXPECT_EQ(User.State(), Tcp4StateClosed);
}

TEST_F(TcpThroughGateway, AResetEndsWhatWaits) {
  LoopbackPeer Peer;
  TcpUser& User = Open(Peer);
  ASSERT_SUCCESS(User.Connect());
  ASSERT_TRUE(RunUntil([&] { return Peer.Pump(), Peer.IsConnected(); }, 10s));
  // Replaces the pump that Open set, so that the reset comes while Receive is waiting. The test
  // for a connection lets it happen once, however often the pump runs.
  User.Pump = [&Peer] {
    if (Peer.IsConnected())
      Peer.Reset();
  };
  EFI_STATUS Status;
  EXPECT_TRUE(User.Receive(10, Status).empty());
  EXPECT_EQ(Status, EFI_CONNECTION_RESET);
  EXPECT_EQ(User.State(), Tcp4StateClosed);
  // The reset was reported to the receive that waited. A call made afterwards is simply refused.
  EXPECT_EQ(User.Send({1, 2, 3}), EFI_ACCESS_DENIED);
}

TEST_F(TcpThroughGateway, NobodyListeningRefuses) {
  UINT16 Closed;
  {
    // Lives just long enough to learn a port that was free. Its listener closes at the end of the
    // block, so the later connect finds nobody there.
    const LoopbackPeer Gone;
    Closed = Gone.Port;
  }
  LoopbackPeer Unused;
  TcpUser& User = mUsers.emplace_back(*this, mWire->Handle());
  ASSERT_SUCCESS(User.Configure({.Station = kLeased, .Remote = kGateway, .RemotePort = Closed}));
  EXPECT_EQ(User.Connect(), EFI_CONNECTION_REFUSED);
}

}  // namespace
