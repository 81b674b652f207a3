// The iSCSI Boot Firmware Table, through which the operating system finds the initiator, its ports and their
// targets again. Its layout is the published iBFT, revision 1.
#pragma once

#include "uefi/Acpi.h"
#include "uefi/Types.h"

#pragma pack(push, 1)

struct IbftStructureHeader {
  UINT8 Id;
  UINT8 Version;
  UINT16 Length;
  UINT8 Index;
  UINT8 Flags;
};

// A text in the string area: its length without the NUL that follows it, and where it is in the table.
struct IbftString {
  UINT16 Length;
  UINT16 Offset;
};

// The control structure's NIC and target offsets follow it, one pair for each port.
struct IbftControl {
  IbftStructureHeader Header;
  UINT16 Extensions;
  UINT16 InitiatorOffset;
};

struct IbftPortOffsets {
  UINT16 Nic;
  UINT16 Target;
};

struct IbftInitiator {
  IbftStructureHeader Header;
  EFI_IPv6_ADDRESS IsnsServer;
  EFI_IPv6_ADDRESS SlpServer;
  EFI_IPv6_ADDRESS PrimaryRadiusServer;
  EFI_IPv6_ADDRESS SecondaryRadiusServer;
  IbftString Name;
};

struct IbftNic {
  IbftStructureHeader Header;
  EFI_IPv6_ADDRESS Address;
  UINT8 PrefixLength;
  UINT8 Origin;
  EFI_IPv6_ADDRESS Gateway;
  EFI_IPv6_ADDRESS PrimaryDns;
  EFI_IPv6_ADDRESS SecondaryDns;
  EFI_IPv6_ADDRESS DhcpServer;
  UINT16 VlanId;
  UINT8 Mac[6];
  UINT16 PciLocation;  // Bus, device and function, as bus x 256 + device x 8 + function.
  IbftString HostName;
};

struct IbftTarget {
  IbftStructureHeader Header;
  EFI_IPv6_ADDRESS Address;
  UINT16 Port;
  UINT8 Lun[8];
  UINT8 ChapType;
  UINT8 NicAssociation;
  IbftString Name;
  IbftString ChapName;
  IbftString ChapSecret;
  IbftString ReverseChapName;
  IbftString ReverseChapSecret;
};

#pragma pack(pop)

static_assert(sizeof(IbftControl) == 10);
static_assert(sizeof(IbftInitiator) == 74);
static_assert(sizeof(IbftNic) == 102 && __builtin_offsetof(IbftNic, VlanId) == 88);
static_assert(sizeof(IbftTarget) == 54 && __builtin_offsetof(IbftTarget, ChapType) == 32);

inline constexpr UINT32 kIbftSignature = SIGNATURE_32("iBFT");
inline constexpr UINTN kIbftHeaderSize = 48;  // The ACPI header, then 12 reserved bytes.
inline constexpr UINTN kIbftSize = 2048;

// Builds the table afresh from the ports that are logged in and installs it in place of the one before. With no
// such port there is no table. A step that fails leaves it at that.
void InstallBootFirmwareTable();
