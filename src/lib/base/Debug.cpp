// Debug output is formatted on the stack, so that it works when the pool does not.
#include "lib/base/Debug.h"

#include "lib/base/Machine.h"
#include "lib/base/Services.h"

namespace {
constexpr UINTN kMessageSize = 256;
}

void DebugPrintList(AsciiView Pattern, FormatArguments Arguments) {
  CHAR8 Message[kMessageSize];
  PlatSerialWrite(FormatListToBuffer(Message, Pattern, Arguments));
}

void PlatDebugAssert(const CHAR8* File, UINTN Line, const CHAR8* Expression) {
  CHAR8 Report[kMessageSize];
  PlatHalt(PlatAsciiFormatToBuffer(Report, "ASSERT [%a] %a(%d): %a\n", gImageName, File, Line, Expression));
}

void AssertNoError(EFI_STATUS Status, const CHAR8* File, UINTN Line) {
  if (!EFI_ERROR(Status))
    return;
  PlatDebugPrint(DEBUG_ERROR, "\nASSERT_EFI_ERROR (Status = %r)\n", Status);
  PlatDebugAssert(File, Line, "!EFI_ERROR (Status)");
}
