// Messages and assertion reports on the debug port. Assertions are for our own mistakes; bad input never reaches one.
#pragma once

#include "lib/base/Format.h"

inline constexpr UINT32 DEBUG_INIT = 0x0000'0001;
inline constexpr UINT32 DEBUG_WARN = 0x0000'0002;
inline constexpr UINT32 DEBUG_LOAD = 0x0000'0004;
inline constexpr UINT32 DEBUG_FS = 0x0000'0008;
inline constexpr UINT32 DEBUG_INFO = 0x0000'0040;
inline constexpr UINT32 DEBUG_NET = 0x0000'4000;
inline constexpr UINT32 DEBUG_ERROR = 0x8000'0000;

inline constexpr UINT32 PcdDebugPrintErrorLevel = 0x8000'000F;

void DebugPrintList(AsciiView Pattern, FormatArguments Arguments);

// Always inlined, so that a message of a disabled level takes no room in the image.
[[gnu::always_inline]] inline void PlatDebugPrint(UINT32 Level, AsciiView Pattern, const auto&... Arguments) {
  if (Level & PcdDebugPrintErrorLevel)
    DebugPrintList(Pattern, PackArguments(Arguments...));
}

[[noreturn]] void PlatDebugAssert(const CHAR8* File, UINTN Line, const CHAR8* Expression);
void AssertNoError(EFI_STATUS Status, const CHAR8* File, UINTN Line);

#define ASSERT(...) ((__VA_ARGS__) ? void() : PlatDebugAssert(__FILE_NAME__, __LINE__, #__VA_ARGS__))

// Takes a status or a Result.
#define ASSERT_EFI_ERROR(...) AssertNoError(StatusOf(__VA_ARGS__), __FILE_NAME__, __LINE__)
