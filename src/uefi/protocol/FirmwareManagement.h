// The firmware images that a device holds (UEFI 23.1).
#pragma once

#include "uefi/Status.h"

struct EFI_FIRMWARE_IMAGE_DESCRIPTOR {
  UINT8 ImageIndex;
  alignas(UINT32) EFI_GUID ImageTypeId;
  UINT64 ImageId;
  const CHAR16* ImageIdName;
  UINT32 Version;
  const CHAR16* VersionName;
  UINTN Size;
  UINT64 AttributesSupported;
  UINT64 AttributesSetting;
  UINT64 Compatibilities;
  UINT32 LowestSupportedImageVersion;  // From version 2.
  UINT32 LastAttemptVersion;           // These from version 3.
  UINT32 LastAttemptStatus;
  UINT64 HardwareInstance;
};
static_assert(sizeof(EFI_FIRMWARE_IMAGE_DESCRIPTOR) == 112 &&
              offsetof(EFI_FIRMWARE_IMAGE_DESCRIPTOR, ImageTypeId) == 4);

// The images only ask what there is; the members that they never call are left without a type.
struct EFI_FIRMWARE_MANAGEMENT_PROTOCOL {
  static constexpr EFI_GUID Guid = "86C77A67-0B97-4633-A187-49104D0685C7"_guid;

  EFI_STATUS (*GetImageInfo)(EFI_FIRMWARE_MANAGEMENT_PROTOCOL* This, UINTN* ImageInfoSize, void* ImageInfo,
                             UINT32* DescriptorVersion, UINT8* DescriptorCount, UINTN* DescriptorSize,
                             UINT32* PackageVersion, CHAR16** PackageVersionName);
  void* GetImage;
  void* SetImage;
  void* CheckImage;
  void* GetPackageInfo;
  void* SetPackageInfo;
};
static_assert(sizeof(EFI_FIRMWARE_MANAGEMENT_PROTOCOL) == 48);
