// CHAP's steps in a login's security stage, against a target played by the test.
#include <map>

#include "diskreach/chap/ChapExchange.h"
#include "tests/support/MachineTest.h"

namespace {

using Keys = std::vector<std::pair<std::string, std::string>>;

// The bytes 10 to 1F: sixteen of them, so 32 digits after the 0x. The digest expected in
// OneWayAnswersTheTargetsChallenge was taken over these bytes, so the two change together.
constexpr AsciiView kChallengeText = "0x101112131415161718191A1B1C1D1E1F";

// The fixture holds one exchange and plays the target to it: Compose gathers what the initiator
// sends, and Answer hands over the target's keys. The static helpers do the same for exchanges
// that a test makes itself.
class Exchange : public MachineTest {
 protected:
  explicit Exchange(ChapType Type = ChapType::OneWay)
      : mCredentials{Type, "initiator", "initiatorsecret", "target", "targetsecret1"},
        mChap(mCredentials, "iqn.2026-12.test:initiator", "iqn.2026-12.test:disk") {}

  // The keys of the current step, and whether they carry the T bit.
  Keys Compose(bool& Transit, EFI_STATUS Expected = EFI_SUCCESS) {
    Keys Sent;
    const auto Append = [&](AsciiView Key, AsciiView Value) {
      Sent.emplace_back(Key, Value);
      return EFI_SUCCESS;
    };
    EXPECT_EQ(mChap.ComposeChapKeys(Append, Transit), Expected);
    return Sent;
  }

  EFI_STATUS Answer(const Keys& Given) {
    // Each key asked for is taken out, so one that is given once is found once. Keys that are not
    // asked for stay in Left and go unnoticed.
    std::multimap<std::string, std::string> Left(Given.begin(), Given.end());
    const auto Take = [&](AsciiView Key) -> std::optional<AsciiView> {
      const auto Found = Left.find(std::string(Key));
      if (Found == Left.end())
        return std::nullopt;
      // The exchange gets a view, and the text in Left dies with the erase below. A deque does not
      // move its elements when it grows, so earlier views hold too.
      mTaken.push_back(Found->second);
      Left.erase(Found);
      return AsciiView(mTaken.back());
    };
    return mChap.CheckAnswer(Take, mTag);
  }

  // Up to the answer of the target's challenge.
  void ReachAnswer() {
    // Two rounds, AuthMethod and then CHAP_A, each a Compose followed by its Answer. The next
    // Compose carries the answer to the challenge.
    bool Transit;
    Compose(Transit);
    ASSERT_SUCCESS(Answer({{"TargetPortalGroupTag", "1"}, {"AuthMethod", "CHAP"}}));
    Compose(Transit);
    ASSERT_SUCCESS(Answer({{"CHAP_A", "5"}, {"CHAP_I", "7"}, {"CHAP_C", std::string(kChallengeText)}}));
  }

  // The view points into Sent, which has to outlive it; Value returns a copy instead.
  static std::optional<AsciiView> Find(const Keys& Sent, AsciiView Key) {
    for (const auto& [Name, Text] : Sent)
      if (Name == Key)
        return Text;
    return std::nullopt;
  }
  // The answer to the step that Chap is at.
  static EFI_STATUS Check(ChapExchange& Chap, const Keys& Given) {
    UINT16 Tag;
    return Chap.CheckAnswer([&](AsciiView Key) { return Find(Given, Key); }, Tag);
  }

  // Through the first step, to where CHAP_A is sent.
  static void AgreeOnChap(ChapExchange& Chap) {
    bool Transit;
    const auto Ignore = [](AsciiView, AsciiView) { return EFI_SUCCESS; };
    Chap.ComposeChapKeys(Ignore, Transit);
    EXPECT_SUCCESS(Check(Chap, {{"TargetPortalGroupTag", "1"}, {"AuthMethod", "CHAP"}}));
    // This sends CHAP_A and moves the exchange to kAlgorithmSent, the step at which a challenge is
    // the answer expected.
    Chap.ComposeChapKeys(Ignore, Transit);
  }

  static std::string Value(const Keys& Sent, AsciiView Key) { return std::string(Find(Sent, Key).value_or("(none)")); }

  // Declared before mChap, whose constructor takes it: members are built in the order of
  // declaration.
  ChapCredentials mCredentials;
  ChapExchange mChap;
  UINT16 mTag = 0;
  std::deque<std::string> mTaken;
};

struct WithoutChap : Exchange {
  WithoutChap() : Exchange(ChapType::None) {}
};
struct MutualChap : Exchange {
  MutualChap() : Exchange(ChapType::Mutual) {}

