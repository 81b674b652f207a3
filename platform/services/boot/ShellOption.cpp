// Writing the Shell's Boot#### and the order that names it.
#include "platform/services/boot/ShellOption.h"

#include "lib/base/Variable.h"
#include "lib/loadoption/LoadOption.h"
#include "platform/services/boot/Contents.h"

namespace {

constexpr FirmwareFilePath kShellPath{
    .File = {.FvFileName = std::ranges::find(kFirmwareFiles, "Shell", &FirmwareFile::Name)->Guid}};

constexpr struct [[gnu::packed]] {
  EFI_LOAD_OPTION Header{LOAD_OPTION_ACTIVE, sizeof kShellPath};
  CHAR16 Description[sizeof "UEFI Shell"] = u"UEFI Shell";
  FirmwareFilePath Path = kShellPath;
} kShellOption;

}  // namespace

EFI_STATUS AddShellOption(EFI_RUNTIME_SERVICES& Runtime) {
  const auto IsAbsent = [&](const OptionVariableName& Name) {
    UINTN Size = 0;
    return Runtime.GetVariable(Name.CStr(), &EFI_GLOBAL_VARIABLE, nullptr, &Size, nullptr) == EFI_NOT_FOUND;
  };
  const auto Write = [&](const OptionVariableName& Name, ConstByteSpan Value) {
    return Runtime.SetVariable(Name.CStr(), &EFI_GLOBAL_VARIABLE, kVariableNvBsRt, Value.size(), Value.data());
  };

  const OptionVariableName Order(LoadOptionTypeBoot);
  if (!IsAbsent(Order))
    return EFI_SUCCESS;
  for (UINT16 Number = 0; Number < MAX_UINT16; ++Number) {
    if (const OptionVariableName Option(LoadOptionTypeBoot, Number); IsAbsent(Option)) {
      TRY(Write(Option, BytesOf(kShellOption)));
      return Write(Order, BytesOf(Number));
    }
  }
  return EFI_OUT_OF_RESOURCES;
}
