// The image services (UEFI 7.4).
#pragma once

#include <array>
#include <list>

#include "platform/host/Module.h"
#include "platform/host/Owner.h"
#include "uefi/protocol/LoadedImage.h"

class Machine;

class ImageServices {
 public:
  enum class State { Loaded, Running, Resident };

  struct Record {
    Owner Id;
    std::unique_ptr<Module> Code;
    std::vector<UINT8> Path;
    EFI_LOADED_IMAGE_PROTOCOL Loaded{};
    EFI_HANDLE Handle = nullptr;
    State Stage = State::Loaded;
  };

  explicit ImageServices(Machine& Host);

  EFI_STATUS LoadImage(BOOLEAN BootPolicy, EFI_HANDLE Parent, const EFI_DEVICE_PATH_PROTOCOL* Path, const void* Source,
                       UINTN SourceSize, EFI_HANDLE* Handle);
  EFI_STATUS StartImage(EFI_HANDLE Handle, UINTN* ExitDataSize, CHAR16** ExitData);
  EFI_STATUS Exit(EFI_HANDLE Handle, EFI_STATUS Status, UINTN ExitDataSize, CHAR16* ExitData);
  EFI_STATUS UnloadImage(EFI_HANDLE Handle);

  // The image that stands for the machine itself, parent of those that it loads.
  EFI_HANDLE FirmwareHandle() const { return mFirmwareHandle; }

  // The image that the code belongs to, or else Owner::Program.
  Owner OwnerOf(const void* Code) const;
  const std::string& NameOf(Owner Id) const { return mNames.at(static_cast<UINTN>(Id)); }

  // In the order of loading.
  const std::list<Record>& Records() const { return mImages; }

 private:
  Record* Find(EFI_HANDLE Handle);
  void Describe(Record& Image, EFI_HANDLE Parent, const EFI_DEVICE_PATH_PROTOCOL* Path);
  void Discard(Record& Image);

  Machine& mMachine;
  EFI_LOADED_IMAGE_PROTOCOL mFirmware;
  EFI_HANDLE mFirmwareHandle = nullptr;
  std::list<Record> mImages;
  // Every service call asks whose code called it, so the images found last are kept by the page of the call.
  static constexpr size_t kFoundPages = 64;
  mutable std::array<const Record*, kFoundPages> mFound{};
  std::vector<std::string> mNames{"the firmware", "the program"};
  EFI_HANDLE mRunning = nullptr;
};
