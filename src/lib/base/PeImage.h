// What the headers of a PE image say, read without trusting them.
#pragma once

#include "lib/base/Reader.h"

inline constexpr UINT16 EFI_IMAGE_MACHINE_EBC = 0x0EBC;
inline constexpr UINT16 EFI_IMAGE_MACHINE_AARCH64 = 0xAA64;
inline constexpr UINT16 EFI_IMAGE_SUBSYSTEM_EFI_APPLICATION = 10;
inline constexpr UINT16 EFI_IMAGE_SUBSYSTEM_EFI_BOOT_SERVICE_DRIVER = 11;
inline constexpr UINT16 EFI_IMAGE_SUBSYSTEM_EFI_RUNTIME_DRIVER = 12;

struct PeHeaders {
  UINT16 Machine;
  UINT16 Subsystem;
  UINT32 DebugDirectory;  // Where it lies once the image is loaded.
  UINT32 DebugDirectorySize;
};

// Of a PE32 or PE32+ image, as a file or loaded. Anything else is a failure.
Result<PeHeaders> ReadPeHeaders(ConstByteSpan Image);

// The path of the debug information that a loaded image names, from the first CodeView record that holds one. It is
// terminated, and lies in the image.
Result<std::string_view> ImageDebugPath(ConstByteSpan LoadedImage);
// The same, or nullptr.
const CHAR8* PlatPeCoffPdbPath(ConstByteSpan LoadedImage);
