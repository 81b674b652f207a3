// A Shell on a machine with Netherd on one wire, whose other hosts answer ARP and, as a test decides, echo requests.
#pragma once

#include <regex>

#include "lib/base/Protocol.h"
#include "tests/support/ip4/Ip4Peer.h"
#include "tests/support/shell/CommandTest.h"

struct NetworkCommands : CommandTest {
  // How the host asked answers an echo request, by its sequence number.
  enum class Answer { Yes, No, WrongStamp, FromElsewhere };

  void SetUp() override { PowerUp(); }

  // The gateway of libslirp, 10.0.2.2, takes the place of the test's own hosts where asked for.
  void PowerUp(bool ToGateway = false) {
    mWire = &Attach<Wire>();
    AnswerArp(*mWire);
    mWire->Peer = [this, Arp = mWire->Peer](const Frame& Bytes) {
      Arp(Bytes);
      Echo(Bytes);
    };
    if (ToGateway)
      mWire->ConnectToGateway();
    StartServices();
    StartDriver("Netherd");
    ASSERT_SUCCESS(gBS->ConnectController(Nic(), nullptr, nullptr, TRUE));
  }

  EFI_HANDLE Nic() const { return mWire->Handle(); }
  void SetAddress() { ASSERT_SUCCESS(SetConfigItem(Nic(), Ip4Config2DataTypeManualAddress, {kStation, kStationMask})); }

  // The round trips of one run vary with the machine's timing, so they are checked apart: each is a span of one
  // tick, and the summary's total is the sum of those shown.
  static std::string WithoutTimes(const std::string& Output) {
    static const std::regex kSpan("(\\d+)~(\\d+)ms");
    for (std::sregex_iterator Span(Output.begin(), Output.end(), kSpan), End; Span != End; ++Span)
      EXPECT_EQ(std::stoul((*Span)[2]), std::stoul((*Span)[1]) + 1) << Output;
    return std::regex_replace(std::regex_replace(Output, kSpan, "~ms"), std::regex("time \\d+ms"), "time ms");
  }

  std::function<Answer(UINT16)> Decide = [](UINT16) { return Answer::Yes; };
  UINT32 Answerer = 0;  // The host that answers for a multicast target.
  Wire* mWire = nullptr;

 private:
  void Echo(const Frame& Bytes) {
    if (Bytes.size() < 14 || Bytes[12] != 0x08 || Bytes[13] != 0x00)
      return;
    const TestDatagram Request = TestDatagram::FromFrame(Bytes);
    const Octets& Message = Request.Payload;
    if (Request.Protocol != 1 || Request.Fragment != 0 || Message.size() < 12 || Message[0] != 8)
      return;
    const Answer Given = Decide(Message[6] | Message[7] << 8);
    if (Given == Answer::No)
      return;
    Octets Body(Message.begin() + 8, Message.end());
    if (Given == Answer::WrongStamp)
      ++Body[0];
    const UINT32 Word = Message[4] << 24 | Message[5] << 16 | Message[6] << 8 | Message[7];
    const UINT32 From = Given == Answer::FromElsewhere ? kNeighbour + 5
                        : Answerer != 0                ? Answerer
                                                       : Request.Destination;
    mWire->Inject(TestDatagram{
        .Source = From, .Destination = Request.Source, .Protocol = 1, .Payload = ControlMessage(0, 0, Word, Body)}
                      .ToFrame());
  }
};
