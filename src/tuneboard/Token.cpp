// Reads and writes a token's value in the database, the product data or a UEFI variable.
#include "tuneboard/Token.h"

#include "lib/base/Variable.h"

namespace {

constexpr UINTN PcdVpdBaseAddress = 0;

const DatabasePart& PartOf(UINTN TokenNumber) {
  ASSERT(TokenNumber >= 1 && TokenNumber <= mPcdDatabase.TotalTokenCount());
  return TokenNumber < mPcdDatabase.PeiDb.EndNumber() ? mPcdDatabase.PeiDb : mPcdDatabase.DxeDb;
}

// Lengthens the variable with zeroes where the field lies beyond its end.
EFI_STATUS PutField(Buffer& Variable, UINTN Offset, ConstByteSpan Value) {
  TRY(Variable.Resize(std::max(Variable.size(), Offset + Value.size())));
  PlatMemCopy(Variable.data() + Offset, Value.data(), Value.size());
  return EFI_SUCCESS;
}

}  // namespace

Token::Token(UINTN TokenNumber)
    : mPart(PartOf(TokenNumber)), mIndex(TokenNumber - mPart.FirstNumber()), mWord(mPart.Words()[mIndex]) {}

PointerSize& Token::LocateSizeSlot() const {
  const UINTN Earlier = std::ranges::count_if(mPart.Words().first(mIndex), &LocalTokenWord::IsPointer);
  return mPart.At<PointerSize>(mPart.Header().SizeTableOffset, Earlier);
}

// The room for the value inside the part. A token in a variable has its default there, until a read finds better.
ByteSpan Token::Storage() const {
  const PcdStorage Kind = mWord.Storage();
  ASSERT(Kind == PcdStorage::Data || Kind == PcdStorage::String || mWord.IsHii());
  UINT64 Offset = mWord.IsHii() ? Head().DefaultValueOffset : mWord.Offset();
  if (Kind == PcdStorage::String || Kind == PcdStorage::HiiString)
    Offset = mPart.StringOffset(mPart.At<UINT32>(Offset));
  return mPart.Array<UINT8>(Offset, MaximumSize());
}

void* Token::Read(UINTN GetSize) const {
  const DatabaseLock Lock;
  ASSERT(GetSize == 0 || GetSize == Size());
  if (mWord.Storage() == PcdStorage::Vpd)
    return reinterpret_cast<void*>(PcdVpdBaseAddress + mPart.At<UINT32>(mWord.Offset()));
  if (mWord.IsHii())
    RefreshFromVariable(GetSize);
  return Storage().data();
}

// A number is taken only whole; a pointer token takes what the variable has, up to its maximum.
void Token::RefreshFromVariable(UINTN GetSize) const {
  const auto Variable = PlatVariableReadAlloc(VariableName().data(), VariableGuid());
  if (!Variable || Variable->size() < Head().ValueOffset + std::max(GetSize, mWord.DatumSize()))
    return;
  const ConstByteSpan Field = ConstByteSpan(*Variable).subspan(Head().ValueOffset);
  const ByteSpan Value = Storage();
  PlatMemCopy(Value.data(), Field.data(), std::min(Value.size(), Field.size()));
}

EFI_STATUS Token::Write(ConstByteSpan Value) const {
  const DatabaseLock Lock;
  TRY(Store(Value));
  if (mWord.IsPointer())
    LocateSizeSlot().Current = Value.size();
  return EFI_SUCCESS;
}

EFI_STATUS Token::Store(ConstByteSpan Value) const {
  if (mWord.Storage() == PcdStorage::Vpd)
    return EFI_INVALID_PARAMETER;
  if (mWord.IsHii())
    return StoreInVariable(Value);
  PlatMemCopy(Storage().data(), Value.data(), Value.size());
  return EFI_SUCCESS;
}

EFI_STATUS Token::StoreInVariable(ConstByteSpan Value) const {
  UINT32 Attributes = 0;
  auto Variable = PlatVariableReadAlloc(VariableName().data(), VariableGuid(), &Attributes);
  if (StatusOf(Variable) == EFI_NOT_FOUND) {
    Variable = BuildHiiVariableDefault(Value.size());
    Attributes = kVariableNvBsRt;
  }
  Buffer Content = TRY(std::move(Variable));
  TRY(PutField(Content, Head().ValueOffset, Value));
  return WriteVariable(VariableName().data(), VariableGuid(), Head().Attributes != 0 ? Head().Attributes : Attributes,
                       Content);
}

// The defaults of all tokens in this token's variable; where two overlap, the later wins. This token counts with
// the size that it is about to have.
Result<Buffer> Token::BuildHiiVariableDefault(UINTN NewSize) const {
  Buffer Content;
  for (UINTN Number = 1; Number <= mPcdDatabase.TotalTokenCount(); ++Number) {
    const Token Field(Number);
    if (!Field.mWord.IsHii() || Field.VariableGuid() != VariableGuid() || Field.VariableName() != VariableName())
      continue;
    const UINTN Size = Number == mPart.FirstNumber() + mIndex ? NewSize : std::min(Field.Size(), Field.MaximumSize());
    TRY(PutField(Content, Field.Head().ValueOffset, Field.Storage().first(Size)));
  }
  return Content;
}

void Token::LockIfReadOnly(VariableLockProtocol& VariableLock) const {
  if (mWord.IsHii() && (Head().Property & HiiTokenHead::kReadOnly))
    ASSERT_EFI_ERROR(VariableLock.RequestToLock(&VariableLock, VariableName().data(), &VariableGuid()));
}
