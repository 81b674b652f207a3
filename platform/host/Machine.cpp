// The host machine as a whole: its life, its devices, and the services that belong to no one part.
#include "platform/host/Machine.h"

#include <algorithm>

#include "platform/host/Tables.h"

namespace {

constexpr UINT32 kFirmwareRevision = 0x0001'0000;

}  // namespace

Machine::LiveMark::LiveMark(Machine* Owner) {
  if (mLiveMachine)
    throw std::logic_error("a process has one machine at a time");
  mLiveMachine = Owner;
}

Machine::LiveMark::~LiveMark() { mLiveMachine = nullptr; }

Machine::Machine(LastingState& Lasting, bool VirtualTime)
    : System{.Hdr = {EFI_SYSTEM_TABLE_SIGNATURE, EFI_2_70_SYSTEM_TABLE_REVISION, sizeof(EFI_SYSTEM_TABLE)},
             .FirmwareVendor = u"Brimwick",
             .FirmwareRevision = kFirmwareRevision,
             .RuntimeServices = &mRuntimeServices,
             .BootServices = &mBootServices},
      Lasting(Lasting),
      Time(VirtualTime),
      mBootServices(MakeBootServices()),
      mRuntimeServices(MakeRuntimeServices()),
      mMonotonicCount(UINT64{Lasting.HighMonotonicCount++} << 32) {
  Seal(System.Hdr);
}

Machine::~Machine() {
  Events.Freeze();
  while (!mDevices.empty())
    mDevices.pop_back();
  Lasting.Date.PowerOff(Time.Now());
}

Device& Machine::Attach(std::unique_ptr<Device> New) {
  const auto AsFirmware = ActAsFirmware();
  const EFI_STATUS Status = New->Attach(System);
  Device& Attached = *mDevices.emplace_back(std::move(New));
  if (EFI_ERROR(Status))
    throw std::runtime_error("a device failed to attach");
  Seal(System.Hdr);
  return Attached;
}

EFI_STATUS Machine::InstallConfigurationTable(const EFI_GUID* Guid, const void* Table) {
  NoteIfExiting("changed the configuration tables");
  if (!Guid)
    return EFI_INVALID_PARAMETER;
  const EFI_CONFIGURATION_TABLE Entry{*Guid, const_cast<void*>(Table)};
  const auto Old = std::ranges::find(mConfiguration, Entry.VendorGuid, &EFI_CONFIGURATION_TABLE::VendorGuid);
  if (Old == mConfiguration.end() && !Table)
    return EFI_NOT_FOUND;
  if (Old == mConfiguration.end())
    mConfiguration.push_back(Entry);
  else if (Table)
    *Old = Entry;
  else
    mConfiguration.erase(Old);

  System.NumberOfTableEntries = mConfiguration.size();
  System.ConfigurationTable = mConfiguration.data();
  Seal(System.Hdr);
  Events.SignalGroup(Entry.VendorGuid);
  return EFI_SUCCESS;
}

// The drivers are told once. Should their notifications change the memory map, the loader's key no longer holds: it
// takes a new map and calls again. Once the call succeeds, the system table is as an operating system finds it.
EFI_STATUS Machine::ExitBootServices(EFI_HANDLE, UINTN MapKey) {
  if (Events.Tpl() != TPL_APPLICATION)
    NoteMisuse("called ExitBootServices above TPL_APPLICATION");
  if (mStage == BootStage::Exited || MapKey != Memory.MapKey())
    return EFI_INVALID_PARAMETER;
  if (mStage == BootStage::Running) {
    Events.SetWatchdogTimer(0, 0, 0, nullptr);
    mStage = BootStage::Exiting;
    Events.SignalGroup(EFI_EVENT_GROUP_EXIT_BOOT_SERVICES);
    mStage = BootStage::PartlyExited;
  }
  if (MapKey != Memory.MapKey())
    return EFI_INVALID_PARAMETER;
  mStage = BootStage::Exited;
  System.ConsoleInHandle = System.ConsoleOutHandle = System.StandardErrorHandle = nullptr;
  System.ConIn = nullptr;
  System.ConOut = System.StdErr = nullptr;
  System.BootServices = nullptr;
  Seal(System.Hdr);
  return EFI_SUCCESS;
}

EFI_STATUS Machine::GetNextMonotonicCount(UINT64* Count) {
  if (!Count)
    return EFI_INVALID_PARAMETER;
  *Count = mMonotonicCount++;
  return EFI_SUCCESS;
}

EFI_STATUS Machine::GetNextHighMonotonicCount(UINT32* Count) {
  if (!Count)
    return EFI_INVALID_PARAMETER;
  *Count = Lasting.HighMonotonicCount++;
  mMonotonicCount = UINT64{*Count} << 32;
  return EFI_SUCCESS;
}

EFI_STATUS Machine::GetTime(EFI_TIME* Now, EFI_TIME_CAPABILITIES* Capabilities) {
  // Watching the clock is a way of waiting, so it must let virtual time pass.
  Events.NotePoll();
  return Lasting.Date.GetTime(Time.Now(), Now, Capabilities);
}

EFI_STATUS Machine::SetTime(const EFI_TIME* Now) { return Lasting.Date.SetTime(Time.Now(), Now); }

void Machine::ResetSystem(EFI_RESET_TYPE Type, EFI_STATUS, UINTN, const void*) {
  Events.Freeze();
  mResetType = Type;
  if (Type == EfiResetShutdown)
    throw MachineStop(MachineStop::Cause::Shutdown, "the machine was shut down");
  throw MachineStop(MachineStop::Cause::Reset, "the machine was reset");
}

void Machine::Halt(const std::string& Report) {
  Events.Freeze();
  if (DebugPort)
    DebugPort(Report);
  throw MachineStop(MachineStop::Cause::Halt, Report);
}

void Machine::NoteMisuse(std::string_view What) {
  mMisuses.push_back(Images.NameOf(mCaller) + ' ' + std::string(What));
  if (DebugPort)
    DebugPort(mMisuses.back() + '\n');
}

void Machine::NoteLateCall(const void* ReturnAddress, std::string_view Service) {
  constexpr std::string_view kAllowedAfterRefusal[] = {"AllocatePages", "FreePages", "GetMemoryMap",
                                                       "AllocatePool",  "FreePool",  "ExitBootServices"};
  if (Events.IsFrozen() || (mStage == BootStage::PartlyExited && std::ranges::count(kAllowedAfterRefusal, Service)))
    return;
  NoteCall(ReturnAddress);
  NoteMisuse("called " + std::string(Service) + " after ExitBootServices");
}
