// The service tables, whose entries lead to the live machine.
#include "platform/host/Tables.h"

#include <cstring>

#include "platform/host/Machine.h"

namespace {

template <class Part>
Part& PartOf(Machine& Host) {
  return std::get<Part&>(
      std::tie(Host, Host.Events, Host.Memory, Host.Handles, Host.Drivers, Host.Images, Host.Lasting.Variables));
}

// A boot service's name, for the report of a call that came too late.
template <UINTN Length>
struct ServiceName {
  constexpr ServiceName(const char (&Given)[Length]) { std::copy_n(Given, Length, Text); }  // NOLINT
  char Text[Length];
};

// After ExitBootServices the boot services are gone, and a call of one is a misuse.
void CheckStage(const void* ReturnAddress, std::string_view Service) {
  if (Machine& Host = Machine::Live(); Host.Stage() >= Machine::BootStage::PartlyExited) [[unlikely]]
    Host.NoteLateCall(ReturnAddress, Service);
}

template <auto Member>
struct Entry;

template <class Part, class Return, class... Arguments, Return (Part::*Member)(Arguments...)>
struct Entry<Member> {
  static Return Plain(Arguments... Given) { return (PartOf<Part>(Machine::Live()).*Member)(Given...); }

  template <ServiceName Name>
  static Return Boot(Arguments... Given) {
    CheckStage(__builtin_return_address(0), Name.Text);
    return Plain(Given...);
  }

  template <ServiceName Name>
  static Return OwnedBoot(Arguments... Given) {
    CheckStage(__builtin_return_address(0), Name.Text);
    Machine::Live().NoteCall(__builtin_return_address(0));
    return Plain(Given...);
  }
};

template <auto Member>
constexpr auto Service = &Entry<Member>::Plain;

template <auto Member, ServiceName Name>
constexpr auto BootService = &Entry<Member>::template Boot<Name>;

// A boot service that needs to know its caller, who becomes answerable for what it makes or is blamed for a misuse.
template <auto Member, ServiceName Name>
constexpr auto OwnedBootService = &Entry<Member>::template OwnedBoot<Name>;

constexpr auto Unsupported = [](auto...) { return EFI_UNSUPPORTED; };

EFI_STATUS InstallMultiple(EFI_HANDLE* Handle, ...) {
  CheckStage(__builtin_return_address(0), "InstallMultipleProtocolInterfaces");
  Machine::Live().NoteCall(__builtin_return_address(0));
  std::va_list Arguments;
  va_start(Arguments, Handle);
  const EFI_STATUS Status = Machine::Live().Handles.InstallMultiple(Handle, Arguments);
  va_end(Arguments);
  return Status;
}

EFI_STATUS UninstallMultiple(EFI_HANDLE Handle, ...) {
  CheckStage(__builtin_return_address(0), "UninstallMultipleProtocolInterfaces");
  Machine::Live().NoteCall(__builtin_return_address(0));
  std::va_list Arguments;
  va_start(Arguments, Handle);
  const EFI_STATUS Status = Machine::Live().Handles.UninstallMultiple(Handle, Arguments);
  va_end(Arguments);
  return Status;
}

constexpr auto kCrcTable = [] {
  constexpr UINT32 kReflectedPolynomial = 0xEDB8'8320;
  std::array<UINT32, 256> Table{};
  for (UINT32 Byte = 0; Byte < Table.size(); ++Byte) {
    Table[Byte] = Byte;
    for (int Bit = 0; Bit < 8; ++Bit)
      Table[Byte] = Table[Byte] >> 1 ^ (Table[Byte] & 1 ? kReflectedPolynomial : 0);
  }
  return Table;
}();

UINT32 Crc32(const void* Data, UINTN Size) {
  UINT32 Remainder = MAX_UINT32;
  for (const UINT8 Byte : std::span(static_cast<const UINT8*>(Data), Size))
    Remainder = Remainder >> 8 ^ kCrcTable[(Remainder ^ Byte) & 0xFF];
  return ~Remainder;
}

EFI_STATUS CalculateCrc32(const void* Data, UINTN Size, UINT32* Crc) {
  CheckStage(__builtin_return_address(0), "CalculateCrc32");
  if (!Data || Size == 0 || !Crc)
    return EFI_INVALID_PARAMETER;
  *Crc = Crc32(Data, Size);
  return EFI_SUCCESS;
}

void CopyMem(void* Destination, const void* Source, UINTN Size) {
  CheckStage(__builtin_return_address(0), "CopyMem");
  if (Size != 0)
    std::memmove(Destination, Source, Size);
}

void SetMem(void* Buffer, UINTN Size, UINT8 Value) {
  CheckStage(__builtin_return_address(0), "SetMem");
  std::fill_n(static_cast<UINT8*>(Buffer), Size, Value);
}

}  // namespace

void Seal(EFI_TABLE_HEADER& Table) {
  Table.CRC32 = 0;
  Table.CRC32 = Crc32(&Table, Table.HeaderSize);
}

