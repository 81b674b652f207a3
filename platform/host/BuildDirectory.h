// The built files, from which the machine's firmware volume is made.
#pragma once

#include <map>
#include <string>

#include "platform/services/boot/FirmwareVolume.h"

// The directory is the nearest at or above the program's own that has an images/ or a services/ in it.
class BuildDirectory final : public FileSource {
 public:
  static BuildDirectory& OfProgram();

  std::span<const UINT8> Read(std::string_view Path) override;

  // NAME.efi from images/, services/ or fixtures/; none when it was not built.
  std::span<const UINT8> Image(std::string_view Name);

  const std::string& Path() const { return mPath; }

 private:
  BuildDirectory();

  std::string mPath;
  std::map<std::string, std::string> mFiles;
};
