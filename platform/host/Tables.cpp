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

template <auto Member>
struct Entry;

template <class Part, class Return, class... Arguments, Return (Part::*Member)(Arguments...)>
struct Entry<Member> {
  static Return Plain(Arguments... Given) { return (PartOf<Part>(Machine::Live()).*Member)(Given...); }

  static Return Attributed(Arguments... Given) {
    Machine::Live().NoteCall(__builtin_return_address(0));
    return Plain(Given...);
  }
};

template <auto Member>
constexpr auto Service = &Entry<Member>::Plain;

// A service that needs to know its caller, who becomes answerable for what it makes.
template <auto Member>
constexpr auto OwnedService = &Entry<Member>::Attributed;

constexpr auto Unsupported = [](auto...) { return EFI_UNSUPPORTED; };

EFI_STATUS InstallMultiple(EFI_HANDLE* Handle, ...) {
  Machine::Live().NoteCall(__builtin_return_address(0));
  std::va_list Arguments;
  va_start(Arguments, Handle);
  const EFI_STATUS Status = Machine::Live().Handles.InstallMultiple(Handle, Arguments);
  va_end(Arguments);
  return Status;
}

EFI_STATUS UninstallMultiple(EFI_HANDLE Handle, ...) {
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

EFI_STATUS CalculateCrc32(const void* Data, UINTN Size, UINT32* Crc) {
  if (!Data || Size == 0 || !Crc)
    return EFI_INVALID_PARAMETER;
  UINT32 Remainder = MAX_UINT32;
  for (const UINT8 Byte : std::span(static_cast<const UINT8*>(Data), Size))
    Remainder = Remainder >> 8 ^ kCrcTable[(Remainder ^ Byte) & 0xFF];
  *Crc = ~Remainder;
  return EFI_SUCCESS;
}

void CopyMem(void* Destination, const void* Source, UINTN Size) {
  if (Size != 0)
    std::memmove(Destination, Source, Size);
}

void SetMem(void* Buffer, UINTN Size, UINT8 Value) { std::fill_n(static_cast<UINT8*>(Buffer), Size, Value); }

}  // namespace

void Seal(EFI_TABLE_HEADER& Table) {
  Table.CRC32 = 0;
  CalculateCrc32(&Table, Table.HeaderSize, &Table.CRC32);
}

EFI_BOOT_SERVICES MakeBootServices() {
  EFI_BOOT_SERVICES Table{
      .Hdr = {EFI_BOOT_SERVICES_SIGNATURE, EFI_2_70_SYSTEM_TABLE_REVISION, sizeof(EFI_BOOT_SERVICES)},
      .RaiseTPL = Service<&EventServices::RaiseTpl>,
      .RestoreTPL = Service<&EventServices::RestoreTpl>,
      .AllocatePages = OwnedService<&MemoryServices::AllocatePages>,
      .FreePages = Service<&MemoryServices::FreePages>,
      .GetMemoryMap = Service<&MemoryServices::GetMemoryMap>,
      .AllocatePool = OwnedService<&MemoryServices::AllocatePool>,
      .FreePool = OwnedService<&MemoryServices::FreePool>,
      .CreateEvent = OwnedService<&EventServices::CreateEvent>,
      .SetTimer = Service<&EventServices::SetTimer>,
      .WaitForEvent = Service<&EventServices::WaitForEvent>,
      .SignalEvent = Service<&EventServices::SignalEvent>,
      .CloseEvent = OwnedService<&EventServices::CloseEvent>,
      .CheckEvent = Service<&EventServices::CheckEvent>,
      .InstallProtocolInterface = OwnedService<&HandleDatabase::Install>,
      .ReinstallProtocolInterface = Service<&HandleDatabase::Reinstall>,
      .UninstallProtocolInterface = Service<&HandleDatabase::Uninstall>,
      .HandleProtocol = Service<&HandleDatabase::HandleProtocol>,
      .RegisterProtocolNotify = Service<&HandleDatabase::RegisterProtocolNotify>,
      .LocateHandle = Service<&HandleDatabase::LocateHandle>,
      .LocateDevicePath = Service<&HandleDatabase::LocateDevicePath>,
      .InstallConfigurationTable = Service<&Machine::InstallConfigurationTable>,
      .LoadImage = Service<&ImageServices::LoadImage>,
      .StartImage = Service<&ImageServices::StartImage>,
      .Exit = Service<&ImageServices::Exit>,
      .UnloadImage = Service<&ImageServices::UnloadImage>,
      .ExitBootServices = Service<&Machine::ExitBootServices>,
      .GetNextMonotonicCount = Service<&Machine::GetNextMonotonicCount>,
      .Stall = Service<&EventServices::Stall>,
      .SetWatchdogTimer = Service<&EventServices::SetWatchdogTimer>,
      .ConnectController = Service<&DriverServices::ConnectController>,
      .DisconnectController = Service<&DriverServices::DisconnectController>,
      .OpenProtocol = Service<&HandleDatabase::OpenProtocol>,
      .CloseProtocol = Service<&HandleDatabase::CloseProtocol>,
      .OpenProtocolInformation = OwnedService<&HandleDatabase::OpenProtocolInformation>,
      .ProtocolsPerHandle = OwnedService<&HandleDatabase::ProtocolsPerHandle>,
      .LocateHandleBuffer = OwnedService<&HandleDatabase::LocateHandleBuffer>,
      .LocateProtocol = Service<&HandleDatabase::LocateProtocol>,
      .InstallMultipleProtocolInterfaces = InstallMultiple,
      .UninstallMultipleProtocolInterfaces = UninstallMultiple,
      .CalculateCrc32 = CalculateCrc32,
      .CopyMem = CopyMem,
      .SetMem = SetMem,
      .CreateEventEx = OwnedService<&EventServices::CreateEventEx>,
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