EFI_BOOT_SERVICES MakeBootServices() {
  EFI_BOOT_SERVICES Table{
      .Hdr = {EFI_BOOT_SERVICES_SIGNATURE, EFI_2_70_SYSTEM_TABLE_REVISION, sizeof(EFI_BOOT_SERVICES)},
      .RaiseTPL = BootService<&EventServices::RaiseTpl, "RaiseTPL">,
      .RestoreTPL = BootService<&EventServices::RestoreTpl, "RestoreTPL">,
      .AllocatePages = OwnedBootService<&MemoryServices::AllocatePages, "AllocatePages">,
      .FreePages = OwnedBootService<&MemoryServices::FreePages, "FreePages">,
      .GetMemoryMap = BootService<&MemoryServices::GetMemoryMap, "GetMemoryMap">,
      .AllocatePool = OwnedBootService<&MemoryServices::AllocatePool, "AllocatePool">,
      .FreePool = OwnedBootService<&MemoryServices::FreePool, "FreePool">,
      .CreateEvent = OwnedBootService<&EventServices::CreateEvent, "CreateEvent">,
      .SetTimer = BootService<&EventServices::SetTimer, "SetTimer">,
      .WaitForEvent = BootService<&EventServices::WaitForEvent, "WaitForEvent">,
      .SignalEvent = BootService<&EventServices::SignalEvent, "SignalEvent">,
      .CloseEvent = OwnedBootService<&EventServices::CloseEvent, "CloseEvent">,
      .CheckEvent = BootService<&EventServices::CheckEvent, "CheckEvent">,
      .InstallProtocolInterface = OwnedBootService<&HandleDatabase::Install, "InstallProtocolInterface">,
      .ReinstallProtocolInterface = OwnedBootService<&HandleDatabase::Reinstall, "ReinstallProtocolInterface">,
      .UninstallProtocolInterface = OwnedBootService<&HandleDatabase::Uninstall, "UninstallProtocolInterface">,
      .HandleProtocol = BootService<&HandleDatabase::HandleProtocol, "HandleProtocol">,
      .RegisterProtocolNotify = BootService<&HandleDatabase::RegisterProtocolNotify, "RegisterProtocolNotify">,
      .LocateHandle = BootService<&HandleDatabase::LocateHandle, "LocateHandle">,
      .LocateDevicePath = BootService<&HandleDatabase::LocateDevicePath, "LocateDevicePath">,
      .InstallConfigurationTable = BootService<&Machine::InstallConfigurationTable, "InstallConfigurationTable">,
      .LoadImage = BootService<&ImageServices::LoadImage, "LoadImage">,
      .StartImage = BootService<&ImageServices::StartImage, "StartImage">,
      .Exit = BootService<&ImageServices::Exit, "Exit">,
      .UnloadImage = BootService<&ImageServices::UnloadImage, "UnloadImage">,
      .ExitBootServices = BootService<&Machine::ExitBootServices, "ExitBootServices">,
      .GetNextMonotonicCount = BootService<&Machine::GetNextMonotonicCount, "GetNextMonotonicCount">,
      .Stall = BootService<&EventServices::Stall, "Stall">,
      .SetWatchdogTimer = BootService<&EventServices::SetWatchdogTimer, "SetWatchdogTimer">,
      .ConnectController = BootService<&DriverServices::ConnectController, "ConnectController">,
      .DisconnectController = BootService<&DriverServices::DisconnectController, "DisconnectController">,
      .OpenProtocol = BootService<&HandleDatabase::OpenProtocol, "OpenProtocol">,
      .CloseProtocol = BootService<&HandleDatabase::CloseProtocol, "CloseProtocol">,
      .OpenProtocolInformation = OwnedBootService<&HandleDatabase::OpenProtocolInformation, "OpenProtocolInformation">,
      .ProtocolsPerHandle = OwnedBootService<&HandleDatabase::ProtocolsPerHandle, "ProtocolsPerHandle">,
      .LocateHandleBuffer = OwnedBootService<&HandleDatabase::LocateHandleBuffer, "LocateHandleBuffer">,
      .LocateProtocol = BootService<&HandleDatabase::LocateProtocol, "LocateProtocol">,
      .InstallMultipleProtocolInterfaces = InstallMultiple,
      .UninstallMultipleProtocolInterfaces = UninstallMultiple,
      .CalculateCrc32 = CalculateCrc32,
      .CopyMem = CopyMem,
      .SetMem = SetMem,
      .CreateEventEx = OwnedBootService<&EventServices::CreateEventEx, "CreateEventEx">,
  };
  Seal(Table.Hdr);
  return Table;
}

EFI_RUNTIME_SERVICES MakeRuntimeServices() {
  EFI_RUNTIME_SERVICES Table{
      .Hdr = {EFI_RUNTIME_SERVICES_SIGNATURE, EFI_2_70_SYSTEM_TABLE_REVISION, sizeof(EFI_RUNTIME_SERVICES)},
      .GetTime = Service<&Machine::GetTime>,
      .SetTime = Service<&Machine::SetTime>,
      .GetWakeupTime = Unsupported,
      .SetWakeupTime = Unsupported,
      .SetVirtualAddressMap = Unsupported,
      .ConvertPointer = Unsupported,
      .GetVariable = Service<&VariableStore::GetVariable>,
      .GetNextVariableName = Service<&VariableStore::GetNextVariableName>,
      .SetVariable = Service<&VariableStore::SetVariable>,
      .GetNextHighMonotonicCount = Service<&Machine::GetNextHighMonotonicCount>,
      .ResetSystem = Service<&Machine::ResetSystem>,
      .UpdateCapsule = Unsupported,
      .QueryCapsuleCapabilities = Unsupported,
      .QueryVariableInfo = Service<&VariableStore::QueryVariableInfo>,
  };
  Seal(Table.Hdr);
  return Table;
}
