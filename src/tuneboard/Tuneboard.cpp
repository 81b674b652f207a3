// Tuneboard's entry point and its four protocols, which stay installed until boot services end.
#include "lib/base/Protocol.h"
#include "tuneboard/Enumeration.h"
#include "tuneboard/Token.h"
#include "tuneboard/Writing.h"

namespace {

void* ReadExTokenValue(const EFI_GUID* Guid, UINTN TokenNumber, UINTN GetSize) {
  return Token(ResolveExToken(Guid, TokenNumber)).Read(GetSize);
}

template <class T>
T PcdSpaceGet(const EFI_GUID* Guid, UINTN TokenNumber) {
  T Value;
  PlatMemCopy(&Value, ReadExTokenValue(Guid, TokenNumber, sizeof Value), sizeof Value);
  return Value;
}

void* PcdSpaceGetPtr(const EFI_GUID* Guid, UINTN TokenNumber) { return ReadExTokenValue(Guid, TokenNumber, 0); }
UINTN PcdSpaceGetSize(const EFI_GUID* Guid, UINTN TokenNumber) {
  return Token(ResolveExToken(Guid, TokenNumber)).Size();
}

template <class T>
EFI_STATUS PcdSpaceSet(const EFI_GUID* Guid, UINTN TokenNumber, T Value) {
  UINTN Size = sizeof Value;
  return WriteExTokenValue(Guid, TokenNumber, &Value, &Size, false);
}

EFI_STATUS PcdSpaceSetPtr(const EFI_GUID* Guid, UINTN TokenNumber, UINTN* Size, const void* Data) {
  return WriteExTokenValue(Guid, TokenNumber, Data, Size, true);
}

// The slot that takes a local token number is the one that takes a token space, given none.
template <auto SpaceOperation>
constexpr auto kLocal = [](auto... Arguments) { return SpaceOperation(nullptr, Arguments...); };

constexpr PCD_SPACE_GETTERS kGetters = {
    PcdSpaceGet<UINT8>, PcdSpaceGet<UINT16>,  PcdSpaceGet<UINT32>, PcdSpaceGet<UINT64>,
    PcdSpaceGetPtr,     PcdSpaceGet<BOOLEAN>, PcdSpaceGetSize,
};

constexpr PCD_SPACE_SETTERS kSetters = {
    PcdSpaceSet<UINT8>,  PcdSpaceSet<UINT16>, PcdSpaceSet<UINT32>,
    PcdSpaceSet<UINT64>, PcdSpaceSetPtr,      PcdSpaceSet<BOOLEAN>,
};

constexpr PcdProtocol kPcdProtocol = {
    .SetSku = PcdSetSku,
    .Get8 = kLocal<kGetters.Get8Ex>,
    .Get16 = kLocal<kGetters.Get16Ex>,
    .Get32 = kLocal<kGetters.Get32Ex>,
    .Get64 = kLocal<kGetters.Get64Ex>,
    .GetPtr = kLocal<kGetters.GetPtrEx>,
    .GetBool = kLocal<kGetters.GetBoolEx>,
    .GetSize = kLocal<kGetters.GetSizeEx>,
    .Getters = kGetters,
    .Set8 = kLocal<kSetters.Set8Ex>,
    .Set16 = kLocal<kSetters.Set16Ex>,
    .Set32 = kLocal<kSetters.Set32Ex>,
    .Set64 = kLocal<kSetters.Set64Ex>,
    .SetPtr = kLocal<kSetters.SetPtrEx>,
    .SetBool = kLocal<kSetters.SetBoolEx>,
    .Setters = kSetters,
    .CallbackOnSet = PcdCallbackOnSet,
    .CancelCallback = PcdCancelCallback,
    .GetNextToken = PcdGetNextToken,
    .GetNextTokenSpace = PcdGetNextTokenSpace,
};

constexpr EFI_PCD_PROTOCOL kPiPcdProtocol = {
    PcdSetSku, kGetters, kSetters, PcdCallbackOnSet, PcdCancelCallback, PcdGetNextToken, PcdGetNextTokenSpace,
};

constexpr GetPcdInfoProtocol kInfoProtocol = {kLocal<FillPcdInfo>, FillPcdInfo, PcdGetSku};
constexpr EFI_GET_PCD_INFO_PROTOCOL kPiInfoProtocol = {FillPcdInfo, PcdGetSku};

// It stays open, so that a lock service installed anew locks the variables again.
Event mVariableLockArrival;

void OnVariableLockReady(EFI_EVENT, void*) {
  if (const auto VariableLock = LocateProtocol<VariableLockProtocol>())
    for (UINTN Number = 1; Number <= mPcdDatabase.TotalTokenCount(); ++Number)
      Token(Number).LockIfReadOnly(**VariableLock);
}

EFI_STATUS Start() {
  BuildDatabase();
  TRY(CreateCallbackTable());
  EFI_HANDLE Handle = nullptr;
  TRY(gBS->InstallMultipleProtocolInterfaces(&Handle, &PcdProtocol::Guid, &kPcdProtocol, &EFI_PCD_PROTOCOL::Guid,
                                             &kPiPcdProtocol, nullptr));
  TRY(gBS->InstallMultipleProtocolInterfaces(&Handle, &GetPcdInfoProtocol::Guid, &kInfoProtocol,
                                             &EFI_GET_PCD_INFO_PROTOCOL::Guid, &kPiInfoProtocol, nullptr));
  mVariableLockArrival = TRY(PlatProtocolNotifyEvent(VariableLockProtocol::Guid, TPL_CALLBACK, OnVariableLockReady));
  return EFI_SUCCESS;
}

}  // namespace

// Everything else in the firmware reads its settings here, so there is no partial start.
EFI_STATUS PcdImageEntry(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  if (LocateProtocol<PcdProtocol>())
    PlatDebugAssert(__FILE_NAME__, __LINE__, "&gPcdProtocolGuid already installed in database");
  ASSERT_EFI_ERROR(Start());
  return EFI_SUCCESS;
}
