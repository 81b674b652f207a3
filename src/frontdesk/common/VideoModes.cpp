// Switching the console's resolution and text mode.
#include "frontdesk/common/VideoModes.h"

#include "lib/base/Protocol.h"
#include "uefi/protocol/GraphicsOutput.h"

namespace {

Extent ResolutionOf(const EFI_GRAPHICS_OUTPUT_MODE_INFORMATION& Info) {
  return {Info.HorizontalResolution, Info.VerticalResolution};
}

bool HasResolution(EFI_GRAPHICS_OUTPUT_PROTOCOL& Graphics, UINT32 Mode, Extent Resolution) {
  Owned<EFI_GRAPHICS_OUTPUT_MODE_INFORMATION> Info;
  UINTN Size = 0;
  return !EFI_ERROR(Graphics.QueryMode(&Graphics, Mode, &Size, Info.Out())) && ResolutionOf(*Info) == Resolution;
}

EFI_STATUS SetTextSize(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& Output, Extent Size) {
  if (TextModeSize(Output, Output.Mode->Mode) == Size)
    return EFI_SUCCESS;
  const auto Mode = FindTextModeBySize(Output, Size);
  return Mode ? Output.SetMode(&Output, *Mode) : EFI_UNSUPPORTED;
}

// A text console works out its modes from the resolution when it starts.
void RestartTextConsoles() {
  const auto Consoles = LocateHandles(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL::Guid);
  if (!Consoles)
    return;
  for (const EFI_HANDLE Console : *Consoles)
    gBS->DisconnectController(Console, nullptr, nullptr);
  for (const EFI_HANDLE Console : *Consoles)
    gBS->ConnectController(Console, nullptr, nullptr, TRUE);
}

}  // namespace

std::optional<Extent> TextModeSize(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& Output, UINTN Mode) {
  Extent Size{};
  if (EFI_ERROR(Output.QueryMode(&Output, Mode, &Size.Width, &Size.Height)))
    return std::nullopt;
  return Size;
}

std::optional<UINTN> FindTextModeBySize(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& Output, Extent Size) {
  for (INT32 Mode = 0; Mode < Output.Mode->MaxMode; ++Mode)
    if (TextModeSize(Output, Mode) == Size)
      return Mode;
  return std::nullopt;
}

VideoModes::VideoModes() {
  if (const auto Graphics = HandleProtocol<EFI_GRAPHICS_OUTPUT_PROTOCOL>(gST->ConsoleOutHandle))
    mBootResolution = ResolutionOf(*(*Graphics)->Mode->Info);
  if (const auto Output = HandleProtocol<EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL>(gST->ConsoleOutHandle))
    mBootTextSize = TextModeSize(**Output, (*Output)->Mode->Mode).value_or(Extent{});
}

EFI_STATUS VideoModes::Switch(Extent Resolution, Extent TextSize) {
  auto* const Graphics = HandleProtocol<EFI_GRAPHICS_OUTPUT_PROTOCOL>(gST->ConsoleOutHandle).value_or(nullptr);
  auto* const Output = HandleProtocol<EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL>(gST->ConsoleOutHandle).value_or(nullptr);
  if (Graphics == nullptr || Output == nullptr)
    return EFI_UNSUPPORTED;
  for (UINT32 Mode = 0; Mode < Graphics->Mode->MaxMode; ++Mode) {
    if (!HasResolution(*Graphics, Mode, Resolution))
      continue;
    if (ResolutionOf(*Graphics->Mode->Info) == Resolution)
      return SetTextSize(*Output, TextSize);
    if (!EFI_ERROR(Graphics->SetMode(Graphics, Mode))) {
      RestartTextConsoles();
      return EFI_SUCCESS;
    }
  }
  return EFI_UNSUPPORTED;
}
