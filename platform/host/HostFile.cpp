// The host's files.
#include "platform/host/HostFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <system_error>

namespace {

// Reads and writes whole host files through descriptors, retrying calls that a signal interrupts
// and turning other failures into exceptions that carry errno and the path. It must be called
// before anything else can change errno.
[[noreturn]] void FailOn(const std::string& Path) { throw std::system_error(errno, std::generic_category(), Path); }

}  // namespace

bool WriteAll(const Descriptor& File, std::string_view Bytes) {
  while (!Bytes.empty()) {
    // May write less than was asked, so the loop goes on with the rest.
    const ssize_t Written = write(File.Get(), Bytes.data(), Bytes.size());
    if (Written >= 0)
      Bytes.remove_prefix(Written);
    else if (errno != EINTR)
      return false;
  }
  return true;
}

Descriptor CreateHostFile(const std::string& Path) {
  Descriptor File(open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!File)
    FailOn(Path);
  return File;
}

std::string ReadHostFile(const std::string& Path) {
  const Descriptor File(open(Path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!File)
    FailOn(Path);
  std::string Content;
  char Chunk[1 << 16];
  // Zero is the end of the file and ends the loop; a negative size is an error.
  while (const ssize_t Size = read(File.Get(), Chunk, sizeof(Chunk))) {
    if (Size > 0)
      Content.append(Chunk, Size);
    else if (errno != EINTR)
      FailOn(Path);
  }
  return Content;
}

void WriteHostFile(const std::string& Path, std::string_view Bytes) {
  if (!WriteAll(CreateHostFile(Path), Bytes))
    FailOn(Path);
}

std::string GuidText(const EFI_GUID& Guid) {
  char Digits[sizeof("00000000-0000-0000-0000-000000000000")];
  const UINT8* Tail = Guid.Data4;
  // The first three fields print as numbers, Data4 byte by byte: a Data1 of 0x1A gives 0000001a.
  std::snprintf(Digits, sizeof(Digits), "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", Guid.Data1, Guid.Data2,
                Guid.Data3, Tail[0], Tail[1], Tail[2], Tail[3], Tail[4], Tail[5], Tail[6], Tail[7]);
  return Digits;
}
