// Every walk goes through the pre-boot part first and carries on in the boot-services part.
#include "tuneboard/Enumeration.h"

#include "lib/base/Text.h"
#include "tuneboard/Token.h"

namespace {

bool IsPlainOrZero(UINTN TokenNumber) {
  return TokenNumber == PCD_INVALID_TOKEN_NUMBER ||
         (TokenNumber <= mPcdDatabase.TotalTokenCount() && Token(TokenNumber).IsPlain());
}

EFI_STATUS StepPlainToken(UINTN& TokenNumber) {
  if (!IsPlainOrZero(TokenNumber))
    return EFI_NOT_FOUND;
  for (const DatabasePart* Part : mPcdDatabase.Parts()) {
    if (const UINTN Next = std::max(TokenNumber + 1, Part->FirstNumber()); Next < Part->PlainEndNumber()) {
      TokenNumber = Next;
      return EFI_SUCCESS;
    }
  }
  TokenNumber = PCD_INVALID_TOKEN_NUMBER;
  return EFI_NOT_FOUND;
}

// Passing a part's last token sets the number back to 0, which in the next part asks for the first.
EFI_STATUS StepExToken(const EFI_GUID& Space, UINTN& TokenNumber) {
  for (const DatabasePart* Part : mPcdDatabase.Parts()) {
    for (const ExTokenEntry& Entry : Part->ExTokens()) {
      if (Part->Guid(Entry.GuidIndex) != Space)
        continue;
      if (TokenNumber == PCD_INVALID_TOKEN_NUMBER) {
        TokenNumber = Entry.ExTokenNumber;
        return EFI_SUCCESS;
      }
      if (TokenNumber == Entry.ExTokenNumber)
        TokenNumber = PCD_INVALID_TOKEN_NUMBER;
    }
  }
  return EFI_NOT_FOUND;
}

EFI_PCD_TYPE ClassifyPcdType(LocalTokenWord Word) {
  switch (Word.DatumSize()) {
    case sizeof(UINT8): return Word.IsBoolean() ? EFI_PCD_TYPE_BOOL : EFI_PCD_TYPE_8;
    case sizeof(UINT16): return EFI_PCD_TYPE_16;
    case sizeof(UINT32): return EFI_PCD_TYPE_32;
    case sizeof(UINT64): return EFI_PCD_TYPE_64;
    default: ASSERT(Word.IsPointer()); return EFI_PCD_TYPE_PTR;
  }
}

CHAR8* ComposePcdName(const Token& Named, bool OnlyTokenSpace) {
  const DatabasePart& Part = Named.Part();
  if (Part.Header().NameTableOffset == 0)
    return nullptr;
  const auto& Names = Part.At<PcdNameEntry>(Part.Header().NameTableOffset, Named.IndexInPart());
  AsciiText Name(Part.String<CHAR8>(Names.SpaceNameIndex));
  if (!OnlyTokenSpace)
    Name.Append('.').Append(Part.String<CHAR8>(Names.NameIndex));
  ASSERT_EFI_ERROR(Name);
  return Name.Release();
}

EFI_PCD_INFO Describe(const Token& Subject) {
  return {ClassifyPcdType(Subject.Word()), Subject.Size(), ComposePcdName(Subject, false)};
}

}  // namespace

EFI_STATUS PcdGetNextToken(const EFI_GUID* Guid, UINTN* TokenNumber) {
  return Guid != nullptr ? StepExToken(*Guid, *TokenNumber) : StepPlainToken(*TokenNumber);
}

// A space takes its place in the walk from its first token.
EFI_STATUS PcdGetNextTokenSpace(const EFI_GUID** Guid) {
  ASSERT(Guid != nullptr);
  for (const DatabasePart* Part : mPcdDatabase.Parts()) {
    for (const ExTokenEntry& Entry : Part->ExTokens()) {
      const EFI_GUID& Space = Part->Guid(Entry.GuidIndex);
      if (mPcdDatabase.FindExToken(Space, std::nullopt) != &Entry)
        continue;
      if (*Guid == nullptr) {
        *Guid = &Space;
        return EFI_SUCCESS;
      }
      if (**Guid == Space)
        *Guid = nullptr;
    }
  }
  return EFI_NOT_FOUND;
}

EFI_STATUS FillPcdInfo(const EFI_GUID* Guid, UINTN TokenNumber, EFI_PCD_INFO* PcdInfo) {
  ASSERT(PcdInfo != nullptr);
  const bool OnlyTokenSpace = TokenNumber == PCD_INVALID_TOKEN_NUMBER;
  if (Guid == nullptr) {
    if (!IsPlainOrZero(TokenNumber))
      return EFI_NOT_FOUND;
    *PcdInfo = OnlyTokenSpace ? EFI_PCD_INFO{} : Describe(Token(TokenNumber));
    return EFI_SUCCESS;
  }

  const auto* const Entry = mPcdDatabase.FindExToken(*Guid, OnlyTokenSpace ? std::nullopt : std::optional(TokenNumber));
  if (Entry == nullptr)
    return EFI_NOT_FOUND;
  const Token Subject(Entry->TokenNumber);
  *PcdInfo = OnlyTokenSpace ? EFI_PCD_INFO{.PcdName = ComposePcdName(Subject, true)} : Describe(Subject);
  return EFI_SUCCESS;
}
