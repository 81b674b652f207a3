// CHAP's step machine: AuthMethod, then CHAP_A, then CHAP_N and CHAP_R, and for mutual CHAP our own CHAP_I and
// CHAP_C, whose answer the target must get right.
#include "diskreach/chap/ChapExchange.h"

#include "lib/base/Parse.h"

namespace {

constexpr AsciiView kMd5Algorithm = "5";

// A decimal number of at most Most, with nothing else around it.
Result<UINT32> ParseDecimal(std::optional<AsciiView> Text, UINT32 Most) {
  const Result<UINT64> Value = Text ? TakeNumber(*Text, 10) : Failure(EFI_NOT_FOUND);
  if (!Value || !Text->empty() || *Value > Most)
    return Failure(EFI_PROTOCOL_ERROR);
  return static_cast<UINT32>(*Value);
}

ConstByteSpan BytesOfText(AsciiView Text) { return {reinterpret_cast<const UINT8*>(Text.data()), Text.size()}; }

// Every byte is looked at, so the time taken tells nothing of where the first difference lies.
bool SameDigest(const Md5Digest& First, const Md5Digest& Second) {
  UINT8 Difference = 0;
  for (UINTN Index = 0; Index < First.size(); ++Index)
    Difference |= First[Index] ^ Second[Index];
  return Difference == 0;
}

}  // namespace

ChapExchange::~ChapExchange() {
  WipeBytes(mInChallenge);
  WipeBytes(mResponse);
}

EFI_STATUS ChapExchange::ComposeChapKeys(KeyWriter Append, bool& Transit) {
  Transit = false;
  switch (mStep) {
    case kInitial:
      TRY(Append("InitiatorName", mInitiatorName));
      TRY(Append("SessionType", "Normal"));
      TRY(Append("TargetName", mTargetName));
      if (mCredentials.Type == ChapType::None) {
        Transit = true;  // Straight on to the operational stage.
        return Append("AuthMethod", "None");
      }
      return Append("AuthMethod", "CHAP");
    case kMethodAgreed:
      TRY(Append("CHAP_A", kMd5Algorithm));
      mStep = kAlgorithmSent;
      return EFI_SUCCESS;
    case kAnswered: {
      CHAR8 Text[kChapValueTextSize];
      UINTN Size = sizeof(Text);
      TRY(EncodeHexValue(mResponse, Text, Size));
      TRY(Append("CHAP_N", mCredentials.Name));
      TRY(Append("CHAP_R", Text));
      Transit = true;
      if (mCredentials.Type != ChapType::Mutual)
        return EFI_SUCCESS;
      DrawOwnChallenge();
      CHAR8 Identifier[4];
      TRY(Append("CHAP_I", PlatAsciiFormatToBuffer(Identifier, "%d", mOutChapId)));
      TRY(EncodeHexValue(mOutChallenge, Text, Size));
      TRY(Append("CHAP_C", Text));
      mStep = kChallengeSent;
      return EFI_SUCCESS;
    }
    default: return EFI_PROTOCOL_ERROR;
  }
}

// RFC 7143, CHAP considerations: the challenge that we send is never the one that we answered, or the target could
// hand our own answer back as its proof. Chance, or a target that foresaw our draw, is met by turning one bit.
void ChapExchange::DrawOwnChallenge() {
  FillChapChallenge({&mOutChapId, 1});
  FillChapChallenge(mOutChallenge);
  if (SameBytes(ConstByteSpan(mInChallenge, mInChallengeLength), mOutChallenge))
    mOutChallenge.back() ^= 1;
}

EFI_STATUS ChapExchange::CheckAnswer(KeyReader Take, UINT16& TargetPortalGroupTag) {
  switch (mStep) {
    case kInitial: return CheckMethod(Take, TargetPortalGroupTag);
    case kAlgorithmSent: return AnswerChallenge(Take);
    case kAnswered: return EFI_SUCCESS;
    case kChallengeSent: return CheckTargetAnswer(Take);
    default: return EFI_PROTOCOL_ERROR;
  }
}

// A target that agreed to "None" moves on by the T bit; one that asks for CHAP where none is set up fails.
EFI_STATUS ChapExchange::CheckMethod(KeyReader Take, UINT16& TargetPortalGroupTag) {
  TargetPortalGroupTag = static_cast<UINT16>(TRY(ParseDecimal(Take("TargetPortalGroupTag"), MAX_UINT16)));
  const std::optional<AsciiView> Method = Take("AuthMethod");
  if (!Method || (*Method == "CHAP") != (mCredentials.Type != ChapType::None))
    return EFI_PROTOCOL_ERROR;
  mStep = kMethodAgreed;
  return EFI_SUCCESS;
}

EFI_STATUS ChapExchange::AnswerChallenge(KeyReader Take) {
  if (Take("CHAP_A") != kMd5Algorithm)
    return EFI_PROTOCOL_ERROR;
  const UINT32 Identifier = TRY(ParseDecimal(Take("CHAP_I"), MAX_UINT8));
  const std::optional<AsciiView> Challenge = Take("CHAP_C");
  if (!Challenge)
    return EFI_PROTOCOL_ERROR;
  // One that does not fit is refused rather than cut, for a cut one would be answered wrongly; an empty one would
  // have us hand out a hash of the secret alone.
  const auto Length = DecodeHexValue(*Challenge, mInChallenge);
  if (!Length)
    return EFI_PROTOCOL_ERROR;
  mInChallengeLength = *Length;
  mResponse = TRY(
      ComputeChapDigest(Identifier, BytesOfText(mCredentials.Secret), ConstByteSpan(mInChallenge, mInChallengeLength)));
  mStep = kAnswered;
  return EFI_SUCCESS;
}

// The target must name itself as the reverse name, and answer our challenge with the reverse secret. An answer made
// with our own secret is a reflection (RFC 7143, CHAP considerations), refused even where both secrets are one.
EFI_STATUS ChapExchange::CheckTargetAnswer(KeyReader Take) {
  const std::optional<AsciiView> Name = Take("CHAP_N");
  const std::optional<AsciiView> Answer = Take("CHAP_R");
  if (!Name || !Answer)
    return EFI_PROTOCOL_ERROR;
  // One longer than a digest is refused; a shorter one is simply not the answer.
  Md5Digest Given{};
  const Result<UINTN> Length = DecodeHexValue(*Answer, Given);
  if (!Length)
    return EFI_PROTOCOL_ERROR;
  const Md5Digest Expected = TRY(ComputeChapDigest(mOutChapId, BytesOfText(mCredentials.ReverseSecret), mOutChallenge));
  const Md5Digest Reflected = TRY(ComputeChapDigest(mOutChapId, BytesOfText(mCredentials.Secret), mOutChallenge));
  if (*Length != kMd5DigestSize || *Name != mCredentials.ReverseName || !SameDigest(Given, Expected) ||
      SameDigest(Given, Reflected))
    return EFI_SECURITY_VIOLATION;
  return EFI_SUCCESS;
}
