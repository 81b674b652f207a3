// The handle database. A call into a driver may change anything in it, so no record is kept across one.
#include "platform/host/Handles.h"

#include <algorithm>

#include "lib/base/DevicePath.h"
#include "platform/host/Machine.h"

namespace {

using OpenEntry = EFI_OPEN_PROTOCOL_INFORMATION_ENTRY;

// One flag of this set is enough to keep an interface in place: Release refuses while an open with
// any of them remains. Opens by handle, get or test do not hold it and are simply dropped.
constexpr UINT32 kByDriver = EFI_OPEN_PROTOCOL_BY_DRIVER;
constexpr UINT32 kExclusive = EFI_OPEN_PROTOCOL_EXCLUSIVE;
constexpr UINT32 kHolding = kByDriver | kExclusive | EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER;

// True when an open shares at least one bit with Attributes, so a driver's exclusive open answers
// to kByDriver as well as to kExclusive.
bool AnyHas(std::span<const OpenEntry> Opens, UINT32 Attributes) {
  return std::ranges::any_of(Opens, [=](const OpenEntry& Open) { return (Open.Attributes & Attributes) != 0; });
}

// Two opens are the same only if agent, controller and attributes all agree; OpenCount plays no
// part. The result points into the caller's vector and lasts only until that vector changes.
OpenEntry* FindSame(std::span<OpenEntry> Opens, const OpenEntry& Request) {
  const auto Found = std::ranges::find_if(Opens, [&](const OpenEntry& Open) {
    return Open.AgentHandle == Request.AgentHandle && Open.ControllerHandle == Request.ControllerHandle &&
           Open.Attributes == Request.Attributes;
  });
  return Found == Opens.end() ? nullptr : &*Found;
}

// The list ends at a null GUID and nowhere else, so a null interface in the middle is an ordinary
// value. The GUID has to be read first, since the interface follows it in the argument list.
auto TakePairs(std::va_list Arguments) {
  std::vector<std::pair<const EFI_GUID*, const void*>> Pairs;
  while (const auto* Guid = va_arg(Arguments, const EFI_GUID*))
    Pairs.emplace_back(Guid, va_arg(Arguments, const void*));
  return Pairs;
}

// The bytes of a path's first instance, without its end node.
ConstByteSpan FirstInstance(DevicePathView Path) {
  for (const DevicePathNode Node : Path)
    if (Node.EndsInstance())
      return Path.BytesBefore(Node);
  return Path.NodeBytes();
}

}  // namespace

HandleDatabase::Installed* HandleDatabase::Find(EFI_HANDLE Handle, const EFI_GUID& Guid) {
  const auto Found = mHandles.find(Handle);
  if (Found != mHandles.end())
    for (Installed& Protocol : Found->second)
      if (Protocol.Guid == Guid)
        return &Protocol;
  return nullptr;
}

std::vector<EFI_HANDLE> HandleDatabase::With(const EFI_GUID& Guid) const {
  std::vector<EFI_HANDLE> Handles;
  if (const auto Found = mProtocols.find(Guid); Found != mProtocols.end())
    for (const auto& [Serial, Handle] : Found->second)
      Handles.push_back(Handle);
  return Handles;
}

std::vector<OpenEntry> HandleDatabase::Opens(EFI_HANDLE Handle, UINT32 Attributes) const {
  std::vector<OpenEntry> Matching;
  if (const auto Found = mHandles.find(Handle); Found != mHandles.end())
    for (const Installed& Protocol : Found->second)
      for (const OpenEntry& Open : Protocol.Opens)
        if (Open.Attributes & Attributes)
          Matching.push_back(Open);
  return Matching;
}

// Moves the handle to the end of its protocol's order by giving it a fresh serial. A new record
// still has serial 0, which is never handed out, so the erase then finds nothing. The events are
// only queued here, because a notification could change the database while Protocol still refers
// into it; callers run them afterwards.
void HandleDatabase::Announce(EFI_HANDLE Handle, Installed& Protocol) {
  auto& Carriers = mProtocols[Protocol.Guid];
  Carriers.erase(Protocol.Serial);
  Protocol.Serial = ++mLastSerial;
  Carriers.emplace(Protocol.Serial, Handle);
  for (const Registration& Registered : mRegistrations)
    if (Registered.Guid == Protocol.Guid)
      mMachine.Events.SignalLater(Registered.Event);
}

