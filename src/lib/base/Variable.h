// Reading and writing UEFI variables. Anyone may have written one, so its size is never taken on trust.
#pragma once

#include "lib/base/Reader.h"
#include "lib/base/Services.h"
#include "lib/base/Vector.h"

inline constexpr UINT32 kVariableBs = EFI_VARIABLE_BOOTSERVICE_ACCESS;
inline constexpr UINT32 kVariableBsRt = kVariableBs | EFI_VARIABLE_RUNTIME_ACCESS;
inline constexpr UINT32 kVariableNvBs = EFI_VARIABLE_NON_VOLATILE | kVariableBs;
inline constexpr UINT32 kVariableNvBsRt = EFI_VARIABLE_NON_VOLATILE | kVariableBsRt;

Result<Buffer> PlatVariableReadAlloc(const CHAR16* Name, const EFI_GUID& Vendor, UINT32* Attributes = nullptr);

inline Result<Buffer> PlatGlobalVariableReadAlloc(const CHAR16* Name) {
  return PlatVariableReadAlloc(Name, EFI_GLOBAL_VARIABLE);
}

// A variable of exactly T's size; any other is EFI_BAD_BUFFER_SIZE.
template <class T>
Result<T> ReadVariable(const CHAR16* Name, const EFI_GUID& Vendor) {
  T Value;
  UINTN Size = sizeof Value;
  const EFI_STATUS Status = gRT->GetVariable(Name, &Vendor, nullptr, &Size, &Value);
  if (Status != EFI_BUFFER_TOO_SMALL)
    TRY(Status);
  if (Size != sizeof Value)
    return Failure(EFI_BAD_BUFFER_SIZE);
  return Value;
}

// No data deletes the variable.
inline EFI_STATUS WriteVariable(const CHAR16* Name, const EFI_GUID& Vendor, UINT32 Attributes, ConstByteSpan Data) {
  return gRT->SetVariable(Name, &Vendor, Attributes, Data.size(), Data.data());
}

inline EFI_STATUS DeleteVariable(const CHAR16* Name, const EFI_GUID& Vendor) {
  return WriteVariable(Name, Vendor, 0, {});
}

// Steps through the names in the store's order. The store must not change meanwhile.
class VariableWalk {
 public:
  // EFI_NOT_FOUND after the last.
  EFI_STATUS Next();

  const CHAR16* Name() const { return mName.data(); }
  const EFI_GUID& Vendor() const { return mVendor; }

 private:
  Vector<CHAR16> mName;
  EFI_GUID mVendor{};
};
