// The initiator's side of CHAP in a login's security stage (RFC 3720 11.1.4): the keys it sends at each step, and
// how it checks the target's answers, authenticating the target too under mutual CHAP.
#pragma once

#include "diskreach/chap/Chap.h"
#include "lib/base/Format.h"
#include "lib/base/Function.h"

enum class ChapType : UINT8 { None = 0, OneWay = 1, Mutual = 2 };

// What the port's CHAP settings say, read and terminated by their owner.
struct ChapCredentials {
  ChapType Type;
  AsciiView Name;
  AsciiView Secret;
  AsciiView ReverseName;
  AsciiView ReverseSecret;
};

class ChapExchange {
 public:
  // Appends "Key=Value" and its NUL to the request being built.
  using KeyWriter = FunctionRef<EFI_STATUS(AsciiView Key, AsciiView Value)>;
  // Takes the value of a key out of the answer: the first entry of exactly that name, or nothing.
  using KeyReader = FunctionRef<std::optional<AsciiView>(AsciiView Key)>;

  enum Step : UINT8 { kInitial, kMethodAgreed, kAlgorithmSent, kAnswered, kChallengeSent };

  ChapExchange(const ChapCredentials& Credentials, AsciiView InitiatorName, AsciiView TargetName)
      : mCredentials(Credentials), mInitiatorName(InitiatorName), mTargetName(TargetName) {}
  ChapExchange(const ChapExchange&) = delete;
  ChapExchange& operator=(const ChapExchange&) = delete;
  ~ChapExchange();

  // The keys of the current step. Transit tells whether the request is to carry the T bit. A step with nothing to
  // send is EFI_PROTOCOL_ERROR.
  EFI_STATUS ComposeChapKeys(KeyWriter Append, bool& Transit);

  // Checks the answer to the current step (one without the C bit). At the first step it gives the target portal
  // group tag. Missing or wrong keys are EFI_PROTOCOL_ERROR; a target that fails mutual CHAP is
  // EFI_SECURITY_VIOLATION.
  EFI_STATUS CheckAnswer(KeyReader Take, UINT16& TargetPortalGroupTag);

  Step CurrentStep() const { return mStep; }

 private:
  EFI_STATUS CheckMethod(KeyReader Take, UINT16& TargetPortalGroupTag);
  EFI_STATUS AnswerChallenge(KeyReader Take);
  EFI_STATUS CheckTargetAnswer(KeyReader Take);
  void DrawOwnChallenge();

  const ChapCredentials mCredentials;
  const AsciiView mInitiatorName;
  const AsciiView mTargetName;
  Step mStep = kInitial;

  UINT8 mInChallenge[kChapMostChallenge]{};
  UINTN mInChallengeLength = 0;
  Md5Digest mResponse{};
  UINT8 mOutChapId = 0;
  Md5Digest mOutChallenge{};
};
