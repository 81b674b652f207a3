// The interpreter's shared state.
#include "shell/core/ShellState.h"

#include "lib/base/Services.h"

constinit ShellGlobalState ShellInfoObject;

const CHAR16* KeepUntilCommandEnds(Text Lent) {
  auto& Kept = ShellInfoObject.PerCommandBuffers;
  if (EFI_ERROR(Lent.Status()) || EFI_ERROR(Kept.Append(std::move(Lent))))
    return nullptr;
  return Kept.back().CStr();
}
