// A session of the initiator against a scripted target, driven as the driver and the pass-thru drive it.
#pragma once

#include "diskreach/session/Session.h"
#include "lib/net/Address.h"
#include "tests/diskreach/support/ScriptedTarget.h"
#include "tests/support/MachineTest.h"

inline constexpr UINT32 kInitiator = 0x0A000002;  // 10.0.0.2
inline constexpr UINT32 kTarget = 0x0A000001;     // 10.0.0.1

// The members depend on their order: mGood hooks its callbacks into mTarget, and mSession takes
// its controller handle from mTarget.
class SessionTest : public MachineTest {
 protected:
  explicit SessionTest(GoodTargetSettings Settings = {}) : mTarget(*this), mGood(mTarget, std::move(Settings)) {
    SetSessionDefaults(mSession);
    mSession.Host = {.Image = gImageHandle, .Controller = mTarget.Controller()};
    IscsiPortSettings& Port = mSession.Config.Settings;
    Port.Enabled = TRUE;
    Port.InitiatorAddress = ToIpv4Address(kInitiator);
    Port.SubnetMask = ToIpv4Address(0xFFFFFF00);
    Port.TargetAddress = ToIpv4Address(kTarget);
    Port.TargetPort = kIscsiDefaultTargetPort;
    Copy(Port.TargetName, "iqn.2026-12.test:disk");
    const UINT8 Isid[] = {0x80, 0x12, 0x34, 0x56, 0x78, 0x9A};
    std::ranges::copy(Isid, Port.Isid);
    Copy(mSession.InitiatorName, "iqn.2026-12.test:initiator");
  }
  // The body runs before the members are destroyed, so the teardown can still reach mTarget and
  // the callbacks of mGood.
  ~SessionTest() override { TearDownSession(mSession); }

  template <size_t Size>
  static void Copy(CHAR8 (&Field)[Size], std::string_view Text) {
    // The zero fill wipes an earlier, longer text, and the cut to Size - 1 keeps the last byte as
    // terminator.
    std::ranges::fill(Field, 0);
    std::ranges::copy(Text.substr(0, Size - 1), Field);
  }

  // Sets up both ends: mGood checks the CHAP name and answer against its own Settings, so these
  // literals have to match the ones there.
  void UseChap(ChapType Type) {
    mSession.AuthConfig.CHAPType = static_cast<UINT8>(Type);
    Copy(mSession.AuthConfig.CHAPName, "initiator");
    Copy(mSession.AuthConfig.CHAPSecret, "initiatorsecret");
    Copy(mSession.AuthConfig.ReverseCHAPName, "target");
    Copy(mSession.AuthConfig.ReverseCHAPSecret, "targetsecret1");
    mGood.Settings.Auth = Type;
  }

  // The PDUs that the initiator sent of one opcode.
  std::vector<SentPdu> SentOf(UINT8 Opcode) const {
    std::vector<SentPdu> Found;
    for (const SentPdu& Pdu : mTarget.Sent)
      if (Pdu.Opcode() == Opcode)
        Found.push_back(Pdu);
    return Found;
  }

  // Spoils the Nth PDU of an opcode that the good target sends, counting from 0.
  void SpoilNth(UINT8 Opcode, size_t Nth, std::function<void(Octets&)> Change) {
    // Replaces any earlier Spoil. Seen rises only on a matching opcode, as && stops before it
    // otherwise: with Nth 1 the first match compares 0 and passes untouched, and the second
    // compares 1 and is changed.
    mGood.Spoil = [=, Seen = size_t{0}](Octets& Pdu) mutable {
      if ((Pdu[0] & 0x3F) == Opcode && Seen++ == Nth)
        Change(Pdu);
    };
  }

  ScriptedTarget mTarget;
  GoodTarget mGood;
  IscsiSessionState mSession;
};
