// The host's files, and the host's way of writing a GUID.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "uefi/Types.h"

// Owns a descriptor; a negative one is none.
class HostFile {
 public:
  explicit HostFile(int Descriptor = -1) : mDescriptor(Descriptor) {}
  HostFile(HostFile&& Other) noexcept : mDescriptor(std::exchange(Other.mDescriptor, -1)) {}
  HostFile& operator=(HostFile&& Other) noexcept {
    std::swap(mDescriptor, Other.mDescriptor);
    return *this;
  }
  ~HostFile();

  explicit operator bool() const { return mDescriptor >= 0; }
  int Descriptor() const { return mDescriptor; }

  // Writes all of Bytes, or returns false with errno set.
  bool Write(std::string_view Bytes) const;

 private:
  int mDescriptor;
};

// These throw a std::system_error that names the file.
HostFile CreateHostFile(const std::string& Path);
std::string ReadHostFile(const std::string& Path);
void WriteHostFile(const std::string& Path, std::string_view Bytes);

// In lower case, as Linux has it in the names of variables.
std::string GuidText(const EFI_GUID& Guid);
