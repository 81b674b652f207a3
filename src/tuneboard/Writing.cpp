// Callbacks run before the value changes and without the lock, so they may use the database themselves.
#include "tuneboard/Writing.h"

#include "tuneboard/Token.h"

namespace {

using CallbackList = Vector<PCD_PROTOCOL_CALLBACK>;
Vector<CallbackList> mCallbackFnTable;

CallbackList& CallbacksOf(const EFI_GUID* Guid, UINTN TokenNumber) {
  const UINTN Index = ResolveExToken(Guid, TokenNumber) - 1;
  ASSERT(Index < mCallbackFnTable.size());
  return mCallbackFnTable[Index];
}

void NotifySetCallbacks(const EFI_GUID* Guid, UINTN TokenNumber, const void* Data, UINTN Size) {
  const CallbackList& Callbacks = CallbacksOf(Guid, TokenNumber);
  for (UINTN Index = 0; Index < Callbacks.size();) {
    const PCD_PROTOCOL_CALLBACK Routine = Callbacks[Index];
    Routine(Guid, TokenNumber, Data, Size);
    // If it cancelled itself or an earlier one, its successor has moved into its place.
    Index += Index < Callbacks.size() && Callbacks[Index] == Routine;
  }
}

EFI_STATUS WriteTokenValue(UINTN TokenNumber, const void* Data, UINTN* Size, bool IsPointer) {
  const Token Target(TokenNumber);
  ASSERT(!IsPointer || Target.Word().IsPointer());
  if (IsPointer && *Size > Target.MaximumSize()) {
    *Size = Target.MaximumSize();
    return EFI_INVALID_PARAMETER;
  }
  if (!IsPointer && *Size != Target.Size())
    return EFI_INVALID_PARAMETER;

  if (Target.IsPlain())
    NotifySetCallbacks(nullptr, TokenNumber, Data, *Size);
  return Target.Write({static_cast<const UINT8*>(Data), *Size});
}

}  // namespace

EFI_STATUS WriteExTokenValue(const EFI_GUID* Guid, UINTN TokenNumber, const void* Data, UINTN* Size, bool IsPointer) {
  if (Size == nullptr || (Data == nullptr && *Size != 0))
    return EFI_INVALID_PARAMETER;
  if (Guid != nullptr)
    NotifySetCallbacks(Guid, TokenNumber, Data, *Size);
  return WriteTokenValue(ResolveExToken(Guid, TokenNumber), Data, Size, IsPointer);
}

EFI_STATUS CreateCallbackTable() { return mCallbackFnTable.Resize(mPcdDatabase.TotalTokenCount()); }

EFI_STATUS PcdCallbackOnSet(const EFI_GUID* Guid, UINTN TokenNumber, PCD_PROTOCOL_CALLBACK Routine) {
  if (Routine == nullptr)
    return EFI_INVALID_PARAMETER;
  const DatabaseLock Lock;
  CallbackList& Callbacks = CallbacksOf(Guid, TokenNumber);
  if (std::ranges::find(Callbacks, Routine) == Callbacks.end())
    ASSERT_EFI_ERROR(Callbacks.Append(Routine));
  return EFI_SUCCESS;
}

EFI_STATUS PcdCancelCallback(const EFI_GUID* Guid, UINTN TokenNumber, PCD_PROTOCOL_CALLBACK Routine) {
  if (Routine == nullptr)
    return EFI_INVALID_PARAMETER;
  const DatabaseLock Lock;
  CallbackList& Callbacks = CallbacksOf(Guid, TokenNumber);
  const auto* const Found = std::ranges::find(Callbacks, Routine);
  if (Found == Callbacks.end())
    return EFI_INVALID_PARAMETER;
  Callbacks.Erase(Found - Callbacks.begin());
  return EFI_SUCCESS;
}
