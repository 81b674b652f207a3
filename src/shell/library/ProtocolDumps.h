// The description of a protocol's instance, for the protocols that have one.
#pragma once

#include "lib/base/Text.h"

// The text holds colour escapes. The brief form is a few words, and most protocols have none: EFI_NOT_FOUND.
Result<Text> DescribeProtocolOnHandle(EFI_HANDLE Handle, const EFI_GUID& Protocol, bool Verbose);
