// The VLAN configuration protocol of one adapter, and the variable that keeps its VLANs.
#pragma once

#include "lib/base/Protocol.h"
#include "lib/base/Text.h"
#include "lib/net/Headers.h"
#include "uefi/protocol/VlanConfig.h"

class Adapter;

// The variable is an array of these. Its name is the adapter's MAC text and its vendor the protocol's GUID.
struct VlanEntry {
  UINT16 Control;  // As in the tag.

  UINT16 Id() const { return Control & VlanTag::kIdMask; }
  UINT8 Priority() const { return Control >> VlanTag::kPriorityShift; }
};

// The untagged interface stays whatever VLANs there are. VLAN 0 is that interface: it only adds a priority tag.
class VlanTable : public EFI_VLAN_CONFIG_PROTOCOL, Pinned {
 public:
  explicit VlanTable(Adapter& Owner);

  EFI_STATUS Open();
  EFI_STATUS Close() { return mInstalled.Uninstall(); }

  std::span<const VlanEntry> Entries() const { return mEntries; }
  const VlanEntry* Find(UINT16 VlanId) const;

 private:
  EFI_STATUS Set(UINT16 VlanId, UINT8 Priority);
  EFI_STATUS List(const UINT16* VlanId, UINT16* NumberOfVlan, EFI_VLAN_FIND_DATA** Entries) const;
  EFI_STATUS Remove(UINT16 VlanId);

  EFI_STATUS Load();
  EFI_STATUS Store(Vector<VlanEntry> Entries);

  Adapter& mAdapter;
  Text mVariableName;
  Vector<VlanEntry> mEntries;
  InstalledProtocol mInstalled;
};
