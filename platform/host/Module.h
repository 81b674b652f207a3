// The code of a host image: PE32+ headers for whoever inspects the file, then an ELF shared object.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "lib/base/Result.h"
#include "platform/host/HostFile.h"
#include "uefi/SystemTable.h"

class Module {
 public:
  enum class Subsystem : UINT16 { Application = 10, BootServiceDriver = 11, RuntimeDriver = 12 };

  // Every load has globals of its own. EFI_UNSUPPORTED is for a sound image that this machine cannot run.
  static Result<std::unique_ptr<Module>> Load(std::span<const UINT8> File);

  Module() = default;
  Module(const Module&) = delete;
  ~Module();

  Subsystem Kind{};
  EFI_IMAGE_ENTRY_POINT Entry = nullptr;

  // What the image exports as ImagePackageList, if anything: the stand-in for an HII resource section.
  const void* PackageList = nullptr;

  std::span<const UINT8> Extent;
  std::vector<std::span<const UINT8>> Globals;

 private:
  Descriptor mFile;  // stays open, for its name is what tells this load from others
  void* mLibrary = nullptr;
};