// With a null *Handle this makes a new handle, otherwise it extends one that must exist and must
// not carry the protocol yet. The first handle on a 64-bit build is 0x10000000 + 8 = 0x10000008,
// the next 0x10000010.
EFI_STATUS HandleDatabase::Add(EFI_HANDLE* Handle, const EFI_GUID& Guid, const void* Interface, Owner Holder) {
  if (*Handle && (!Exists(*Handle) || Find(*Handle, Guid)))
    return EFI_INVALID_PARAMETER;
  // A number and not an address, so that a handle that has gone is never mistaken for a later one.
  if (!*Handle)
    *Handle = reinterpret_cast<EFI_HANDLE>(mLastHandle += sizeof(UINTN));
  Announce(*Handle, mHandles[*Handle].emplace_back(Installed{Guid, const_cast<void*>(Interface), Holder}));
  return EFI_SUCCESS;
}

// Expects the protocol to be on the handle. The serial must leave mProtocols while the record can
// still be read. A handle goes with its last protocol, and from then on Exists denies it.
void HandleDatabase::Remove(EFI_HANDLE Handle, const EFI_GUID& Guid) {
  auto& Protocols = mHandles.at(Handle);
  const auto Protocol = std::ranges::find(Protocols, Guid, &Installed::Guid);
  mProtocols[Guid].erase(Protocol->Serial);
  Protocols.erase(Protocol);
  if (Protocols.empty())
    mHandles.erase(Handle);
}

EFI_STATUS HandleDatabase::Install(EFI_HANDLE* Handle, const EFI_GUID* Guid, EFI_INTERFACE_TYPE Type,
                                   const void* Interface) {
  mMachine.NoteIfExiting("installed a protocol");
  if (!Handle || !Guid || Type != EFI_NATIVE_INTERFACE)
    return EFI_INVALID_PARAMETER;
  const EFI_STATUS Status = Add(Handle, *Guid, Interface, mMachine.Caller());
  mMachine.Events.RunNotifications();
  return Status;
}

// LocateDevicePath moves this function's own copy of Path past the part that a handle already
// covers. Only if nothing is left over does a handle have the whole path; a parent device that
// covers just the beginning does not count.
bool HandleDatabase::IsPathTaken(const EFI_DEVICE_PATH_PROTOCOL* Path) {
  EFI_HANDLE Device = nullptr;
  return LocateDevicePath(&EFI_DEVICE_PATH_PROTOCOL::Guid, &Path, &Device) == EFI_SUCCESS &&
         DevicePathView(Path).empty();
}

EFI_STATUS HandleDatabase::InstallMultiple(EFI_HANDLE* Handle, std::va_list Arguments) {
  mMachine.NoteIfExiting("installed a protocol");
  if (!Handle)
    return EFI_INVALID_PARAMETER;
  const std::vector<Pair> Pairs = TakePairs(Arguments);
  // Every pair is checked before the first is added, so a failure leaves the database untouched
  // and the results of Add below need no look.
  for (auto Each = Pairs.begin(); Each != Pairs.end(); ++Each) {
    const EFI_GUID& Guid = *Each->first;
    if (Guid == EFI_DEVICE_PATH_PROTOCOL::Guid &&
        IsPathTaken(static_cast<const EFI_DEVICE_PATH_PROTOCOL*>(Each->second)))
      return EFI_ALREADY_STARTED;
    // Only the pairs before this one are searched, so a GUID that is listed twice is caught at its
    // second appearance.
    if ((*Handle && !Exists(*Handle)) || Find(*Handle, Guid) ||
        std::any_of(Pairs.begin(), Each, [&](const Pair& Earlier) { return *Earlier.first == Guid; }))
      return EFI_INVALID_PARAMETER;
  }
  // If the caller passed a null handle, the first Add fills it in and the remaining pairs join
  // that same handle.
  for (const auto& [Guid, Interface] : Pairs)
    Add(Handle, *Guid, Interface, mMachine.Caller());
  mMachine.Events.RunNotifications();
  return EFI_SUCCESS;
}

// Expects the protocol to be installed. It walks a copy of the opens, because disconnecting a
// driver may close entries of the very vector, or remove the protocol altogether.
void HandleDatabase::StopDriversOf(EFI_HANDLE Handle, const EFI_GUID& Guid) {
  for (const OpenEntry& Open : std::vector(Find(Handle, Guid)->Opens))
    if (Open.Attributes & kByDriver)
      mMachine.Drivers.DisconnectController(Handle, Open.AgentHandle, nullptr);
}

