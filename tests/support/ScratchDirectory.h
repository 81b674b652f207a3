// A directory of the host's that lasts as long as the object.
#pragma once

#include <string>
#include <string_view>

class ScratchDirectory {
 public:
  ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ~ScratchDirectory();

  const std::string& Path() const { return mPath; }
  std::string operator/(std::string_view Name) const { return mPath + '/' + std::string(Name); }

  // Names are the host's: parts are separated by "/". Write makes the directories on the way.
  void Write(std::string_view Name, std::string_view Content) const;
  std::string Read(std::string_view Name) const;
  bool Has(std::string_view Name) const;

 private:
  std::string mPath;
};
