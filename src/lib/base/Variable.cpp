// The variable services that answer with a size first.
#include "lib/base/Variable.h"

namespace {
constexpr UINTN kUsualSize = 128;
}

Result<Buffer> PlatVariableReadAlloc(const CHAR16* Name, const EFI_GUID& Vendor, UINT32* Attributes) {
  return QuerySized([&](UINTN* Size, UINT8* Data) { return gRT->GetVariable(Name, &Vendor, Attributes, Size, Data); });
}

EFI_STATUS VariableWalk::Next() {
  UINTN Size = std::max(mName.size() * sizeof(CHAR16), kUsualSize);
  const auto Step = [&]() -> EFI_STATUS {
    TRY(mName.Resize((Size + 1) / sizeof(CHAR16)));
    return gRT->GetNextVariableName(&Size, mName.data(), &mVendor);
  };
  const EFI_STATUS Status = Step();
  return Status == EFI_BUFFER_TOO_SMALL ? Step() : Status;
}
