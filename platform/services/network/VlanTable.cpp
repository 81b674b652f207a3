// Creating, listing, removing and storing VLANs.
#include "platform/services/network/VlanTable.h"

#include "lib/base/Variable.h"
#include "lib/net/Interface.h"
#include "platform/services/network/Adapter.h"

namespace {

// Keeps one adapter's VLANs in step in three places: the list in memory, a non-volatile variable
// and the adapter's interfaces. Open loads the variable before it installs the protocol, so the
// first caller already finds the stored list. Set and Remove prepare a changed copy of the list,
// change the interface, and hand the copy to Store, which replaces the list only after the
// variable is written.
constexpr UINT16 kMaxVlanId = 4094;
constexpr UINT8 kMaxPriority = 7;

}  // namespace

VlanTable::VlanTable(Adapter& Owner)
    : EFI_VLAN_CONFIG_PROTOCOL{.Set = Method<&VlanTable::Set>,
                               .Find = Method<&VlanTable::List>,
                               .Remove = Method<&VlanTable::Remove>},
      mAdapter(Owner) {}

EFI_STATUS VlanTable::Open() {
  // Load reads the variable by this name, so it has to be set first.
  mVariableName = TRY(FormatMacString(mAdapter.Controller));
  TRY(Load());
  mInstalled = TRY(InstalledProtocol::Install<EFI_VLAN_CONFIG_PROTOCOL>(mAdapter.Controller, this));
  return EFI_SUCCESS;
}

const VlanEntry* VlanTable::Find(UINT16 VlanId) const {
  const VlanEntry* const Found =
      std::find_if(mEntries.begin(), mEntries.end(), [VlanId](const VlanEntry& Entry) { return Entry.Id() == VlanId; });
  return Found != mEntries.end() ? Found : nullptr;
}

EFI_STATUS VlanTable::Set(UINT16 VlanId, UINT8 Priority) {
  if (VlanId > kMaxVlanId || Priority > kMaxPriority)
    return EFI_INVALID_PARAMETER;
  const VlanEntry* const Old = Find(VlanId);
  // In the layout of the 802.1Q tag, priority 3 on VLAN 100 gives 0x6064.
  const VlanEntry New{static_cast<UINT16>(Priority << VlanTag::kPriorityShift | VlanId)};
  auto Changed = TRY(Vector<VlanEntry>::CopyOf(mEntries));
  // Old points into mEntries, so its distance from the start is also the index of the same VLAN in
  // the copy.
  if (Old != nullptr)
    Changed[Old - mEntries.data()] = New;
  else
    TRY(Changed.Append(New));

  TRY(mAdapter.AddInterface(VlanId));
  const EFI_STATUS Status = Store(std::move(Changed));
  // Only an interface that this call brought in is taken back. A VLAN that was listed before, and
  // VLAN 0, keep theirs.
  if (EFI_ERROR(Status) && Old == nullptr && VlanId != 0)
    mAdapter.RemoveInterface(VlanId);
  return Status;
}

EFI_STATUS VlanTable::List(const UINT16* VlanId, UINT16* NumberOfVlan, EFI_VLAN_FIND_DATA** Entries) const {
  if ((VlanId != nullptr && *VlanId > kMaxVlanId) || NumberOfVlan == nullptr || Entries == nullptr)
    return EFI_INVALID_PARAMETER;
  *NumberOfVlan = 0;
  *Entries = nullptr;
  // The outputs are already zero and null, so a failed Append leaves the caller no array to free.
  Vector<EFI_VLAN_FIND_DATA> Matches;
  for (const VlanEntry& Entry : mEntries) {
    if (VlanId == nullptr || *VlanId == Entry.Id())
      TRY(Matches.Append({Entry.Id(), Entry.Priority()}));
  }
  *NumberOfVlan = Matches.size();
  *Entries = Matches.Release();
  return *NumberOfVlan != 0 ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_STATUS VlanTable::Remove(UINT16 VlanId) {
  if (VlanId > kMaxVlanId)
    return EFI_INVALID_PARAMETER;
  if (Find(VlanId) == nullptr)
    return EFI_NOT_FOUND;
  // The copy is made before the interface goes, so running out of memory here changes nothing.
  auto Changed = TRY(Vector<VlanEntry>::CopyOf(mEntries));
  Changed.EraseIf([VlanId](const VlanEntry& Entry) { return Entry.Id() == VlanId; });

  if (VlanId != 0)
    TRY(mAdapter.RemoveInterface(VlanId));
  const EFI_STATUS Status = Store(std::move(Changed));
  if (EFI_ERROR(Status))
    mAdapter.AddInterface(VlanId);
  return Status;
}

// Entries that Set could not have made are passed over.
EFI_STATUS VlanTable::Load() {
  const Result<Buffer> Stored = PlatVariableReadAlloc(mVariableName.CStr(), Guid);
  // A variable that is missing or can't be read means an empty list, and Open goes on. Only a lack
  // of memory stops it.
  if (!Stored)
    return Stored.error() == EFI_OUT_OF_RESOURCES ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
  const RaisedTpl Lock(TPL_CALLBACK);
  for (const VlanEntry& Entry : ViewAsArray<VlanEntry>(*Stored)) {
    if (Entry.Id() <= kMaxVlanId && Find(Entry.Id()) == nullptr)
      TRY(mEntries.Append(Entry));
  }
  return EFI_SUCCESS;
}

EFI_STATUS VlanTable::Store(Vector<VlanEntry> Entries) {
  // Writing no bytes deletes the variable. When the list is empty, EFI_NOT_FOUND therefore means
  // that there was nothing to delete, which is as good as success.
  const EFI_STATUS Status = WriteVariable(mVariableName.CStr(), Guid, kVariableNvBs, BytesOfElements(Entries));
  if (Status != EFI_NOT_FOUND || !Entries.empty())
    TRY(Status);
  // The raised TPL covers just the exchange of the list, so that an event at TPL_CALLBACK can't
  // see it half moved.
  const RaisedTpl Lock(TPL_CALLBACK);
  mEntries = std::move(Entries);
  return EFI_SUCCESS;
}
