// Configuration strings (UEFI 35.2): naming a variable store, and exchanging its data with the form browser.
#pragma once

#include "lib/base/Text.h"

// Stands in for a header where only the conversion between a block and a string is wanted.
inline constexpr TextView DUMMY_CONFIG_HEADER = u"GUID=00000000000000000000000000000000&NAME=0000&PATH=00";

// Two digits in lower case, as configuration strings have them.
void AppendConfigByte(Text& Config, UINT8 Byte);

// The ConfigHdr "GUID=...&NAME=...&PATH=..." of a store. Without a DriverHandle the path is empty.
Result<Text> BuildConfigHeader(const EFI_GUID& Guid, TextView Name, EFI_HANDLE DriverHandle = nullptr);

// The request for all of a block.
Result<Text> WholeBlockRequest(TextView ConfigHdr, UINTN BlockSize);

// Only the GUID and the name count, not the path.
bool ConfigHeaderMatches(TextView ConfigHdr, const EFI_GUID& Guid, TextView Name);

// Whether both strings have the same text from the first Start up to the Stop after it.
bool CompareConfigSection(TextView First, TextView Second, TextView Start, TextView Stop);

// The browser's uncommitted data for a store, as the part of a configuration string after the header. They can be
// reached only while the browser is calling back. The first form reads them, the second writes them.
Result<Text> ExchangeBrowserResults(const EFI_GUID& Guid, const CHAR16* Name);
EFI_STATUS ExchangeBrowserResults(const EFI_GUID& Guid, const CHAR16* Name, const CHAR16* Results);

// The same data as a block.
EFI_STATUS FetchBrowserData(const EFI_GUID& Guid, const CHAR16* Name, ByteSpan Block);
EFI_STATUS PushBrowserData(const EFI_GUID& Guid, const CHAR16* Name, ConstByteSpan Block);

// The two ends of a driver's ExtractConfig. The first refuses what is not a request for this store. The second
// answers from Block: all of it, unless the request names offsets.
EFI_STATUS CheckExtractRequest(const EFI_GUID& Guid, TextView Name, const CHAR16* Request, const CHAR16** Progress,
                               CHAR16** Results);
EFI_STATUS AnswerExtractRequest(const EFI_GUID& Guid, TextView Name, EFI_HANDLE DriverHandle, ConstByteSpan Block,
                                const CHAR16* Request, const CHAR16** Progress, CHAR16** Results);

// The beginning of a driver's RouteConfig.
EFI_STATUS CheckRouteRequest(const EFI_GUID& Guid, TextView Name, const CHAR16* Configuration, const CHAR16** Progress);