// Gets everyone to let go of an interface, or leaves them as they were.
EFI_STATUS HandleDatabase::Release(EFI_HANDLE Handle, const EFI_GUID* Guid, const void* Interface) {
  if (!Guid || !Exists(Handle))
    return EFI_INVALID_PARAMETER;
  Installed* Protocol = Find(Handle, *Guid);
  if (!Protocol || Protocol->Interface != Interface)
    return EFI_NOT_FOUND;

  // Noted before the drivers are stopped, since afterwards their entries may be gone and a refusal
  // could not tell that there is something to reconnect.
  const bool HadDrivers = AnyHas(Protocol->Opens, kByDriver);
  StopDriversOf(Handle, *Guid);
  // The drivers have run in the meantime, so the old pointer may dangle; the protocol itself may
  // have gone too.
  Protocol = Find(Handle, *Guid);
  if (!Protocol)
    return EFI_NOT_FOUND;
  // A driver that did not let go, an exclusive open or a child controller still stands in the way.
  // The drivers that did stop are connected again before the refusal is returned.
  if (AnyHas(Protocol->Opens, kHolding)) {
    if (HadDrivers)
      mMachine.Drivers.ConnectController(Handle, nullptr, nullptr, TRUE);
    return EFI_ACCESS_DENIED;
  }
  Protocol->Opens.clear();
  return EFI_SUCCESS;
}

EFI_STATUS HandleDatabase::Uninstall(EFI_HANDLE Handle, const EFI_GUID* Guid, const void* Interface) {
  mMachine.NoteIfExiting("uninstalled a protocol");
  const EFI_STATUS Status = Release(Handle, Guid, Interface);
  if (Status == EFI_SUCCESS)
    Remove(Handle, *Guid);
  return Status;
}

EFI_STATUS HandleDatabase::UninstallMultiple(EFI_HANDLE Handle, std::va_list Arguments) {
  mMachine.NoteIfExiting("uninstalled a protocol");
  // Nothing goes before all are free to go, so a refusal has no protocol, and no handle, to bring back.
  const std::vector<Pair> Pairs = TakePairs(Arguments);
  // Asked again after drivers have been stopped, because one of them may have removed or replaced
  // a protocol that is on the list.
  const auto IsInstalled = [&](const Pair& Each) {
    const Installed* Protocol = Find(Handle, *Each.first);
    return Protocol && Protocol->Interface == Each.second;
  };
  if (!std::ranges::all_of(Pairs, IsInstalled))
    return EFI_INVALID_PARAMETER;

  // Release reconnects drivers only for the protocol it was refused. This remembers that an
  // earlier pair on the list lost its drivers, so that they are brought back too.
  bool StoppedDrivers = false;
  for (const Pair& Each : Pairs) {
    const bool HasDrivers = IsInstalled(Each) && AnyHas(Find(Handle, *Each.first)->Opens, kByDriver);
    // Only a refusal ends the loop. EFI_NOT_FOUND means that the protocol went away while drivers
    // were being stopped, which is what the caller wanted anyway.
    if (Release(Handle, Each.first, Each.second) == EFI_ACCESS_DENIED) {
      if (StoppedDrivers)
        mMachine.Drivers.ConnectController(Handle, nullptr, nullptr, TRUE);
      return EFI_INVALID_PARAMETER;
    }
    StoppedDrivers |= HasDrivers;
  }
  for (const Pair& Each : Pairs)
    if (IsInstalled(Each))
      Remove(Handle, *Each.first);
  return EFI_SUCCESS;
}

// The record stays on the handle and only its interface changes, but it gets a new serial, so
// registrations see the handle again. Notifications run before the drivers are reconnected, and
// Protocol must not be used after either call.
EFI_STATUS HandleDatabase::Reinstall(EFI_HANDLE Handle, const EFI_GUID* Guid, const void* Old, const void* New) {
  mMachine.NoteIfExiting("reinstalled a protocol");
  if (const EFI_STATUS Status = Release(Handle, Guid, Old); EFI_ERROR(Status))
    return Status;
  Installed& Protocol = *Find(Handle, *Guid);
  Protocol.Interface = const_cast<void*>(New);
  Announce(Handle, Protocol);
  mMachine.Events.RunNotifications();
  mMachine.Drivers.ConnectController(Handle, nullptr, nullptr, TRUE);
  return EFI_SUCCESS;
}

