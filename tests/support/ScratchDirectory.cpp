// A directory of the host's that lasts as long as the object.
#include "tests/support/ScratchDirectory.h"

#include <filesystem>

#include "platform/host/HostFile.h"

// Makes a uniquely named directory and removes it with its contents on destruction. The path is a
// mutable string because mkdtemp fills in the X's in place.
ScratchDirectory::ScratchDirectory() : mPath(std::filesystem::temp_directory_path() / "brimwick-XXXXXX") {
  if (!mkdtemp(mPath.data()))
    throw std::system_error(errno, std::generic_category(), mPath);
}

ScratchDirectory::~ScratchDirectory() {
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code Ignored;
  std::filesystem::remove_all(mPath, Ignored);
}

void ScratchDirectory::Write(std::string_view Name, std::string_view Content) const {
  // Lets Name contain subdirectories that do not exist yet.
  std::filesystem::create_directories(std::filesystem::path(*this / Name).parent_path());
  WriteHostFile(*this / Name, Content);
}

std::string ScratchDirectory::Read(std::string_view Name) const { return ReadHostFile(*this / Name); }

bool ScratchDirectory::Has(std::string_view Name) const { return std::filesystem::exists(*this / Name); }
