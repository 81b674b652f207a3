// Logging in: the connection, the stages and their keys, CHAP, the negotiated values, redirection, and the bounds
// that keep a bad target from holding the port.
#include "diskreach/session/Exchange.h"
#include "lib/base/Protocol.h"
#include "tests/diskreach/session/SessionTest.h"
#include "tests/support/Hex.h"
#include "uefi/protocol/Rng.h"

namespace {

using Login = SessionTest;

// Follows the plainest login end to end: one request takes the security stage, a second the
// operational one, and the good target's answers fill in the session. The later tests check what
// differs from this exchange, so the exact bytes and key lists are pinned down here.
TEST_F(Login, WithoutChapGoesThroughBothStages) {
  ASSERT_SUCCESS(EstablishSession(mSession));
  EXPECT_EQ(mSession.State, SessionState::LoggedIn);
  // The first request goes out with TSIH 0, so this value can have come only from the target's
  // answers.
  EXPECT_EQ(mSession.Tsih, 0x2A);
  EXPECT_EQ(mSession.TargetPortalGroupTag, 1);
  EXPECT_EQ(mSession.ConnectionCount, 1U);
  EXPECT_NE(FirstConnectionTcpChild(mSession), nullptr);

  // The TCP connection as the initiator asked for it.
  ASSERT_EQ(mTarget.Configurations.size(), 1U);
  const EFI_TCP4_CONFIG_DATA& Config = mTarget.Configurations[0];
  EXPECT_EQ(Config.TypeOfService, 8);
  EXPECT_EQ(Config.TimeToLive, 255);
  EXPECT_FALSE(Config.AccessPoint.UseDefaultAddress);
  EXPECT_TRUE(Config.AccessPoint.ActiveFlag);
  EXPECT_EQ(ToHostOrder(Config.AccessPoint.StationAddress), kInitiator);
  EXPECT_EQ(ToHostOrder(Config.AccessPoint.RemoteAddress), kTarget);
  EXPECT_EQ(Config.AccessPoint.RemotePort, 3260);
  EXPECT_EQ(Config.AccessPoint.StationPort, 0);
  const EFI_TCP4_OPTION& Option = mTarget.Options[0];
  EXPECT_EQ(Option.ReceiveBufferSize, 0x200000U);
  EXPECT_EQ(Option.SendBufferSize, 0x200000U);
  EXPECT_EQ(Option.DataRetries, 6U);
  EXPECT_EQ(Option.KeepAliveProbes, 4U);
  EXPECT_TRUE(Option.EnableWindowScaling);
  EXPECT_FALSE(Option.EnableNagle);
  EXPECT_TRUE(mTarget.Gateways.empty()) << "no route without a gateway";

  const std::vector<SentPdu> Requests = SentOf(Iscsi::kLoginRequest);
  ASSERT_EQ(Requests.size(), 2U);
  const SentPdu& First = Requests[0];
  // The login opcode 0x03 with the immediate bit 0x40.
  EXPECT_EQ(First.Header[0], 0x43);
  // Opcode and flags, the versions, no AHS, 109 bytes of keys, the ISID, TSIH 0, task tag 1, CID 1, CmdSN 1,
  // ExpStatSN 0, and the reserved bytes as zeros.
  EXPECT_EQ(First.Header, FromHex("4381 0000 00 00006D 80123456789A 0000 00000001 0001 0000 00000001 00000000"
                                  "00000000 00000000 00000000 00000000"));
  // The flag byte holds T in bit 7, C in bit 6, the current stage in bits 3-2 and the next stage
  // in bits 1-0. 0x81 is therefore T with stages 0 and 1, and 0x87 below is T with stages 1 and 3.
  EXPECT_EQ(First.Flags(), 0x81) << "T, from the security stage to the operational one";
  EXPECT_EQ(Octets(First.Header.begin() + 8, First.Header.begin() + 14), FromHex("801234 56789A"));
  // The CID fills the upper half of the word at offset 20; the lower half is reserved.
  EXPECT_EQ(First.Word(20) >> 16, 1U) << "CID";
  EXPECT_EQ(First.Word(24), 1U) << "CmdSN";
  // On the wire each pair is key, equals sign, value and a closing NUL: 41 + 19 + 33 + 16 bytes
  // make the 109 (0x6D) announced in the header. A change to a name or a key here changes that
  // length too.
  EXPECT_EQ(First.Keys(), (KeyList{{"InitiatorName", "iqn.2026-12.test:initiator"},
                                   {"SessionType", "Normal"},
                                   {"TargetName", "iqn.2026-12.test:disk"},
                                   {"AuthMethod", "None"}}));
  const SentPdu& Second = Requests[1];
  EXPECT_EQ(Second.Flags(), 0x87) << "T, from the operational stage to the full feature phase";
  // The target's first StatSN is 0x1000, and the initiator acknowledges it by expecting the one
  // after it.
  EXPECT_EQ(Second.Word(28), 0x1001U) << "ExpStatSN follows the first answer";
  // These are the initiator's own offers. The negotiation table further down measures the target's
  // answers against them, for instance 262144 for MaxBurstLength and 20 for DefaultTime2Retain.
  EXPECT_EQ(Second.Keys(), (KeyList{{"HeaderDigest", "None"},
                                    {"DataDigest", "None"},
                                    {"ErrorRecoveryLevel", "0"},
                                    {"InitialR2T", "No"},
                                    {"ImmediateData", "Yes"},
                                    {"MaxRecvDataSegmentLength", "65536"},
                                    {"MaxBurstLength", "262144"},
                                    {"FirstBurstLength", "65536"},
                                    {"MaxConnections", "1"},
                                    {"DataPDUInOrder", "Yes"},
                                    {"DataSequenceInOrder", "Yes"},
                                    {"DefaultTime2Wait", "2"},
                                    {"DefaultTime2Retain", "20"},
                                    {"MaxOutstandingR2T", "1"}}));
  for (const SentPdu& Request : Requests)
    EXPECT_EQ(Request.Data.size() % 4 == 0 || Request.DataSegmentLength() == Request.Data.size(), true);

  // Teardown aborts the TCP connection and gives back its child handle, and it leaves the session
  // Failed. That state is what makes the second call below do nothing, which the table tests count
  // on when they tear down before each row.
  TearDownSession(mSession);
  EXPECT_EQ(mSession.State, SessionState::Failed);
  EXPECT_EQ(mSession.ConnectionCount, 0U);
  EXPECT_EQ(mTarget.Aborts, 1U);
  EXPECT_EQ(mTarget.Children(), 0U);
  TearDownSession(mSession);  // Nothing more happens to a failed session.
  EXPECT_EQ(mTarget.Aborts, 1U);
}

TEST_F(Login, RoutesThroughAGateway) {
  // 10.0.0.254. The test above shows the other side: with no gateway set, no route is added.
  mSession.Config.Settings.Gateway = ToIpv4Address(0x0A0000FE);
  ASSERT_SUCCESS(EstablishSession(mSession));
  ASSERT_EQ(mTarget.Gateways.size(), 1U);
  EXPECT_EQ(ToHostOrder(mTarget.Gateways[0]), 0x0A0000FEU);
}

TEST_F(Login, TiesThePassThruChildToTheConnection) {
  static constexpr EFI_GUID kMarker = "0E5A1F6C-3B2D-4C8E-9F70-112233445566"_guid;
  static constexpr UINT8 Interface = 0;
  // The marker protocol carries no function. Installing it is just a way to get a real handle that
  // can stand as the pass-thru child.
  mSession.Host.PassThruChild = Install(kMarker, &Interface);
  ASSERT_SUCCESS(EstablishSession(mSession));
  const auto Openers = OpenersOfProtocol(FirstConnectionTcpChild(mSession), EFI_TCP4_PROTOCOL::Guid);
  ASSERT_SUCCESS(Openers);
  // A protocol can have several openers at once, so an entry counts only if both the handle and
  // the by-child attribute match. Exactly one is expected: a second would mean that the tie was
  // made twice.
  const auto ByChild = std::ranges::count_if(*Openers, [&](const EFI_OPEN_PROTOCOL_INFORMATION_ENTRY& Entry) {
    return Entry.ControllerHandle == mSession.Host.PassThruChild &&
           Entry.Attributes == EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER;
  });
  EXPECT_EQ(ByChild, 1);
  // The session goes first because its connection is tied to this handle; the handle goes once its
  // last protocol is uninstalled. Uninstalling needs the same interface pointer that was
  // installed, hence the static object.
  TearDownSession(mSession);
  gBS->UninstallProtocolInterface(mSession.Host.PassThruChild, &kMarker, const_cast<UINT8*>(&Interface));
}

TEST_F(Login, AgainAfterTeardownWithTheDefaultsRestored) {
  ASSERT_SUCCESS(EstablishSession(mSession));
  TearDownSession(mSession);
  // Teardown leaves the negotiated values and counters of the old session in place as far as the
  // next login is concerned; the defaults have to be set again before the session is used for
  // another one.
  SetSessionDefaults(mSession);
  mGood.Settings.FirstStatSN = 77;  // A new session's numbers have nothing to do with the old one's.
  ASSERT_SUCCESS(EstablishSession(mSession));
  const std::vector<SentPdu> Requests = SentOf(Iscsi::kLoginRequest);
  // Two requests for each login, so index 2 is the first request of the second session.
  ASSERT_EQ(Requests.size(), 4U);
  EXPECT_EQ(Requests[2].Word(20) >> 16, 1U) << "the CID starts again at 1";
  // The target goes on counting connections across sessions, while the CID belongs to one session
  // and starts over.
  EXPECT_EQ(Requests[2].Connection, 2U);
  EXPECT_EQ(mSession.State, SessionState::LoggedIn);
}

TEST_F(Login, OneWayChap) {
  UseChap(ChapType::OneWay);
  ASSERT_SUCCESS(EstablishSession(mSession)) << mGood.LoginFailure;
  const std::vector<SentPdu> Requests = SentOf(Iscsi::kLoginRequest);
  // CHAP adds two rounds to the plain login: the offer of the method, the choice of algorithm, the
  // name with the answer to the challenge, and then the operational stage.
  ASSERT_EQ(Requests.size(), 4U);
  EXPECT_EQ(Requests[0].Key("AuthMethod"), "CHAP");
  EXPECT_EQ(Requests[0].Flags(), 0x01) << "no T before CHAP is done";
  EXPECT_EQ(Requests[1].Keys(), (KeyList{{"CHAP_A", "5"}}));
  EXPECT_EQ(Requests[2].Key("CHAP_N"), "initiator");
  // Key gives "(none)" for a key that was not sent. In one-way CHAP the initiator must not
  // challenge the target.
  EXPECT_EQ(Requests[2].Key("CHAP_C"), "(none)");
  // T is set together with the CHAP answer, since nothing is left for the initiator to do in the
  // security stage.
  EXPECT_EQ(Requests[2].Flags(), 0x81);
}

// Tells two kinds of failure apart. If the target turns our answer down, the login ends as a
// protocol error; if the target cannot prove who it is, the initiator itself ends it as a security
// violation.
TEST_F(Login, ChapFailures) {
  const struct {
    const char* Case;
    ChapType Type;
    // What the target holds. The initiator's side comes from UseChap, and the "mutual" row shows
    // the values that agree with it.
    std::string TargetSecret, ReverseName, ReverseSecret;
    EFI_STATUS Expected;
  } Cases[] = {
      {"mutual", ChapType::Mutual, "initiatorsecret", "target", "targetsecret1", EFI_SUCCESS},
      {"our secret wrong", ChapType::OneWay, "anothersecret", "target", "targetsecret1", EFI_PROTOCOL_ERROR},
      {"the target's answer wrong", ChapType::Mutual, "initiatorsecret", "target", "wrongsecret1",
       EFI_SECURITY_VIOLATION},
      {"the target's name wrong", ChapType::Mutual, "initiatorsecret", "impostor", "targetsecret1",
       EFI_SECURITY_VIOLATION},
  };
  for (const auto& Case : Cases) {
    SetSessionDefaults(mSession);
    mSession.State = SessionState::Free;
    UseChap(Case.Type);
    // Written after UseChap, so that the row's values are the ones in force when the login starts.
    mGood.Settings.ChapSecret = Case.TargetSecret;
    mGood.Settings.ReverseName = Case.ReverseName;
    mGood.Settings.ReverseSecret = Case.ReverseSecret;
    EXPECT_EQ(EstablishSession(mSession), Case.Expected) << Case.Case;
    // Compares two truths, so it also catches a session that counts as logged in after an error
    // was returned.
    EXPECT_EQ(mSession.State == SessionState::LoggedIn, Case.Expected == EFI_SUCCESS) << Case.Case;
    TearDownSession(mSession);
    EXPECT_EQ(mTarget.Children(), 0U) << Case.Case;
  }
}

TEST_F(Login, RefusesAChallengeTooLongToHold) {
  UseChap(ChapType::OneWay);
  mGood.Challenge = Octets(1025, 0x11);
  EXPECT_EQ(EstablishSession(mSession), EFI_PROTOCOL_ERROR);
  // The offer and the choice of algorithm have gone out. A third request would have carried the
  // answer to the challenge.
  EXPECT_EQ(SentOf(Iscsi::kLoginRequest).size(), 2U) << "no answer to it is sent";
  // The same session logs in again with no reset in between, so a refused challenge must leave
  // nothing behind that stops the next attempt.
  mGood.Challenge = Octets(1024, 0x11);
  EXPECT_SUCCESS(EstablishSession(mSession)) << "the longest that iSCSI allows";
}

TEST_F(Login, RefusesAHostileChapTarget) {
  // Changes the value of a key wherever the target sends it.
  const auto Rewrite = [](std::string Key, std::function<std::string(const std::string&)> Change) {
    // Captures by copy, because the function is kept in the table and called long after Rewrite
    // has returned and its parameters are gone.
    return [=](KeyList& Keys) {
      for (auto& [Name, Value] : Keys)
        if (Name == Key)
          Value = Change(Value);
    };
  };
  // Becomes replaces the value whatever it was; Followed keeps what the target computed and adds
  // to it, so that the text before the tail is still right.
  const auto Becomes = [](std::string Text) { return [=](const std::string&) { return Text; }; };
  const auto Followed = [](std::string Tail) { return [=](const std::string& Value) { return Value + Tail; }; };
  // The request counts follow from where the spoilt key arrives. The challenge comes in the answer
  // to request 2, so refusing it leaves 2 sent; the target's CHAP_R comes in the answer to request
  // 3, so refusing that leaves 3.
  const struct {
    const char* Case;
    ChapType Type;
    std::function<void(KeyList&)> Spoil;
    EFI_STATUS Expected;
    size_t Requests;  // Sent before the login ends: no answer goes to a challenge that is refused.
    std::string ReverseSecret = "targetsecret1";
  } Cases[] = {
      {"an empty challenge", ChapType::OneWay, Rewrite("CHAP_C", Becomes("0x")), EFI_PROTOCOL_ERROR, 2},
      {"a challenge with text after it", ChapType::OneWay, Rewrite("CHAP_C", Followed(";x")), EFI_PROTOCOL_ERROR, 2},
      {"a challenge with a blank after it", ChapType::OneWay, Rewrite("CHAP_C", Followed(" ")), EFI_PROTOCOL_ERROR, 2},
      // The 16 bytes of 0x5A in base64.
      {"a challenge in base64", ChapType::OneWay, Rewrite("CHAP_C", Becomes("0bWlpaWlpaWlpaWlpaWlpaWg==")),
       EFI_PROTOCOL_ERROR, 2},
      {"an answer with text after it", ChapType::Mutual, Rewrite("CHAP_R", Followed(" x")), EFI_PROTOCOL_ERROR, 3},
      {"an empty answer", ChapType::Mutual, Rewrite("CHAP_R", Becomes("0x")), EFI_PROTOCOL_ERROR, 3},
      // Where one secret serves both ways, the right answer is also the one that we would give ourselves.
      {"our own answer", ChapType::Mutual, [](KeyList&) {}, EFI_SECURITY_VIOLATION, 3, "initiatorsecret"},
  };
  for (const auto& Case : Cases) {
    TearDownSession(mSession);
    SetSessionDefaults(mSession);
    mSession.State = SessionState::Free;
    UseChap(Case.Type);
    // Both sides get the same reverse secret, so the target's answer would be right if it were not
    // spoilt. In the last row nothing is spoilt, and the shared secret alone must cause the
    // refusal.
    Copy(mSession.AuthConfig.ReverseCHAPSecret, Case.ReverseSecret);
    mGood.Settings.ReverseSecret = Case.ReverseSecret;
    mGood.SpoilKeys = Case.Spoil;
    // The target's record of requests grows over all rows, so each row counts just what it added.
    const size_t Before = SentOf(Iscsi::kLoginRequest).size();
    EXPECT_EQ(EstablishSession(mSession), Case.Expected) << Case.Case;
    EXPECT_EQ(SentOf(Iscsi::kLoginRequest).size() - Before, Case.Requests) << Case.Case;
    EXPECT_NE(mSession.State, SessionState::LoggedIn) << Case.Case;
    EXPECT_EQ(mTarget.Children(), 0U) << Case.Case;
  }
}

TEST_F(Login, MutualChapSendsAFreshChallenge) {
  UseChap(ChapType::Mutual);
  ASSERT_SUCCESS(EstablishSession(mSession));
  // Index 2 is the third request, the one that carries the initiator's name and answer and, in
  // mutual CHAP, its own challenge.
  const SentPdu Answer = SentOf(Iscsi::kLoginRequest)[2];
  // "0x" and 32 hex digits, which is a challenge of 16 bytes.
  EXPECT_EQ(Answer.Key("CHAP_C").size(), 34U);
  EXPECT_NE(Answer.Key("CHAP_I"), "(none)");
}

TEST_F(Login, MutualChapNeverSendsTheTargetsChallengeBack) {
  // A random number source that gives the bytes of the target's challenge, as a target that foresaw our draw would
  // have it; the target refuses its own challenge, as RFC 7143 has a responder do.
  static constexpr UINT8 kForeseen = 0x5A;
  // Static, because the protocol database holds a pointer to it while it is installed. The lambda
  // captures nothing, as it must to become a plain function pointer; kForeseen can be used in it
  // because it is a constant.
  static EFI_RNG_PROTOCOL Foreseen{.GetRNG = [](EFI_RNG_PROTOCOL*, const EFI_RNG_ALGORITHM*, UINTN Size, UINT8* Bytes) {
    std::fill_n(Bytes, Size, kForeseen);
    return EFI_SUCCESS;
  }};
  // The machine's own interface is kept, since both the swap and the swap back need the old
  // pointer as well as the new one.
  EFI_RNG_PROTOCOL* const Machine = Find<EFI_RNG_PROTOCOL>();
  const EFI_HANDLE Handle = LocateHandles(EFI_RNG_PROTOCOL::Guid).value()[0];
  ASSERT_SUCCESS(gBS->ReinstallProtocolInterface(Handle, &EFI_RNG_PROTOCOL::Guid, Machine, &Foreseen));
  UseChap(ChapType::Mutual);
  mGood.Challenge = Octets(16, kForeseen);
  // EXPECT rather than ASSERT, so that a failed login does not leave the test before the machine's
  // random number source is put back.
  EXPECT_SUCCESS(EstablishSession(mSession)) << mGood.LoginFailure;
  const std::string Sent = SentOf(Iscsi::kLoginRequest)[2].Key("CHAP_C");
  EXPECT_EQ(Sent.size(), 34U);
  // The source gives the same 16 bytes on each call, so drawing again could not by itself produce
  // a different challenge. The login must still end with one that differs, and must not loop for
  // ever over the draw.
  EXPECT_NE(Sent, "0x5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A");
  EXPECT_SUCCESS(gBS->ReinstallProtocolInterface(Handle, &EFI_RNG_PROTOCOL::Guid, &Foreseen, Machine));
}

TEST_F(Login, RefusesAMethodThatWasNotAgreed) {
  // With CHAP set up the target must not settle for none, and without it must not ask for CHAP.
  for (const ChapType Ours : {ChapType::OneWay, ChapType::None}) {
    SetSessionDefaults(mSession);
    UseChap(Ours);
    // The target's own script stays without CHAP in both rounds. The disagreement comes solely
    // from the answer rebuilt below.
    mGood.Settings.Auth = ChapType::None;
    const char* const Theirs = Ours == ChapType::None ? "CHAP" : "None";
    SpoilNth(Iscsi::kLoginResponse, 0, [&](Octets& Pdu) {
      // Bytes 8 to 47 are carried over, so the ISID, the task tag, the sequence numbers and the
      // status stay valid. What changes is T, which is cleared, and the keys; otherwise the login
      // could be refused for some unrelated reason.
      Pdu = PduBuilder(Iscsi::kLoginResponse, Pdu[1] & ~Iscsi::kTransit)
                .Bytes(8, Octets(Pdu.begin() + 8, Pdu.begin() + 24))
                .Bytes(24, Octets(Pdu.begin() + 24, Pdu.begin() + 48))
                .Keys({{"TargetPortalGroupTag", "1"}, {"AuthMethod", Theirs}})
                .Make();
    });
    EXPECT_EQ(EstablishSession(mSession), EFI_PROTOCOL_ERROR) << Theirs;
  }
}

struct Negotiation : SessionTest {
  // Answers the operational stage with the good target's keys, changed as given.
  EFI_STATUS LogInAnswering(const KeyList& Changes) {
    // Starts from new settings on each call, so that the changes of one row do not reach the next.
    GoodTargetSettings Fresh;
    for (const auto& [Key, Value] : Changes) {
      // A key that the good target already answers has its value replaced, and any other is added
      // at the end. An empty value stands for a key that is left out of the answer.
      const auto Found = std::ranges::find(Fresh.Operational, Key, &std::pair<std::string, std::string>::first);
      if (Found != Fresh.Operational.end())
        Found->second = Value;
      else
        Fresh.Operational.emplace_back(Key, Value);
    }
    mGood.Settings.Operational = Fresh.Operational;
    TearDownSession(mSession);
    SetSessionDefaults(mSession);
    mSession.State = SessionState::Free;
    return EstablishSession(mSession);
  }
};

TEST_F(Negotiation, AdoptsOrRefusesTheAnswers) {
  // Turns a pointer to a session field into a function that reads it, so that the table can name
  // fields of different types in one column. Flag does the same for BOOLEAN, whose member pointers
  // are of another type.
  const auto Adopted = [](UINT32 IscsiSessionState::* Field) {
    return [Field](const IscsiSessionState& Session) { return UINT64{Session.*Field}; };
  };
  const auto Flag = [](BOOLEAN IscsiSessionState::* Field) {
    return [Field](const IscsiSessionState& Session) { return UINT64{Session.*Field}; };
  };
  // The target's receive limit is kept on the connection, not on the session. This reads the first
  // connection and so needs one to exist.
  const auto TargetLength = [](const IscsiSessionState& Session) {
    return UINT64{Session.Conns.First()->TargetMaxRecvDataSegmentLength};
  };
  // Numbers are combined with our offer. For MaxBurstLength the smaller wins: 1024 stands,
  // 999999999 gives 262144. For DefaultTime2Wait the larger wins, so 1 gives 2 and 5 stays, but 0
  // is taken as 0. MaxRecvDataSegmentLength is the target's own declaration: it must lie from 512
  // to 16777215, and 8192 holds if it is absent. FirstBurstLength may be absent only with
  // InitialR2T=Yes and ImmediateData=No, where no unsolicited data can be sent.
  const struct {
    KeyList Answer;
    EFI_STATUS Status;
    // Left null in rows where the status is all that is checked.
    std::function<UINT64(const IscsiSessionState&)> Value = nullptr;
    UINT64 Expected = 0;
  } Cases[] = {
      {{}, EFI_SUCCESS, TargetLength, 8192},
      {{{"MaxRecvDataSegmentLength", ""}}, EFI_SUCCESS, TargetLength, 8192},
      {{{"MaxRecvDataSegmentLength", "512"}}, EFI_SUCCESS, TargetLength, 512},
      {{{"MaxRecvDataSegmentLength", "511"}}, EFI_PROTOCOL_ERROR},
      {{{"MaxRecvDataSegmentLength", "0"}}, EFI_PROTOCOL_ERROR},
      {{{"MaxRecvDataSegmentLength", "16777216"}}, EFI_PROTOCOL_ERROR},
      {{{"ImmediateData", "Yes"}}, EFI_SUCCESS, Flag(&IscsiSessionState::ImmediateData), TRUE},
      {{{"ImmediateData", "No"}}, EFI_SUCCESS, Flag(&IscsiSessionState::ImmediateData), FALSE},
      {{{"ImmediateData", ""}}, EFI_PROTOCOL_ERROR},
      {{{"InitialR2T", "Yes"}}, EFI_SUCCESS, Flag(&IscsiSessionState::InitialR2T), TRUE},
      {{{"InitialR2T", ""}}, EFI_PROTOCOL_ERROR},
      {{{"HeaderDigest", "CRC32"}}, EFI_PROTOCOL_ERROR},
      {{{"DataDigest", "CRC32"}}, EFI_PROTOCOL_ERROR},
      {{{"ErrorRecoveryLevel", "3"}}, EFI_PROTOCOL_ERROR},
      {{{"MaxBurstLength", "1024"}}, EFI_SUCCESS, Adopted(&IscsiSessionState::MaxBurstLength), 1024},
      {{{"MaxBurstLength", "999999999"}}, EFI_SUCCESS, Adopted(&IscsiSessionState::MaxBurstLength), 262144},
      {{{"MaxBurstLength", "many"}}, EFI_PROTOCOL_ERROR},
      {{{"MaxBurstLength", ""}}, EFI_PROTOCOL_ERROR},
      {{{"FirstBurstLength", "4096"}}, EFI_SUCCESS, Adopted(&IscsiSessionState::FirstBurstLength), 4096},
      {{{"FirstBurstLength", ""}}, EFI_PROTOCOL_ERROR},
      {{{"InitialR2T", "Yes"}, {"ImmediateData", "No"}, {"FirstBurstLength", ""}},
       EFI_SUCCESS,
       Adopted(&IscsiSessionState::FirstBurstLength),
       65536},
      {{{"MaxConnections", "0"}}, EFI_PROTOCOL_ERROR},
      {{{"MaxConnections", "65536"}}, EFI_PROTOCOL_ERROR},
      {{{"DefaultTime2Wait", "0"}}, EFI_SUCCESS, Adopted(&IscsiSessionState::DefaultTime2Wait), 0},
      {{{"DefaultTime2Wait", "5"}}, EFI_SUCCESS, Adopted(&IscsiSessionState::DefaultTime2Wait), 5},
      {{{"DefaultTime2Wait", "1"}}, EFI_SUCCESS, Adopted(&IscsiSessionState::DefaultTime2Wait), 2},
      {{{"DefaultTime2Wait", "3601"}}, EFI_PROTOCOL_ERROR},
      {{{"DefaultTime2Retain", "0"}}, EFI_SUCCESS, Adopted(&IscsiSessionState::DefaultTime2Retain), 0},
      {{{"DefaultTime2Retain", "10"}}, EFI_SUCCESS, Adopted(&IscsiSessionState::DefaultTime2Retain), 10},
      {{{"DefaultTime2Retain", "30"}}, EFI_SUCCESS, Adopted(&IscsiSessionState::DefaultTime2Retain), 20},
      {{{"MaxOutstandingR2T", "0"}}, EFI_PROTOCOL_ERROR},
      {{{"TargetAlias", "disk"}, {"TargetPortalGroupTag", "1"}}, EFI_SUCCESS},
      {{{"X-com.example.Feature", "Yes"}}, EFI_PROTOCOL_ERROR},
  };
  for (const auto& Case : Cases) {
    std::string Name;
    for (const auto& [Key, Value] : Case.Answer)
      Name += Key + "=" + (Value.empty() ? "(absent)" : Value) + " ";
    EXPECT_EQ(LogInAnswering(Case.Answer), Case.Status) << Name;
    // A refused login has no connection left, and TargetLength would follow a null pointer; hence
    // the status and the connection are checked before a value is read.
    if (Case.Value && Case.Status == EFI_SUCCESS && mSession.Conns.First())
      EXPECT_EQ(Case.Value(mSession), Case.Expected) << Name;
  }
}

struct Redirection : SessionTest {
  // The first login is sent elsewhere with these TargetAddress values.
  void RedirectWith(const KeyList& Keys) {
    // The keys are copied into the function, which runs during a later login. Index 0 is the first
    // login response after this call, and the change is made once, so a login that follows a
    // redirection is answered normally.
    SpoilNth(Iscsi::kLoginResponse, 0, [=](Octets& Pdu) {
      Pdu = PduBuilder(Iscsi::kLoginResponse)
                .Bytes(8, Octets(Pdu.begin() + 8, Pdu.begin() + 24))
                .Bytes(24, Octets(Pdu.begin() + 24, Pdu.begin() + 36))
                .Byte(36, 1)
                .Byte(37, 1)
                .Keys(Keys)
                .Make();
    });
  }
};

// EFI_MEDIA_CHANGED tells the caller that the configuration now names another target address and
// that it should log in again. EFI_NOT_FOUND means that the target redirected without one usable
// address.
TEST_F(Redirection, FollowsTheFirstUsableAddress) {
  const struct {
    KeyList Keys;
    EFI_STATUS Status;
    UINT32 Address = 0;
    UINT16 Port = 0;
  } Cases[] = {
      {{{"TargetAddress", "10.0.1.7"}}, EFI_MEDIA_CHANGED, 0x0A000107, 3260},
      {{{"TargetAddress", "10.0.1.7:3261,2"}}, EFI_MEDIA_CHANGED, 0x0A000107, 3261},
      {{{"TargetAddress", "10.0.1.7,2"}}, EFI_NOT_FOUND},
      {{{"TargetAddress", "10.0.1.7,2"}, {"TargetAddress", "10.0.1.8:3262"}}, EFI_MEDIA_CHANGED, 0x0A000108, 3262},
      {{{"TargetAddress", "disk.example:3260"}}, EFI_NOT_FOUND},
      {{{"TargetAddress", "10.0.1.7:65536"}}, EFI_NOT_FOUND},
      {{{"TargetAddress", "10.0.1.7:0"}}, EFI_NOT_FOUND},  // No connection can be made to it.
      {{{"TargetAddress", "10.0.1.7:"}}, EFI_NOT_FOUND},
      {{{"TargetAddress", "10.0.1"}}, EFI_NOT_FOUND},
      {{{"TargetAddress", "10.0.1.700"}}, EFI_NOT_FOUND},
      {{{"TargetAlias", "elsewhere"}}, EFI_NOT_FOUND},
      {{}, EFI_PROTOCOL_ERROR},  // Class 1 without a data segment.
  };
  for (const auto& Case : Cases) {
    // A followed redirection overwrites the address and port in the configuration, so both are set
    // back before each row.
    mSession.Config.Settings.TargetAddress = ToIpv4Address(kTarget);
    mSession.Config.Settings.TargetPort = 3260;
    RedirectWith(Case.Keys);
    const std::string Name = Case.Keys.empty() ? "no data" : Case.Keys[0].second;
    EXPECT_EQ(EstablishSession(mSession), Case.Status) << Name;
    // The old connection is given up before the caller hears of the new address.
    EXPECT_EQ(mTarget.Children(), 0U) << Name;
    if (Case.Status == EFI_MEDIA_CHANGED) {
      EXPECT_EQ(ToHostOrder(mSession.Config.Settings.TargetAddress), Case.Address) << Name;
      EXPECT_EQ(mSession.Config.Settings.TargetPort, Case.Port) << Name;
    }
  }
}

TEST_F(Redirection, TheNextLoginGoesToTheNewAddress) {
  RedirectWith({{"TargetAddress", "10.0.1.7:3261"}});
  std::vector<std::pair<UINT32, UINT16>> Opened;
  // Good is copied from the old handler before the new one is assigned. Calling mTarget.OnConnect
  // from inside would make the handler call itself without end.
  mTarget.OnConnect = [&, Good = mTarget.OnConnect](const EFI_TCP4_ACCESS_POINT& Point) {
    Opened.emplace_back(ToHostOrder(Point.RemoteAddress), Point.RemotePort);
    return Good(Point);
  };
  ASSERT_EQ(EstablishSession(mSession), EFI_MEDIA_CHANGED);
  ASSERT_SUCCESS(EstablishSession(mSession));
  // The port counts as well as the address: the second connection must go to 3261, not to the port
  // configured at first.
  EXPECT_EQ(Opened, (std::vector<std::pair<UINT32, UINT16>>{{kTarget, 3260}, {0x0A000107, 3261}}));
}

TEST_F(Login, RefusesAResponseThatBreaksTheRules) {
  const auto SetFlags = [](UINT8 Flags) { return [=](Octets& Pdu) { Pdu[1] = Flags; }; };
  // The change is added modulo 2^32, so -1 gives the number before, even across zero.
  const auto AddWord = [](size_t Offset, INT32 Change) {
    return [=](Octets& Pdu) { PutWord(Pdu, Offset, ReadWord(Pdu, Offset) + Change); };
  };
  // Nth picks the answer to spoil. The StatSN rows use the second one, because the first answer
  // sets the number that later ones are measured against. The good first answer has the flags
  // 0x81, so 0x85 alters just its current stage and 0x83 just its next stage. The data segment
  // begins at offset 48, and 12 bytes into it is where the equals sign stands after a 12-letter
  // key such as HeaderDigest.
  const struct {
    const char* Case;
    size_t Nth;
    std::function<void(Octets&)> Change;
    EFI_STATUS Expected;
  } Cases[] = {
      {"another opcode", 0, [](Octets& Pdu) { Pdu[0] = Iscsi::kTextResponse; }, EFI_PROTOCOL_ERROR},
      {"both T and C", 0, SetFlags(0xC1), EFI_PROTOCOL_ERROR},
      {"another current stage", 0, SetFlags(0x85), EFI_PROTOCOL_ERROR},
      {"another next stage", 0, SetFlags(0x83), EFI_PROTOCOL_ERROR},
      {"another ISID", 0, [](Octets& Pdu) { Pdu[13] ^= 1; }, EFI_PROTOCOL_ERROR},
      {"another task tag", 1, AddWord(16, 1), EFI_PROTOCOL_ERROR},
      {"a first ExpCmdSN other than our CmdSN", 0, AddWord(28, 1), EFI_PROTOCOL_ERROR},
      {"a StatSN ahead", 1, AddWord(24, 1), EFI_PROTOCOL_ERROR},
      {"a StatSN behind", 1, AddWord(24, -1), EFI_NOT_READY},
      {"an initiator error", 1, [](Octets& Pdu) { Pdu[36] = 2; }, EFI_PROTOCOL_ERROR},
      {"a key without a value", 1, [](Octets& Pdu) { Pdu[48 + 12] = 0; }, EFI_PROTOCOL_ERROR},
  };
  for (const auto& Case : Cases) {
    TearDownSession(mSession);
    SetSessionDefaults(mSession);
    mSession.State = SessionState::Free;
    SpoilNth(Iscsi::kLoginResponse, Case.Nth, Case.Change);
    const size_t Before = SentOf(Iscsi::kLoginRequest).size();
    EXPECT_EQ(EstablishSession(mSession), Case.Expected) << Case.Case;
    // The answer at index Nth belongs to request Nth + 1, so this count shows that nothing was
    // sent after the bad answer.
    EXPECT_EQ(SentOf(Iscsi::kLoginRequest).size() - Before, Case.Nth + 1) << Case.Case << ": refused at once";
    EXPECT_EQ(mTarget.Children(), 0U) << Case.Case;
  }
}

TEST_F(Login, RefusesATransitThatWasNotAskedFor) {
  // A target that moved on before CHAP was done would never have been asked to prove itself.
  UseChap(ChapType::Mutual);
  // The second answer is given T with stages 0 to 1, although the initiator is still in the middle
  // of CHAP and has not asked to move.
  SpoilNth(Iscsi::kLoginResponse, 1, [](Octets& Pdu) { Pdu[1] = 0x81; });
  EXPECT_EQ(EstablishSession(mSession), EFI_PROTOCOL_ERROR);
}

TEST_F(Login, IsBoundedInTimeRoundsAndText) {
  // A template with C set and the numbers still zero. The script below fills those in for each
  // request, so that the endless repetition is the one thing wrong with it.
  const Octets Partial = PduBuilder(Iscsi::kLoginResponse, Iscsi::kContinue).Keys({{"TargetAlias", "x"}}).Make();
  const struct {
    const char* Case;
    std::function<void(const SentPdu&)> Script;
    EFI_STATUS Expected;
  } Cases[] = {
      {"a target that never answers", [](const SentPdu&) {}, EFI_TIMEOUT},
      {"partial answers without end",
       [&](const SentPdu& Request) {
         Octets Answer = Partial;
         // Echoes the ISID, TSIH and task tag of the request.
         std::copy(Request.Header.begin() + 8, Request.Header.begin() + 20, Answer.begin() + 8);
         // The count of PDUs received goes up by one with each request, which makes it a valid run
         // of StatSN values.
         PutWord(Answer, 24, static_cast<UINT32>(mTarget.Sent.size()));
         PutWord(Answer, 28, 1);
         PutWord(Answer, 32, 1);
         mTarget.Send(Answer);
       },
       EFI_PROTOCOL_ERROR},
      {"an answer longer than anyone may send",
       [&](const SentPdu&) { mTarget.Send(PduBuilder(Iscsi::kLoginResponse).AnnounceLength(0xFFFFFF).Make()); },
       EFI_PROTOCOL_ERROR},
      {"a reset", [&](const SentPdu&) { mTarget.Reset(); }, EFI_CONNECTION_RESET},
      {"a close", [&](const SentPdu&) { mTarget.Finish(); }, EFI_CONNECTION_FIN},
  };
  for (const auto& Case : Cases) {
    mTarget.OnPdu = Case.Script;
    const Duration Start = Now();
    EXPECT_EQ(EstablishSession(mSession), Case.Expected) << Case.Case;
    // One limit covers the whole login, about 30 seconds, with a second to spare for the polling.
    // It must not start again with each answer.
    EXPECT_LE(Now() - Start, 31s) << Case.Case;
    EXPECT_EQ(mTarget.Children(), 0U) << Case.Case;
  }
}

TEST_F(Login, GivesUpOnATargetThatTakesNothingIn) {
  // The connection opens, but the data sent on it is not taken in. The wait for a send to complete
  // must end just as the wait for an answer does, and not before its 30 seconds are up.
  mTarget.Stalled = true;
  const Duration Start = Now();
  EXPECT_EQ(EstablishSession(mSession), EFI_TIMEOUT);
  EXPECT_GE(Now() - Start, 30s);
  EXPECT_LE(Now() - Start, 31s);
  EXPECT_EQ(mTarget.Children(), 0U);
}

TEST_F(Login, DoesNotBelieveATcpDriverThatMiscounts) {
  // One that delivers nothing would be asked again for ever; one that claims more would run past the header.
  const std::function<UINT32(UINT32)> Claims[] = {[](UINT32) { return 0U; },
                                                  [](UINT32 Delivered) { return Delivered + 1; }};
  // Each function maps the number of bytes really delivered to the number that the TCP driver
  // reports.
  for (const auto& Claim : Claims) {
    mTarget.Claim = Claim;
    EXPECT_EQ(EstablishSession(mSession), EFI_DEVICE_ERROR);
    EXPECT_EQ(mTarget.Children(), 0U);
  }
}

TEST_F(Login, TextAcrossPartialAnswersIsBounded) {
  // Each continuation carries 8 KiB; together they pass what a step may hold.
  size_t Round = 0;
  mTarget.OnPdu = [&](const SentPdu& Request) {
    // "TargetAlias=", 8000 letters and a NUL make 8013 bytes. Eight answers come to 64104 bytes
    // and nine to 72117, so the limit below requires the refusal by the time the ninth has
    // arrived.
    Octets Answer =
        PduBuilder(Iscsi::kLoginResponse, Iscsi::kContinue).Keys({{"TargetAlias", std::string(8000, 'a')}}).Make();
    std::copy(Request.Header.begin() + 8, Request.Header.begin() + 20, Answer.begin() + 8);
    // StatSN runs 0, 1, 2 and so on, so the sequence check has no cause to end the login before
    // the bound on the text does.
    PutWord(Answer, 24, static_cast<UINT32>(Round++));
    PutWord(Answer, 28, 1);
    PutWord(Answer, 32, 1);
    mTarget.Send(Answer);
  };
  EXPECT_EQ(EstablishSession(mSession), EFI_PROTOCOL_ERROR);
  EXPECT_LE(Round, 9U);
}

TEST_F(Login, ContinuesAPartialAnswer) {
  // The operational answer comes in two parts; the initiator asks for the rest with an empty request, and moves on
  // once the target does.
  SpoilNth(Iscsi::kLoginResponse, 1, [](Octets& Pdu) {
    // C is set and T is clear, with the stages 1 and 3 as in the request. The header from byte 8
    // on is kept, so the numbers still fit.
    Pdu = PduBuilder(Iscsi::kLoginResponse, Iscsi::kContinue | 0x07)
              .Bytes(8, Octets(Pdu.begin() + 8, Pdu.begin() + 48))
              .Keys({{"TargetAlias", "disk"}})
              .Make();
  });
  ASSERT_SUCCESS(EstablishSession(mSession));
  const std::vector<SentPdu> Requests = SentOf(Iscsi::kLoginRequest);
  // Two as usual, then the empty request for the rest, then one more that asks for the transit
  // again with T set.
  ASSERT_EQ(Requests.size(), 4U);
  EXPECT_TRUE(Requests[2].Data.empty());
  EXPECT_EQ(Requests[2].Flags(), 0x07);
  EXPECT_EQ(Requests[3].Flags(), 0x87);
}

TEST_F(Login, WaitsForTheConnectionAndTheLink) {
  mTarget.OnConnect = [](const EFI_TCP4_ACCESS_POINT&) { return ScriptedTarget::kHang; };
  const Duration Start = Now();
  EXPECT_EQ(EstablishSession(mSession), EFI_TIMEOUT);
  // Opening the connection has its own limit of about 16 seconds, shorter than the 30 for a login
  // on an open connection.
  EXPECT_GE(Now() - Start, 16s);
  EXPECT_LE(Now() - Start, 17s);
  EXPECT_EQ(mTarget.Children(), 0U);

  mTarget.OnConnect = [](const EFI_TCP4_ACCESS_POINT&) { return EFI_CONNECTION_REFUSED; };
  EXPECT_EQ(EstablishSession(mSession), EFI_CONNECTION_REFUSED);

  // As the network stack leaves it: started and initialised.
  EFI_SIMPLE_NETWORK_PROTOCOL* const Snp = &mTarget.Adapter();
  // The network interface must be started before it can be initialised.
  ASSERT_SUCCESS(Snp->Start(Snp));
  ASSERT_SUCCESS(Snp->Initialize(Snp, 0, 0));
  mTarget.Adapter().SetMedia(false);
  EXPECT_EQ(EstablishSession(mSession), EFI_NO_MEDIA);
  // The two configurations are those of the hanging and the refused attempt above.
  EXPECT_EQ(mTarget.Configurations.size(), 2U) << "no connection is tried without a link";
}

// Sequence numbers are compared modulo 2^32: a number is ahead of another if it is reached by
// counting up less than half the range. After 0xFFFFFFFF comes 0, which is therefore ahead of it
// and not far behind.
TEST(SerialNumbers, FollowRfc1982) {
  const struct {
    UINT32 Expected, Received;
    EFI_STATUS Status;
  } Statuses[] = {
      {5, 5, EFI_SUCCESS},
      {5, 6, EFI_PROTOCOL_ERROR},
      {5, 4, EFI_NOT_READY},
      {0xFFFFFFFF, 0xFFFFFFFF, EFI_SUCCESS},
      {0xFFFFFFFF, 0, EFI_PROTOCOL_ERROR},
      {0, 0xFFFFFFFF, EFI_NOT_READY},
  };
  for (const auto& Case : Statuses) {
    // A copy, because VerifyStatusSequence moves the expected number on by itself when the
    // received one matches.
    UINT32 Expected = Case.Expected;
    EXPECT_EQ(VerifyStatusSequence(Expected, Case.Received), Case.Status) << Case.Expected << " " << Case.Received;
    // A match advances it by one, wrapping from 0xFFFFFFFF to 0; a mismatch must leave it as it
    // was, or the next good answer would be refused.
    EXPECT_EQ(Expected, Case.Status == EFI_SUCCESS ? Case.Expected + 1 : Case.Expected);
  }

  // A pair whose MaxCmdSN lies below ExpCmdSN - 1 is ignored as a whole: for 8 and 10 the lowest
  // allowed is 9. Otherwise each number is taken only if it is ahead of the one held, so an old
  // answer cannot shrink the window.
  const struct {
    UINT32 MaxCmdSN, ExpCmdSN;
    UINT32 NewMax, NewExp;
  } Windows[] = {
      {20, 11, 20, 11},         // Both ahead: taken.
      {8, 10, 10, 10},          // MaxCmdSN = ExpCmdSN - 2: ignored whole.
      {9, 10, 10, 10},          // An empty window: ExpCmdSN - 1 is allowed; neither is ahead.
      {9, 9, 10, 10},           // Behind: kept.
      {3, 0xFFFFFFF0, 10, 10},  // MaxCmdSN before ExpCmdSN - 1, across the wrap: ignored.
  };
  for (const auto& Case : Windows) {
    // A new session for each row, with both numbers at 10, so that no row builds on the one
    // before.
    IscsiSessionState Session;
    Session.MaxCmdSN = 10;
    Session.ExpCmdSN = 10;
    AdvanceCommandWindow(Session, Case.MaxCmdSN, Case.ExpCmdSN);
    EXPECT_EQ(Session.MaxCmdSN, Case.NewMax) << Case.MaxCmdSN << " " << Case.ExpCmdSN;
    EXPECT_EQ(Session.ExpCmdSN, Case.NewExp) << Case.MaxCmdSN << " " << Case.ExpCmdSN;
  }
}

}  // namespace
