// What the driver asks of the settings side: the port's identity and stored settings, the form and its list of
// ports, the initiator-name protocol, and DHCP.
#pragma once

#include "diskreach/config/Settings.h"
#include "lib/base/Text.h"
#include "uefi/protocol/IscsiInitiatorName.h"

// The MAC address and VLAN id of a network port, and the text that names its variables.
struct IscsiPortIdentity {
  EFI_MAC_ADDRESS Mac{};
  UINT8 MacLength = 0;
  UINT16 VlanId = 0;
  Text MacText;  // "52-54-00-12-34-56", and "\0005" for VLAN 5.
};
Result<IscsiPortIdentity> ReadPortIdentity(EFI_HANDLE Controller);

// The stored settings of a port, terminated and checked. EFI_NOT_FOUND when there are none.
Result<IscsiPortSettings> ReadPortSettings(const IscsiPortIdentity& Port);
Result<IscsiChapSettings> ReadChapSettings(const IscsiPortIdentity& Port);

// The protocol that the entry installs on the image handle.
extern EFI_ISCSI_INITIATOR_NAME_PROTOCOL gIscsiInitiatorName;

// The configuration form set: published at entry, once the HII services have been located, and withdrawn at unload.
// Withdrawing fails, and keeps the form, while its handle cannot be given up.
EFI_STATUS PublishIscsiForm(EFI_HANDLE Image);
EFI_STATUS WithdrawIscsiForm();
// Adds a started port to the form, or removes a stopped one.
EFI_STATUS RefreshPortList(EFI_HANDLE Controller, bool Add);

// The length of a contiguous subnet mask; 0 for any other.
UINT8 CountSubnetPrefixBits(EFI_IPv4_ADDRESS Mask);

// Asks DHCP for the initiator's address, and for the target too when the settings say so. What it learns goes into
// Config, never into the stored settings.
EFI_STATUS ConfigureByDhcp(EFI_HANDLE Image, EFI_HANDLE Controller, IscsiSessionConfig& Config);
