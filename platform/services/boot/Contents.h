// What the firmware volume holds.
#pragma once

#include <string_view>

#include "platform/services/pcd/PlatformDatabase.h"
#include "uefi/DevicePath.h"

enum class FileKind {
  Service,      // A driver of the platform's, built into services/.
  Layer,        // The same, but it stands on a driver of images/, so it starts among them.
  Driver,       // Built into images/.
  Application,  // Built into images/.
};

struct FirmwareFile {
  std::string_view Name;
  EFI_GUID Guid;
  FileKind Kind;
  std::span<const UINT8> Raw;
};

inline constexpr EFI_GUID kFirmwareVolumeName = "0EDB13BF-4173-48A8-A1F4-5DDE7CDDAFA1"_guid;

struct FirmwareFilePath {
  MEDIA_FW_VOL_DEVICE_PATH Volume{.FvName = kFirmwareVolumeName};
  MEDIA_FW_VOL_FILEPATH_DEVICE_PATH File;
  END_DEVICE_PATH End;
};

// Services and drivers start in this order, each after those that it needs. A file that was not built is left out.
inline constexpr FirmwareFile kFirmwareFiles[] = {
    {"CoreServices", "074D3E08-5D43-4951-BDFD-8A21E4EAEF58"_guid, FileKind::Service},
    {"VariableLock", "5D0E6A41-7B2C-4F93-8C15-A94E3B70D6C8"_guid, FileKind::Service},
    {"PlatformRecords", "C83E5B17-42A9-4D60-9F7E-1B06D4A8E352"_guid, FileKind::Service},
    {"AcpiTables", "8E4A1D27-5B3C-4F60-A9D2-61C7E0B84F35"_guid, FileKind::Service},
    {"HiiServices", "5B0F6A2E-93C4-4D71-8E58-C1A7D3402F96"_guid, FileKind::Service},
    {"FormBrowser", "C3817E5A-24D9-4B6F-9A03-6E5F1B8D72C4"_guid, FileKind::Service},
    {"Network", "9A4E27D1-6C3B-4F85-B0D2-7E18C5A93F60"_guid, FileKind::Service},
    {"Decompress", "7E6F0B4A-27BE-44BD-9E06-5024FC991699"_guid, FileKind::Service},
    {"ScsiDisk", "C1E97B40-2A6D-4E83-9F15-7D04B3A6E829"_guid, FileKind::Service},

    {"Tuneboard", kTuneboardFileGuid, FileKind::Driver, kBootServicesPcdDatabase},
    {"Formwright", "49C2B9CB-8E65-425F-B1D6-AE8563BA118B"_guid, FileKind::Driver},
    {"Tagmaster", "B2761223-2F72-433E-8FE0-CC15C42EDE4B"_guid, FileKind::Driver},
    {"Netherd", "E6199B7C-9DAF-4257-B991-8A48BAF2A9D7"_guid, FileKind::Driver},
    {"Transport", "3F6B21C4-8D9E-4A57-B0E3-52C7A81D96F4"_guid, FileKind::Layer},
    {"Diskreach", "D988A2FE-C2C3-4C52-ADA8-CAC28B34FDD5"_guid, FileKind::Driver},

    {"Shell", "7C04A583-9E3E-4F1C-AD65-E05268D0B4D1"_guid, FileKind::Application},
    {"Frontdesk", "462CAA21-7614-4503-836E-8AB6F4662331"_guid, FileKind::Application},
};
