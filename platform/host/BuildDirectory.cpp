// The built files, each read once.
#include "platform/host/BuildDirectory.h"

#include <filesystem>

#include "platform/host/HostFile.h"

BuildDirectory& BuildDirectory::OfProgram() {
  static BuildDirectory Only;
  return Only;
}

BuildDirectory::BuildDirectory() {
  auto Directory = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  while (Directory.has_relative_path() && !exists(Directory / "images") && !exists(Directory / "services"))
    Directory = Directory.parent_path();
  mPath = Directory;
}

std::span<const UINT8> BuildDirectory::Read(std::string_view Path) {
  const auto [File, IsNew] = mFiles.try_emplace(mPath + '/' + std::string(Path));
  if (IsNew && std::filesystem::exists(File->first))
    File->second = ReadHostFile(File->first);
  return {reinterpret_cast<const UINT8*>(File->second.data()), File->second.size()};
}

std::span<const UINT8> BuildDirectory::Image(std::string_view Name) {
  for (const std::string Shelf : {"images/", "services/", "fixtures/"})
    if (const auto Bytes = Read(Shelf + std::string(Name) + ".efi"); !Bytes.empty())
      return Bytes;
  return {};
}