  // Our challenge, as the target reads it, and the answer that the reverse secret gives to it.
  std::pair<std::string, std::string> ReachTargetAnswer() {
    ReachAnswer();
    bool Transit;
    // In mutual CHAP this step also carries our own CHAP_I and CHAP_C, from which the target's
    // answer is worked out.
    const Keys Sent = Compose(Transit);
    EXPECT_TRUE(Transit);
    const UINT32 Identifier = std::stoul(Value(Sent, "CHAP_I"));
    UINT8 Challenge[16];
    EXPECT_EQ(DecodeHexValue(Value(Sent, "CHAP_C"), Challenge), 16);
    // 13 is the length of the secret without its terminating zero, which is no part of the digest.
    const Md5Digest Right =
        *ComputeChapDigest(Identifier, {reinterpret_cast<const UINT8*>("targetsecret1"), 13}, Challenge);
    CHAR8 Text[kChapValueTextSize];
    UINTN Size = sizeof(Text);
    EXPECT_SUCCESS(EncodeHexValue(Right, Text, Size));
    return {Value(Sent, "CHAP_C"), Text};
  }
};

TEST_F(WithoutChap, AsksForNoneAndMovesOnByTheTBit) {
  bool Transit = false;
  EXPECT_EQ(Compose(Transit), (Keys{{"InitiatorName", "iqn.2026-12.test:initiator"},
                                    {"SessionType", "Normal"},
                                    {"TargetName", "iqn.2026-12.test:disk"},
                                    {"AuthMethod", "None"}}));
  EXPECT_TRUE(Transit);
  // Three refusals and then a right answer on one exchange: a refusal leaves it at the same step.
  // 70000 is refused because the tag has to fit in 16 bits, 65535 at most.
  EXPECT_EQ(Answer({{"AuthMethod", "CHAP"}, {"TargetPortalGroupTag", "1"}}), EFI_PROTOCOL_ERROR)
      << "a target that asks for CHAP where none is set up";
  EXPECT_EQ(Answer({{"AuthMethod", "None"}}), EFI_PROTOCOL_ERROR) << "no portal group tag";
  EXPECT_EQ(Answer({{"AuthMethod", "None"}, {"TargetPortalGroupTag", "70000"}}), EFI_PROTOCOL_ERROR);
  ASSERT_SUCCESS(Answer({{"TargetPortalGroupTag", "12"}, {"AuthMethod", "None"}}));
  EXPECT_EQ(mTag, 12);
}

TEST_F(Exchange, OneWayAnswersTheTargetsChallenge) {
  bool Transit = true;
  EXPECT_EQ(Value(Compose(Transit), "AuthMethod"), "CHAP");
  EXPECT_FALSE(Transit);
  ASSERT_SUCCESS(Answer({{"TargetPortalGroupTag", "1"}, {"AuthMethod", "CHAP"}}));
  EXPECT_EQ(Compose(Transit), (Keys{{"CHAP_A", "5"}}));
  EXPECT_EQ(mChap.CurrentStep(), ChapExchange::kAlgorithmSent);
  // Nothing more may be sent before the target has answered. The attempt leaves the exchange
  // usable, as the challenge is taken right after.
  Compose(Transit, EFI_PROTOCOL_ERROR);

  ASSERT_SUCCESS(Answer({{"CHAP_A", "5"}, {"CHAP_I", "7"}, {"CHAP_C", std::string(kChallengeText)}}));
  // MD5 of 07, "initiatorsecret" and the challenge, as Python's hashlib gives it.
  EXPECT_EQ(Compose(Transit), (Keys{{"CHAP_N", "initiator"}, {"CHAP_R", "0x76279532DD80067033180F005C4CA6AE"}}));
  EXPECT_TRUE(Transit);
  // One-way CHAP asks no proof of the target, so an answer without keys ends it well.
  EXPECT_SUCCESS(Answer({}));
}

TEST_F(Exchange, RefusesABadChallenge) {
  // 2050 digits are 1025 bytes, one more than the limit.
  const std::string TooLong = "0x" + std::string(2 * 1025, 'A');
  const struct {
    const char* Case;
    Keys Given;
  } Cases[] = {
      {"another algorithm", {{"CHAP_A", "7"}, {"CHAP_I", "7"}, {"CHAP_C", "0x01"}}},
      {"no identifier", {{"CHAP_A", "5"}, {"CHAP_C", "0x01"}}},
      {"an identifier above a byte", {{"CHAP_A", "5"}, {"CHAP_I", "256"}, {"CHAP_C", "0x01"}}},
      {"no challenge", {{"CHAP_A", "5"}, {"CHAP_I", "7"}}},
      {"a challenge longer than 1024 bytes", {{"CHAP_A", "5"}, {"CHAP_I", "7"}, {"CHAP_C", TooLong}}},
  };
  for (const auto& [Case, Given] : Cases) {
    // Each case has an exchange of its own, so that its refusal cannot come from an earlier case.
    ChapExchange Fresh(mCredentials, "i", "t");
    AgreeOnChap(Fresh);
    EXPECT_EQ(Check(Fresh, Given), EFI_PROTOCOL_ERROR) << Case;
  }
}

TEST_F(Exchange, ASecretOfTenBytesIsRefused) {
  // Changed before Short is made, so that it is built on the short secret. Ten bytes are one too
  // few: eleven pass in ChapTest.
  mCredentials.Secret = "0123456789";
  ChapExchange Short(mCredentials, "i", "t");
  AgreeOnChap(Short);
  EXPECT_EQ(Check(Short, {{"CHAP_A", "5"}, {"CHAP_I", "7"}, {"CHAP_C", "0x01"}}), EFI_PROTOCOL_ERROR);
}

TEST_F(MutualChap, TheTargetMustNameItselfAndKnowTheReverseSecret) {
  const auto [Challenge, Right] = ReachTargetAnswer();
  EXPECT_EQ(Challenge.size(), 34);
  EXPECT_EQ(mChap.CurrentStep(), ChapExchange::kChallengeSent);
  bool Transit;
  Compose(Transit, EFI_PROTOCOL_ERROR);

  std::string Wrong = Right;
  // Digit 2 is the first after the 0x. Swapping it between 0 and 1 gives a well-formed value of
  // the same length that is sure to differ.
  Wrong[2] = Wrong[2] == '0' ? '1' : '0';
  const struct {
    const char* Case;
    Keys Given;
    EFI_STATUS Status;
  } Cases[] = {
      {"no answer", {{"CHAP_N", "target"}}, EFI_PROTOCOL_ERROR},
      {"no name", {{"CHAP_R", Right}}, EFI_PROTOCOL_ERROR},
      {"an answer too long", {{"CHAP_N", "target"}, {"CHAP_R", Right + "00"}}, EFI_PROTOCOL_ERROR},
      {"an answer too short",
       {{"CHAP_N", "target"}, {"CHAP_R", Right.substr(0, Right.size() - 2)}},
       EFI_SECURITY_VIOLATION},
      {"a wrong answer", {{"CHAP_N", "target"}, {"CHAP_R", Wrong}}, EFI_SECURITY_VIOLATION},
      {"another name", {{"CHAP_N", "impostor"}, {"CHAP_R", Right}}, EFI_SECURITY_VIOLATION},
      {"the right answer", {{"CHAP_N", "target"}, {"CHAP_R", Right}}, EFI_SUCCESS},
  };
  // All run on one exchange, so the right answer has to come last. A missing key or 17 bytes is a
  // protocol error, while 15 bytes, a wrong digest or another name is a failed proof, a security
  // violation.
  for (const auto& [Case, Given, Status] : Cases)
    EXPECT_EQ(Answer(Given), Status) << Case;
}

TEST_F(MutualChap, EachLoginHasAChallengeOfItsOwn) {
  const auto ChallengeOf = [](ChapExchange& Chap) {
    AgreeOnChap(Chap);
    EXPECT_SUCCESS(Check(Chap, {{"CHAP_A", "5"}, {"CHAP_I", "7"}, {"CHAP_C", "0x01"}}));
    std::string Challenge;
    bool Transit;
    Chap.ComposeChapKeys(
        [&](AsciiView Key, AsciiView Text) {
          if (Key == "CHAP_C")
            Challenge = Text;
          return EFI_SUCCESS;
        },
        Transit);
    return Challenge;
  };
  // Both have the same credentials and names, so the challenges can differ only by what each
  // exchange draws for itself.
  ChapExchange First(mCredentials, "i", "t"), Second(mCredentials, "i", "t");
  const std::string One = ChallengeOf(First);
  EXPECT_EQ(One.size(), 34);
  EXPECT_NE(ChallengeOf(Second), One);
}

}  // namespace