EFI_STATUS HandleDatabase::RegisterProtocolNotify(const EFI_GUID* Guid, EFI_EVENT Event, void** Key) {
  if (!Guid || !Event || !Key)
    return EFI_INVALID_PARAMETER;
  *Key = &mRegistrations.emplace_back(Registration{*Guid, Event, 0});
  return EFI_SUCCESS;
}

// Drops every registration of the event, after which their keys are no longer found.
void HandleDatabase::ForgetRegistrations(EFI_EVENT Event) {
  std::erase_if(mRegistrations, [=](const Registration& Registered) { return Registered.Event == Event; });
}

// The null agent means that OpenProtocol returns the interface without recording an open.
EFI_STATUS HandleDatabase::HandleProtocol(EFI_HANDLE Handle, const EFI_GUID* Guid, void** Interface) {
  return OpenProtocol(Handle, Guid, Interface, nullptr, nullptr, EFI_OPEN_PROTOCOL_BY_HANDLE_PROTOCOL);
}

// The attributes are compared as a whole and not bit by bit, so a combination other than driver
// with exclusive is rejected. A child controller must differ from the handle it opens, and a plain
// exclusive open needs an agent but no controller.
bool HandleDatabase::AreValid(EFI_HANDLE Handle, const OpenEntry& Request) const {
  switch (Request.Attributes) {
    case EFI_OPEN_PROTOCOL_BY_HANDLE_PROTOCOL:
    case EFI_OPEN_PROTOCOL_GET_PROTOCOL:
    case EFI_OPEN_PROTOCOL_TEST_PROTOCOL: return true;
    case EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER:
      return Exists(Request.AgentHandle) && Exists(Request.ControllerHandle) && Handle != Request.ControllerHandle;
    case kByDriver:
    case kByDriver | kExclusive: return Exists(Request.AgentHandle) && Exists(Request.ControllerHandle);
    case kExclusive: return Exists(Request.AgentHandle);
    default: return false;
  }
}

// Settles an open by a driver, or an exclusive one, with those who have the protocol already.
EFI_STATUS HandleDatabase::Claim(EFI_HANDLE Handle, const EFI_GUID& Guid, const OpenEntry& Request) {
  Installed* Protocol = Find(Handle, Guid);
  // This has to come before the test for exclusive opens, or a driver that repeats its own
  // exclusive open would be denied instead of being told that it has already started.
  if ((Request.Attributes & kByDriver) && FindSame(Protocol->Opens, Request))
    return EFI_ALREADY_STARTED;
  if (AnyHas(Protocol->Opens, kExclusive))
    return EFI_ACCESS_DENIED;
  // An exclusive request pushes drivers out, whereas a plain driver request leaves them alone and
  // fails below if one is there.
  if (Request.Attributes & kExclusive) {
    StopDriversOf(Handle, Guid);
    Protocol = Find(Handle, Guid);
  }
  return !Protocol || AnyHas(Protocol->Opens, kByDriver) ? EFI_ACCESS_DENIED : EFI_SUCCESS;
}

EFI_STATUS HandleDatabase::OpenProtocol(EFI_HANDLE Handle, const EFI_GUID* Guid, void** Interface, EFI_HANDLE Agent,
                                        EFI_HANDLE Controller, UINT32 Attributes) {
  const OpenEntry Request{Agent, Controller, Attributes, 1};
  const bool Testing = Attributes == EFI_OPEN_PROTOCOL_TEST_PROTOCOL;
  if (!Guid || (!Interface && !Testing) || !Exists(Handle) || !AreValid(Handle, Request))
    return EFI_INVALID_PARAMETER;
  if (!Find(Handle, *Guid)) {
    if (!Testing)
      *Interface = nullptr;
    return EFI_UNSUPPORTED;
  }

  // Claim may stop drivers, which is why the record is looked up anew afterwards. It reports
  // success only if the protocol is still there.
  const EFI_STATUS Status = Attributes & (kByDriver | kExclusive) ? Claim(Handle, *Guid, Request) : EFI_SUCCESS;
  if (Status == EFI_ACCESS_DENIED)
    return Status;
  Installed& Protocol = *Find(Handle, *Guid);
  if (!Testing)
    *Interface = Protocol.Interface;
  // A driver that has the protocol already still receives the interface, but its open is not
  // counted a second time.
  if (Status == EFI_ALREADY_STARTED || !Agent)
    return Status;
  if (OpenEntry* Same = FindSame(Protocol.Opens, Request))
    ++Same->OpenCount;
  else
    Protocol.Opens.push_back(Request);
  return EFI_SUCCESS;
}

