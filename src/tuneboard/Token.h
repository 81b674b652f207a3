// One token: its size, and where and how each kind of storage keeps its value.
#pragma once

#include "tuneboard/Database.h"
#include "uefi/protocol/VariableLock.h"

class Token {
 public:
  // A number that the database does not have is the caller's mistake, and is asserted.
  explicit Token(UINTN TokenNumber);

  const DatabasePart& Part() const { return mPart; }
  UINTN IndexInPart() const { return mIndex; }
  LocalTokenWord Word() const { return mWord; }
  bool IsPlain() const { return mPart.FirstNumber() + mIndex < mPart.PlainEndNumber(); }

  UINTN Size() const { return mWord.IsPointer() ? LocateSizeSlot().Current : mWord.DatumSize(); }
  UINTN MaximumSize() const { return mWord.IsPointer() ? LocateSizeSlot().Maximum : mWord.DatumSize(); }

  // Where the value is, brought up to date with its variable if it has one. GetSize is the token's size, or 0.
  void* Read(UINTN GetSize) const;

  // The caller has checked the size.
  EFI_STATUS Write(ConstByteSpan Value) const;

  void LockIfReadOnly(VariableLockProtocol& VariableLock) const;

 private:
  PointerSize& LocateSizeSlot() const;
  ByteSpan Storage() const;
  EFI_STATUS Store(ConstByteSpan Value) const;

  const HiiTokenHead& Head() const { return mPart.At<HiiTokenHead>(mWord.Offset()); }
  TextView VariableName() const { return mPart.String<CHAR16>(Head().NameIndex); }
  const EFI_GUID& VariableGuid() const { return mPart.Guid(Head().GuidIndex); }
  void RefreshFromVariable(UINTN GetSize) const;
  Result<Buffer> BuildHiiVariableDefault(UINTN NewSize) const;
  EFI_STATUS StoreInVariable(ConstByteSpan Value) const;

  const DatabasePart& mPart;
  UINTN mIndex;
  LocalTokenWord mWord;
};
