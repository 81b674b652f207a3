// How the firmware's types read in a test's report. GoogleTest finds PrintTo by itself.
#pragma once

#include <ostream>
#include <string>

#include "uefi/Status.h"

std::string StatusText(EFI_STATUS Status);

void PrintTo(EFI_STATUS Status, std::ostream* Out);
void PrintTo(SHELL_STATUS Status, std::ostream* Out);
void PrintTo(const EFI_GUID& Guid, std::ostream* Out);

// For the messages that are added to an expectation with <<.
std::ostream& operator<<(std::ostream& Out, EFI_STATUS Status);
