// "iSCSIDeviceList": the ports that were there when the form was last opened. The settings of a port that has gone
// since are deleted with it, so that they do not wait for a card that will never come back.
#include "diskreach/config/ConfigForm.h"
#include "diskreach/config/PortStore.h"
#include "diskreach/config/TextForms.h"
#include "lib/base/Variable.h"
#include "lib/net/Interface.h"
#include "uefi/protocol/ManagedNetwork.h"

namespace {

constexpr CHAR16 kNicListVariable[] = u"iSCSIDeviceList";

bool SamePort(const IscsiNicListEntry& First, const IscsiNicListEntry& Second) {
  return First.MacLength == Second.MacLength && First.VlanId == Second.VlanId &&
         PlatMemCompare(First.Mac, Second.Mac, First.MacLength) == 0;
}

// Every port there is, or nothing when one of them cannot be told: a port missing from the list would lose its
// settings.
Result<Vector<IscsiNicListEntry>> ListCurrentPorts() {
  Vector<IscsiNicListEntry> Ports;
  const auto Handles = LocateHandles(EFI_MANAGED_NETWORK_PROTOCOL::ServiceBindingGuid);
  if (!Handles)
    return Handles.error() == EFI_NOT_FOUND ? Result<Vector<IscsiNicListEntry>>(std::move(Ports))
                                            : Failure(Handles.error());
  for (const EFI_HANDLE Handle : *Handles) {
    const HardwareAddress Mac = TRY(ReadMacAddress(Handle));
    IscsiNicListEntry Entry{.MacLength = static_cast<UINT8>(Mac.Size), .VlanId = ReadVlanId(Handle)};
    PlatMemCopy(Entry.Mac, Mac.Address.Addr, Mac.Size);
    if (std::ranges::none_of(Ports, [&](const IscsiNicListEntry& Listed) { return SamePort(Listed, Entry); }))
      TRY(Ports.Append(Entry));
  }
  return Ports;
}

// The stored list holds as many whole entries as its count and its size allow.
std::span<const IscsiNicListEntry> StoredEntries(const Buffer& Stored) {
  if (Stored.empty())
    return {};
  const auto Entries = ViewAsArray<IscsiNicListEntry>(ConstByteSpan(Stored).subspan(1));
  return Entries.first(std::min<UINTN>(Stored[0], Entries.size()));
}

void ForgetGonePorts(std::span<const IscsiNicListEntry> Stored, const Vector<IscsiNicListEntry>& Current) {
  for (const IscsiNicListEntry& Old : Stored) {
    const bool Gone = Old.MacLength != 0 && Old.MacLength <= sizeof(Old.Mac) &&
                      std::ranges::none_of(Current, [&](const IscsiNicListEntry& Now) { return SamePort(Now, Old); });
    if (Gone)
      DeletePortVariables(FormatPortName({Old.Mac, Old.MacLength}, Old.VlanId));
  }
}

}  // namespace

EFI_STATUS RefreshNicList() {
  const Vector<IscsiNicListEntry> Current = TRY(ListCurrentPorts());
  const Result<Buffer> Stored = PlatVariableReadAlloc(kNicListVariable, kIscsiFormSetGuid);
  // A list that cannot be read tells nothing of what has gone, so the variables stay.
  if (Stored)
    ForgetGonePorts(StoredEntries(*Stored), Current);

  // The count is one byte: ports past the 255th are not listed, but theirs are not taken for gone either.
  const auto Listed = std::span(Current.begin(), Current.end()).first(std::min<UINTN>(Current.size(), MAX_UINT8));
  Buffer List;
  TRY(List.Append(static_cast<UINT8>(Listed.size())));
  TRY(List.AppendAll(BytesOfElements(Listed)));
  return WriteVariable(kNicListVariable, kIscsiFormSetGuid, kIscsiVariableAttributes, List);
}
