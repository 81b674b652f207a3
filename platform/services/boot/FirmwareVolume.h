// The read-only firmware volume, made of files that the machine's loader supplies.
#pragma once

#include "lib/base/Memory.h"
#include "platform/services/boot/Contents.h"
#include "uefi/BootServices.h"
#include "uefi/protocol/FirmwareVolume2.h"

class FileSource {
 public:
  // The bytes of a file of the build directory, such as "images/Shell.efi"; none when there is no such file.
  // They stay valid for as long as the source does.
  virtual ConstByteSpan Read(std::string_view Path) = 0;

 protected:
  ~FileSource() = default;
};

// A file has up to three sections: NAME.efi as its image, its name, and its row's raw data. Nothing is read from
// the source before it is asked for.
class FirmwareVolume : public EFI_FIRMWARE_VOLUME2_PROTOCOL {
 public:
  FirmwareVolume(EFI_BOOT_SERVICES& Services, FileSource& Source);

  // None when the file is absent.
  ConstByteSpan Image(const FirmwareFile& File);

 private:
  EFI_STATUS CopyFile(const EFI_GUID* Name, void** Buffer, UINTN* BufferSize, EFI_FV_FILETYPE* Type,
                      EFI_FV_FILE_ATTRIBUTES* Attributes, UINT32* Authentication);
  EFI_STATUS CopySection(const EFI_GUID* Name, EFI_SECTION_TYPE Type, UINTN Instance, void** Buffer, UINTN* BufferSize,
                         UINT32* Authentication);
  EFI_STATUS NextFile(void* Key, EFI_FV_FILETYPE* Type, EFI_GUID* Name, EFI_FV_FILE_ATTRIBUTES* Attributes,
                      UINTN* Size);

  const FirmwareFile* Find(const EFI_GUID& Name);
  EFI_STATUS PrepareBuffer(UINTN Size, void** Buffer, UINTN* BufferSize);

  EFI_BOOT_SERVICES& mServices;
  FileSource& mSource;
};
