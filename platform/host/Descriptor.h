// An open file of the host, and whole transfers to and from it.
#pragma once

#include <unistd.h>

#include <utility>

#include "lib/base/Result.h"

class Descriptor {
 public:
  explicit Descriptor(int Number = -1) : mNumber(Number) {}
  Descriptor(Descriptor&& Other) noexcept : mNumber(std::exchange(Other.mNumber, -1)) {}
  Descriptor& operator=(Descriptor Other) noexcept {
    std::swap(mNumber, Other.mNumber);
    return *this;
  }
  ~Descriptor() {
    if (mNumber >= 0)
      close(mNumber);
  }

  explicit operator bool() const { return mNumber >= 0; }
  int Get() const { return mNumber; }

 private:
  int mNumber;
};

// The status for errno.
EFI_STATUS LastHostError();

// The status for what a system call has just returned.
inline EFI_STATUS HostStatus(INTN Returned) { return Returned < 0 ? LastHostError() : EFI_SUCCESS; }

// Returns the number of bytes read, which is less than Size only at the end of the file.
Result<UINTN> ReadAt(int File, UINT64 Offset, UINTN Size, void* Buffer);
EFI_STATUS WriteAt(int File, UINT64 Offset, UINTN Size, const void* Buffer);
