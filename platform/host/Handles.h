// The handle database (UEFI 7.3): which protocols each handle carries, and who has them open.
#pragma once

#include <cstdarg>
#include <list>
#include <map>
#include <span>
#include <vector>

#include "platform/host/Owner.h"
#include "uefi/BootServices.h"

// Keeps the protocols of each handle in one map and, in a second, the handles of each protocol by
// a rising serial, which gives lookups their order and lets registrations resume where they
// stopped. Installing and reinstalling go through Announce, which renews the serial and queues
// events that run once the tables are consistent. Removal passes through Release first, which asks
// drivers to disconnect. Those drivers and notifications can call back in, so pointers to records
// must be fetched again afterwards.
class Machine;

class HandleDatabase {
 public:
  struct Installed {
    EFI_GUID Guid;
    // Belongs to whoever installed it; the database stores the pointer and never frees it.
    void* Interface;
    Owner Holder;
    UINT64 Serial;  // rises with every install and reinstall
    // One entry for each distinct agent, controller and attributes; repeats raise its OpenCount.
    std::vector<EFI_OPEN_PROTOCOL_INFORMATION_ENTRY> Opens;
  };

  explicit HandleDatabase(Machine& Host) : mMachine(Host) {}

  EFI_STATUS Install(EFI_HANDLE* Handle, const EFI_GUID* Guid, EFI_INTERFACE_TYPE Type, const void* Interface);
  EFI_STATUS Reinstall(EFI_HANDLE Handle, const EFI_GUID* Guid, const void* Old, const void* New);
  EFI_STATUS Uninstall(EFI_HANDLE Handle, const EFI_GUID* Guid, const void* Interface);
  EFI_STATUS InstallMultiple(EFI_HANDLE* Handle, std::va_list Arguments);
  EFI_STATUS UninstallMultiple(EFI_HANDLE Handle, std::va_list Arguments);
  EFI_STATUS RegisterProtocolNotify(const EFI_GUID* Guid, EFI_EVENT Event, void** Key);

  EFI_STATUS HandleProtocol(EFI_HANDLE Handle, const EFI_GUID* Guid, void** Interface);
  EFI_STATUS OpenProtocol(EFI_HANDLE Handle, const EFI_GUID* Guid, void** Interface, EFI_HANDLE Agent,
                          EFI_HANDLE Controller, UINT32 Attributes);
  EFI_STATUS CloseProtocol(EFI_HANDLE Handle, const EFI_GUID* Guid, EFI_HANDLE Agent, EFI_HANDLE Controller);
  EFI_STATUS OpenProtocolInformation(EFI_HANDLE Handle, const EFI_GUID* Guid,
                                     EFI_OPEN_PROTOCOL_INFORMATION_ENTRY** Entries, UINTN* Count);

  EFI_STATUS ProtocolsPerHandle(EFI_HANDLE Handle, EFI_GUID*** Guids, UINTN* Count);
  EFI_STATUS LocateHandle(EFI_LOCATE_SEARCH_TYPE Search, const EFI_GUID* Guid, void* Key, UINTN* Size,
                          EFI_HANDLE* Buffer);
  EFI_STATUS LocateHandleBuffer(EFI_LOCATE_SEARCH_TYPE Search, const EFI_GUID* Guid, void* Key, UINTN* Count,
                                EFI_HANDLE** Buffer);
  EFI_STATUS LocateProtocol(const EFI_GUID* Guid, void* Key, void** Interface);
  EFI_STATUS LocateDevicePath(const EFI_GUID* Guid, const EFI_DEVICE_PATH_PROTOCOL** Path, EFI_HANDLE* Device);

  // A handle exists exactly as long as it carries a protocol.
  bool Exists(EFI_HANDLE Handle) const { return mHandles.contains(Handle); }
  // The pointer leads into the handle's vector, so installing or removing a protocol on that
  // handle may invalidate it.
  Installed* Find(EFI_HANDLE Handle, const EFI_GUID& Guid);

  // Protocol needs a static Guid member, which must belong to the type, because the cast is
  // unchecked. Null can mean a missing protocol or a null interface.
  template <class Protocol>
  Protocol* Get(EFI_HANDLE Handle) {
    const Installed* Found = Find(Handle, Protocol::Guid);
    return Found ? static_cast<Protocol*>(Found->Interface) : nullptr;
  }

  // The handles that carry a protocol, in the order in which they got it.
  std::vector<EFI_HANDLE> With(const EFI_GUID& Guid) const;

  // The opens of all of a handle's protocols that have one of the attributes.
  std::vector<EFI_OPEN_PROTOCOL_INFORMATION_ENTRY> Opens(EFI_HANDLE Handle, UINT32 Attributes) const;

  void ForgetRegistrations(EFI_EVENT Event);
  // Drops the agent's opens on all handles without calling any driver.
  void ForgetOpensBy(EFI_HANDLE Agent);

  const std::map<EFI_HANDLE, std::vector<Installed>>& Records() const { return mHandles; }

 private:
  // Orders GUIDs by their bytes in memory, which serves only to give the map a consistent order.
  struct GuidOrder {
    bool operator()(const EFI_GUID& Left, const EFI_GUID& Right) const {
      return __builtin_memcmp(&Left, &Right, sizeof(EFI_GUID)) < 0;
    }
  };
  struct Registration {
    EFI_GUID Guid;
    EFI_EVENT Event;
    // The serial of the last handle delivered. It starts at 0, below every real serial.
    UINT64 LastSeen;
  };
  using Pair = std::pair<const EFI_GUID*, const void*>;

  EFI_STATUS Add(EFI_HANDLE* Handle, const EFI_GUID& Guid, const void* Interface, Owner Holder);
  void Remove(EFI_HANDLE Handle, const EFI_GUID& Guid);
  // Requires RunNotifications afterwards, once references into the records are no longer needed.
  void Announce(EFI_HANDLE Handle, Installed& Protocol);
  EFI_STATUS Release(EFI_HANDLE Handle, const EFI_GUID* Guid, const void* Interface);
  void StopDriversOf(EFI_HANDLE Handle, const EFI_GUID& Guid);
  EFI_STATUS Claim(EFI_HANDLE Handle, const EFI_GUID& Guid, const EFI_OPEN_PROTOCOL_INFORMATION_ENTRY& Request);
  bool AreValid(EFI_HANDLE Handle, const EFI_OPEN_PROTOCOL_INFORMATION_ENTRY& Request) const;
  bool IsPathTaken(const EFI_DEVICE_PATH_PROTOCOL* Path);
  EFI_STATUS Search(EFI_LOCATE_SEARCH_TYPE Type, const EFI_GUID* Guid, void* Key, std::vector<EFI_HANDLE>& Found);
  Registration* FindRegistration(void* Key);
  void MarkSeen(EFI_LOCATE_SEARCH_TYPE Type, void* Key, EFI_HANDLE Handle);

  Machine& mMachine;
  std::map<EFI_HANDLE, std::vector<Installed>> mHandles;
  // For each protocol, its handles by serial. A key is never removed: ProtocolsPerHandle hands out its address.
  std::map<EFI_GUID, std::map<UINT64, EFI_HANDLE>, GuidOrder> mProtocols;
  // A list, because the address of an element is the key its caller holds, and it must survive
  // later additions and removals.
  std::list<Registration> mRegistrations;
  // Only ever rises, so numbers are not reused.
  UINTN mLastHandle = 0x1000'0000;
  UINT64 mLastSerial = 0;
};
