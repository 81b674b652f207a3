// The host's files, and the host's way of writing a GUID.
#pragma once

#include <string>
#include <string_view>

#include "platform/host/Descriptor.h"

// Writes all of Bytes, or returns false with errno set.
bool WriteAll(const Descriptor& File, std::string_view Bytes);

// These throw a std::system_error that names the file.
Descriptor CreateHostFile(const std::string& Path);
std::string ReadHostFile(const std::string& Path);
void WriteHostFile(const std::string& Path, std::string_view Bytes);

// In lower case, as Linux has it in the names of variables.
std::string GuidText(const EFI_GUID& Guid);