// One call removes all opens of this agent and controller, whatever their attributes and however
// high their OpenCount. A null controller is accepted and matches only opens that were made
// without one.
EFI_STATUS HandleDatabase::CloseProtocol(EFI_HANDLE Handle, const EFI_GUID* Guid, EFI_HANDLE Agent,
                                         EFI_HANDLE Controller) {
  if (!Guid || !Exists(Handle) || !Exists(Agent) || (Controller && !Exists(Controller)))
    return EFI_INVALID_PARAMETER;
  Installed* Protocol = Find(Handle, *Guid);
  const auto Matches = [=](const OpenEntry& Open) {
    return Open.AgentHandle == Agent && Open.ControllerHandle == Controller;
  };
  return Protocol && std::erase_if(Protocol->Opens, Matches) != 0 ? EFI_SUCCESS : EFI_NOT_FOUND;
}

void HandleDatabase::ForgetOpensBy(EFI_HANDLE Agent) {
  for (auto& [Handle, Protocols] : mHandles)
    for (Installed& Protocol : Protocols)
      std::erase_if(Protocol.Opens, [=](const OpenEntry& Open) { return Open.AgentHandle == Agent; });
}

EFI_STATUS HandleDatabase::OpenProtocolInformation(EFI_HANDLE Handle, const EFI_GUID* Guid, OpenEntry** Entries,
                                                   UINTN* Count) {
  if (!Guid || !Entries || !Count)
    return EFI_INVALID_PARAMETER;
  const Installed* Protocol = Find(Handle, *Guid);
  return Protocol ? mMachine.Memory.CopyToPool<OpenEntry>(Protocol->Opens, Entries, Count) : EFI_NOT_FOUND;
}

EFI_STATUS HandleDatabase::ProtocolsPerHandle(EFI_HANDLE Handle, EFI_GUID*** Guids, UINTN* Count) {
  if (!Guids || !Count || !Exists(Handle))
    return EFI_INVALID_PARAMETER;
  // The pool buffer holds pointers to the keys of mProtocols, not to the records, which move or
  // vanish as the handle changes.
  std::vector<EFI_GUID*> Lasting;
  for (const Installed& Protocol : mHandles.at(Handle))
    Lasting.push_back(const_cast<EFI_GUID*>(&mProtocols.find(Protocol.Guid)->first));
  return mMachine.Memory.CopyToPool<EFI_GUID*>(Lasting, Guids, Count);
}

// The key is compared with the addresses of the living registrations and never dereferenced, so an
// unknown key gives null.
HandleDatabase::Registration* HandleDatabase::FindRegistration(void* Key) {
  const auto Found = std::ranges::find_if(mRegistrations, [=](const Registration& Each) { return &Each == Key; });
  return Found == mRegistrations.end() ? nullptr : &*Found;
}

EFI_STATUS HandleDatabase::Search(EFI_LOCATE_SEARCH_TYPE Type, const EFI_GUID* Guid, void* Key,
                                  std::vector<EFI_HANDLE>& Found) {
  if (Type == AllHandles) {
    for (const auto& [Handle, Protocols] : mHandles)
      Found.push_back(Handle);
  } else if (Type == ByProtocol && Guid) {
    Found = With(*Guid);
  } else if (const Registration* Registered = Type == ByRegisterNotify ? FindRegistration(Key) : nullptr) {
    const auto& Carriers = mProtocols[Registered->Guid];
    // Yields at most one handle, the one with the lowest serial above LastSeen. With carriers at
    // serials 3 and 7 and LastSeen at 3, it is the handle at 7; once that is marked, the next
    // search finds nothing.
    if (const auto Next = Carriers.upper_bound(Registered->LastSeen); Next != Carriers.end())
      Found.push_back(Next->second);
  } else {
    return EFI_INVALID_PARAMETER;
  }
  return Found.empty() ? EFI_NOT_FOUND : EFI_SUCCESS;
}

// A registration moves on only once its caller has the handle.
void HandleDatabase::MarkSeen(EFI_LOCATE_SEARCH_TYPE Type, void* Key, EFI_HANDLE Handle) {
  if (Registration* Registered = Type == ByRegisterNotify ? FindRegistration(Key) : nullptr)
    Registered->LastSeen = Find(Handle, Registered->Guid)->Serial;
}

