// The names of protocols and other GUIDs. They are strings of an HII package, to which others may add.
#pragma once

#include "lib/base/Text.h"

// The package's handle; it is published on first use.
Result<EFI_HII_HANDLE> EnsureHandleParsingStrings();

// Withdraws the package and forgets the names that were registered.
void ForgetGuidNames();

// No Language is the platform's. Both give EFI_NOT_FOUND for what they do not know; case does not matter in a name.
Result<Text> LookupNameOfGuid(const EFI_GUID& Guid, AsciiView Language = {});
Result<EFI_GUID> LookupGuidByName(const CHAR16* Name, AsciiView Language = {});

// The built-in ones, then those registered. A GUID with two names is listed twice.
Result<Vector<EFI_GUID>> ListNamedGuids();

// EFI_ACCESS_DENIED for a GUID that has a name already.
EFI_STATUS RegisterGuidName(const EFI_GUID& Guid, TextView Name);
