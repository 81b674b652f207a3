// EFI_ISCSI_INITIATOR_NAME_PROTOCOL, over the variable "I_NAME". Only a name that follows the rule is ever stored.
#include "diskreach/config/Config.h"
#include "diskreach/config/TextForms.h"
#include "lib/base/Variable.h"

namespace {

constexpr CHAR16 kInitiatorNameVariable[] = u"I_NAME";

// The name is handed out terminated, even where someone else wrote the variable without its NUL.
EFI_STATUS IscsiGetInitiatorName(EFI_ISCSI_INITIATOR_NAME_PROTOCOL*, UINTN* BufferSize, void* Buffer) {
  if (BufferSize == nullptr || Buffer == nullptr)
    return EFI_INVALID_PARAMETER;
  const UINTN Room = *BufferSize;
  TRY(gRT->GetVariable(kInitiatorNameVariable, &kIscsiSettingsVendor, nullptr, BufferSize, Buffer));
  auto* const Name = static_cast<CHAR8*>(Buffer);
  if (std::ranges::find(Name, Name + *BufferSize, '\0') != Name + *BufferSize)
    return EFI_SUCCESS;
  if (*BufferSize >= Room) {
    *BufferSize += 1;
    return EFI_BUFFER_TOO_SMALL;
  }
  Name[(*BufferSize)++] = 0;
  return EFI_SUCCESS;
}

// The size counts the terminator, so the name is one character shorter. What is stored is the lowered name and a
// NUL, whatever the caller's last byte was.
EFI_STATUS IscsiSetInitiatorName(EFI_ISCSI_INITIATOR_NAME_PROTOCOL*, UINTN* BufferSize, const void* Buffer) {
  if (BufferSize == nullptr || Buffer == nullptr)
    return EFI_INVALID_PARAMETER;
  if (*BufferSize > kIscsiNameSize) {
    *BufferSize = kIscsiNameSize;
    return EFI_INVALID_PARAMETER;
  }
  CHAR8 Name[kIscsiNameSize]{};
  const UINTN Length = *BufferSize == 0 ? 0 : *BufferSize - 1;
  PlatMemCopy(Name, Buffer, Length);
  TRY(CheckIscsiName({Name, Length}));
  return WriteVariable(kInitiatorNameVariable, kIscsiSettingsVendor, kIscsiVariableAttributes,
                       BytesOfElements(std::span(Name, Length + 1)));
}

}  // namespace

EFI_ISCSI_INITIATOR_NAME_PROTOCOL gIscsiInitiatorName{IscsiGetInitiatorName, IscsiSetInitiatorName};
