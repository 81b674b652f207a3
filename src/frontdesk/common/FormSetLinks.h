// Finding other form sets by their class, and leading to them.
#pragma once

#include "frontdesk/common/PageStrings.h"
#include "lib/hii/OpcodeStream.h"

struct FormSetLink {
  EFI_HII_HANDLE Handle;
  UINTN HandleIndex;  // In the database's list.
  EFI_GUID Guid;
  EFI_STRING_ID Title;
  EFI_STRING_ID Help;
  DevicePathView OwnerPath;  // That of the driver handle that registered it, if it has one.
};

// In the database's order.
Result<Vector<FormSetLink>> ListFormSetsOfClass(const EFI_GUID& Class);

// The same, but of each package list only the last.
Result<Vector<FormSetLink>> ReadFormSetOfClass(const EFI_GUID& Class);

// Missing is the page's string for a title or help that is not there.
EFI_STATUS AppendFormSetLink(OpcodeStream& Page, PageStrings& Strings, const FormSetLink& Link, EFI_QUESTION_ID Id,
                             EFI_STRING_ID Missing);
