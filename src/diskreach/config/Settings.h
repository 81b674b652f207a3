// What a port's iSCSI settings look like where they are kept: the two variables named by its MAC text, the list of
// ports known to the form, and the initiator name. These layouts are stored, so they never change.
#pragma once

#include "uefi/RuntimeServices.h"

// The vendor of a port's settings variable and of "I_NAME".
inline constexpr EFI_GUID kIscsiSettingsVendor = "59324945-EC44-4C0D-B1CD-9DB139DF070C"_guid;
// The vendor of a port's CHAP variable.
inline constexpr EFI_GUID kIscsiChapVendor = "786EC0AC-65AE-4D1B-B137-0D110A483797"_guid;
// The form set, and the vendor of "iSCSIDeviceList".
inline constexpr EFI_GUID kIscsiFormSetGuid = "6456ED61-3579-41C9-8A26-0A0BD62B78FC"_guid;

inline constexpr UINT32 kIscsiVariableAttributes = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;

// Names, with their NUL.
inline constexpr UINTN kIscsiNameSize = 224;
inline constexpr UINTN kChapNameSize = 127;
inline constexpr UINTN kChapSecretSize = 17;
inline constexpr UINT16 kIscsiDefaultTargetPort = 3260;

#pragma pack(push, 1)

struct IscsiPortSettings {
  BOOLEAN Enabled;
  BOOLEAN InitiatorByDhcp;
  EFI_IPv4_ADDRESS InitiatorAddress;
  EFI_IPv4_ADDRESS SubnetMask;
  EFI_IPv4_ADDRESS Gateway;
  BOOLEAN TargetByDhcp;
  CHAR8 TargetName[kIscsiNameSize];
  EFI_IPv4_ADDRESS TargetAddress;
  UINT16 TargetPort;
  UINT8 BootLun[8];  // Four big-endian 16-bit groups.
  UINT8 Isid[6];
};
static_assert(sizeof(IscsiPortSettings) == 259);
static_assert(__builtin_offsetof(IscsiPortSettings, TargetName) == 15);
static_assert(__builtin_offsetof(IscsiPortSettings, BootLun) == 245);

enum IscsiChapType : UINT8 { kChapNone = 0, kChapOneWay = 1, kChapMutual = 2 };

struct IscsiChapSettings {
  UINT8 CHAPType;  // IscsiChapType
  CHAR8 CHAPName[kChapNameSize];
  CHAR8 CHAPSecret[kChapSecretSize];
  CHAR8 ReverseCHAPName[kChapNameSize];
  CHAR8 ReverseCHAPSecret[kChapSecretSize];
};
static_assert(sizeof(IscsiChapSettings) == 289);
static_assert(__builtin_offsetof(IscsiChapSettings, ReverseCHAPSecret) == 272);

// One port of "iSCSIDeviceList", which begins with a count byte.
struct IscsiNicListEntry {
  UINT8 Mac[32];  // Only the first MacLength bytes count.
  UINT8 MacLength;
  UINT16 VlanId;
};
static_assert(sizeof(IscsiNicListEntry) == 35);

#pragma pack(pop)

// A session's copy of its port's settings, with what DHCP told besides. Only the settings part is ever stored.
struct IscsiSessionConfig {
  IscsiPortSettings Settings;
  EFI_IPv4_ADDRESS PrimaryDns;
  EFI_IPv4_ADDRESS SecondaryDns;
  EFI_IPv4_ADDRESS DhcpServer;
};