EFI_STATUS HandleDatabase::LocateHandle(EFI_LOCATE_SEARCH_TYPE Type, const EFI_GUID* Guid, void* Key, UINTN* Size,
                                        EFI_HANDLE* Buffer) {
  std::vector<EFI_HANDLE> Found;
  if (const EFI_STATUS Status = Search(Type, Guid, Key, Found); EFI_ERROR(Status))
    return Status;
  if (!Size)
    return EFI_INVALID_PARAMETER;
  const UINTN Needed = Found.size() * sizeof(EFI_HANDLE);
  // The needed size is stored in either case and the caller's old size is compared. For three
  // handles of 8 bytes a size of 16 becomes 24 and the call fails, without moving a registration,
  // so a retry finds the same handles.
  if (std::exchange(*Size, Needed) < Needed)
    return EFI_BUFFER_TOO_SMALL;
  if (!Buffer)
    return EFI_INVALID_PARAMETER;
  std::ranges::copy(Found, Buffer);
  MarkSeen(Type, Key, Found.front());
  return EFI_SUCCESS;
}

EFI_STATUS HandleDatabase::LocateHandleBuffer(EFI_LOCATE_SEARCH_TYPE Type, const EFI_GUID* Guid, void* Key,
                                              UINTN* Count, EFI_HANDLE** Buffer) {
  if (!Count || !Buffer)
    return EFI_INVALID_PARAMETER;
  *Count = 0;
  *Buffer = nullptr;
  std::vector<EFI_HANDLE> Found;
  EFI_STATUS Status = Search(Type, Guid, Key, Found);
  if (Status == EFI_SUCCESS)
    Status = mMachine.Memory.CopyToPool<EFI_HANDLE>(Found, Buffer, Count);
  if (Status == EFI_SUCCESS)
    MarkSeen(Type, Key, Found.front());
  return Status;
}

EFI_STATUS HandleDatabase::LocateProtocol(const EFI_GUID* Guid, void* Key, void** Interface) {
  if (!Guid || !Interface)
    return EFI_INVALID_PARAMETER;
  *Interface = nullptr;
  const EFI_LOCATE_SEARCH_TYPE Type = Key ? ByRegisterNotify : ByProtocol;
  std::vector<EFI_HANDLE> Found;
  // The search by key goes by the registration's own GUID, but the interface is taken by the
  // caller's. If the handle does not carry that one, the call fails and the registration stays
  // where it is.
  const Installed* Protocol = Search(Type, Guid, Key, Found) == EFI_SUCCESS ? Find(Found.front(), *Guid) : nullptr;
  if (!Protocol)
    return EFI_NOT_FOUND;
  *Interface = Protocol->Interface;
  MarkSeen(Type, Key, Found.front());
  return EFI_SUCCESS;
}

// Picks the handle whose path is the longest prefix of the wanted one. If handles carry paths of
// one and two nodes that both match a path of three, the second wins and *Path is left at the
// third node. Among equals the earliest installed wins.
EFI_STATUS HandleDatabase::LocateDevicePath(const EFI_GUID* Guid, const EFI_DEVICE_PATH_PROTOCOL** Path,
                                            EFI_HANDLE* Device) {
  if (!Guid || !Path || !DevicePathView(*Path))
    return EFI_INVALID_PARAMETER;
  const ConstByteSpan Wanted = FirstInstance(*Path);
  EFI_HANDLE Best = nullptr;
  UINTN BestSize = 0;
  for (EFI_HANDLE Handle : With(*Guid)) {
    const DevicePathView Candidate = Get<EFI_DEVICE_PATH_PROTOCOL>(Handle);
    if (!Candidate)
      continue;
    const ConstByteSpan Prefix = FirstInstance(Candidate);
    // Without the test of Best, a path with no nodes, whose size of 0 never exceeds BestSize,
    // could not match.
    if (Prefix.size() <= Wanted.size() && SameBytes(Wanted.first(Prefix.size()), Prefix) &&
        (!Best || Prefix.size() > BestSize)) {
      Best = Handle;
      BestSize = Prefix.size();
    }
  }
  if (!Best)
    return EFI_NOT_FOUND;
  if (!Device)
    return EFI_INVALID_PARAMETER;
  *Device = Best;
  *Path = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(Wanted.data() + BestSize);
  return EFI_SUCCESS;
}
