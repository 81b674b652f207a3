// Between the console variables and the checks and terminal settings of BmmData.
#include "frontdesk/maintenance/ConsoleMenus.h"

#include "frontdesk/bootmanager/PathInstances.h"
#include "lib/base/Protocol.h"
#include "lib/base/Variable.h"
#include "uefi/protocol/SerialIo.h"

namespace {

constexpr UINT32 kSerialPortHid = EISA_PNP_ID(0x0501);

constexpr struct {
  const CHAR16* Selected;
  const CHAR16* Available;
} kVariables[kRoleCount] = {{u"ConIn", u"ConInDev"}, {u"ConOut", u"ConOutDev"}, {u"ErrOut", u"ErrOutDev"}};

// A variable that is missing or malformed names no device.
Result<DevicePath> ReadDevices(const CHAR16* Name) {
  auto Devices = ReadPathVariable(Name, EFI_GLOBAL_VARIABLE);
  if (StatusOf(Devices) == EFI_NOT_FOUND || StatusOf(Devices) == EFI_INVALID_PARAMETER)
    return DevicePath();
  return Devices;
}

// A path, cut at the UART node that follows the ACPI node of a serial port.
struct SerialPath {
  UINT32 Uid;
  ConstByteSpan Port;
  UART_DEVICE_PATH Line;
  ConstByteSpan Rest;
};

std::optional<SerialPath> CutAtUart(DevicePathView Path) {
  const ACPI_HID_DEVICE_PATH* Port = nullptr;
  for (const DevicePathNode Node : Path) {
    if (const auto* Uart = Node.As<UART_DEVICE_PATH>();
        Uart != nullptr && Port != nullptr && Port->HID == kSerialPortHid)
      return SerialPath{
          Port->UID,
          Path.BytesBefore(Node),
          {.BaudRate = Uart->BaudRate, .DataBits = Uart->DataBits, .Parity = Uart->Parity, .StopBits = Uart->StopBits},
          Path.After(Node).NodeBytes()};
    Port = Node.As<ACPI_HID_DEVICE_PATH>();
  }
  return std::nullopt;
}

bool IsTerminal(DevicePathView Path) {
  const auto* const Vendor = Path.Last().As<MSG_VENDOR_DEVICE_PATH>();
  return Vendor != nullptr && std::ranges::count(TerminalTypeGuid, EFI_GUID{Vendor->Guid}) != 0 && CutAtUart(Path);
}

// The path of a terminal of that type on the port, with that line.
Result<DevicePath> TerminalOn(DevicePathView Port, const UART_DEVICE_PATH& Line, UINTN Type) {
  const SerialPath Cut = CutAtUart(Port).value_or(SerialPath{});
  const MSG_VENDOR_DEVICE_PATH Vendor{.Guid = TerminalTypeGuid[Type]};
  return DevicePath::Join({Cut.Port, BytesOf(Line), Cut.Rest, BytesOf(Vendor)});
}

// A value that is not among the choices shows as the first.
UINT8 ChoiceOf(std::span<const UINT32> Choices, UINT64 Value) {
  return (std::ranges::find(Choices, Value) - Choices.begin()) % Choices.size();
}

// Such a value is kept for as long as the user does not choose another.
Result<UINT64> ValueOfChoice(std::span<const UINT32> Choices, UINT8 Choice, UINT64 Before) {
  if (Choice >= Choices.size())
    return Failure(EFI_INVALID_PARAMETER);
  return Choice == ChoiceOf(Choices, Before) ? Before : Choices[Choice];
}

}  // namespace

EFI_STATUS ConsoleMenus::BuildConsoleMenus(BmmData& Data) {
  DevicePath Selected[kRoleCount];
  TRY(FindTerminals());
  for (const ConsoleRole Role : {kConsoleOutput, kConsoleInput, kStandardError}) {
    Selected[Role] = TRY(ReadDevices(kVariables[Role].Selected));
    TRY(LoadUartAttributesFromVariable(Selected[Role]));
    TRY(FindConsoles(Role, Selected[Role]));
  }
  for (UINTN Index = 0; Index < mTerminals.size(); ++Index)
    TRY(DescribeTerminal(Index, Selected, Data));

  for (const ConsoleRole Role : {kConsoleInput, kConsoleOutput, kStandardError}) {
    const UINTN Consoles = mConsoles[Role].size();
    for (UINTN Index = 0; Index < EntryCount(Role); ++Index)
      Data.ConsoleChecks[Role][Index] =
          Index < Consoles ? mConsoles[Role][Index].IsActive : mTerminals[Index - Consoles].IsActive[Role];
  }
  return EFI_SUCCESS;
}

EFI_STATUS ConsoleMenus::FindTerminals() {
  auto Found = LocateHandles(EFI_SERIAL_IO_PROTOCOL::Guid);
  if (StatusOf(Found) == EFI_NOT_FOUND)
    return EFI_SUCCESS;
  for (const auto Ports = TRY(std::move(Found)); const EFI_HANDLE Port : Ports) {
    const DevicePathView Path = PlatDevicePathFromHandle(Port);
    const auto Cut = CutAtUart(Path);
    if (!Cut)
      continue;
    const SERIAL_IO_MODE& Mode = *TRY(HandleProtocol<EFI_SERIAL_IO_PROTOCOL>(Port))->Mode;
    const UART_DEVICE_PATH Line{.BaudRate = Mode.BaudRate,
                                .DataBits = static_cast<UINT8>(Mode.DataBits),
                                .Parity = static_cast<UINT8>(Mode.Parity),
                                .StopBits = static_cast<UINT8>(Mode.StopBits)};
    const UINTN Place = std::ranges::upper_bound(mTerminals, Cut->Uid, {}, &Terminal::Uid) - mTerminals.begin();
    TRY(mTerminals.Insert(Place, {TRY(PlatDevicePathDuplicate(Path)), Cut->Uid, Line}));
  }
  mTerminals.Truncate(kMostEntries);
  return EFI_SUCCESS;
}

EFI_STATUS ConsoleMenus::FindConsoles(ConsoleRole Role, DevicePathView Selected) {
  const DevicePath Available = TRY(ReadDevices(kVariables[Role].Available));
  for (auto Devices = TRY(SplitInstances(Available)); DevicePath & Device : Devices) {
    const bool IsActive = PathInstanceMatches(Selected, Device);
    if (!IsTerminal(Device))
      TRY(mConsoles[Role].Append({std::move(Device), IsActive}));
  }
  return EFI_SUCCESS;
}

EFI_STATUS ConsoleMenus::LoadUartAttributesFromVariable(DevicePathView Selected) {
  for (const auto Devices = TRY(SplitInstances(Selected)); const DevicePath& Device : Devices) {
    const auto Stored = CutAtUart(Device);
    for (Terminal& Each : mTerminals) {
      if (Stored && SameBytes(Stored->Port, CutAtUart(Each.Path).value_or(SerialPath{}).Port))
        Each.Line = Stored->Line;
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS ConsoleMenus::DescribeTerminal(UINTN Index, std::span<const DevicePath> Selected, BmmData& Data) {
  Terminal& Each = mTerminals[Index];
  Data.Terminals[kBaudRate][Index] = ChoiceOf(kBaudRates, Each.Line.BaudRate);
  Data.Terminals[kDataBits][Index] = ChoiceOf(kDataBitCounts, Each.Line.DataBits);
  Data.Terminals[kStopBits][Index] = ChoiceOf(kStopBitKinds, Each.Line.StopBits);
  Data.Terminals[kParity][Index] = ChoiceOf(kParityKinds, Each.Line.Parity);
  for (UINTN Type = 0; Type < std::size(TerminalTypeGuid); ++Type) {
    const DevicePath Path = TRY(TerminalOn(Each.Path, Each.Line, Type));
    for (UINTN Role = 0; Role < kRoleCount; ++Role) {
      if (PathInstanceMatches(Selected[Role], Path)) {
        Each.IsActive[Role] = true;
        Data.Terminals[kTerminalType][Index] = Type;
      }
    }
  }
  return EFI_SUCCESS;
}

UINTN ConsoleMenus::EntryCount(ConsoleRole Role) const {
  return std::min(mConsoles[Role].size() + mTerminals.size(), kMostEntries);
}

DevicePathView ConsoleMenus::EntryPath(ConsoleRole Role, UINTN Index) const {
  const UINTN Consoles = mConsoles[Role].size();
  return Index < Consoles ? mConsoles[Role][Index].Path : mTerminals[Index - Consoles].Path;
}

Result<UART_DEVICE_PATH> ConsoleMenus::ChosenLine(UINTN Index, const BmmData& Data) const {
  UART_DEVICE_PATH Line = mTerminals[Index].Line;
  Line.BaudRate = TRY(ValueOfChoice(kBaudRates, Data.Terminals[kBaudRate][Index], Line.BaudRate));
  Line.DataBits = TRY(ValueOfChoice(kDataBitCounts, Data.Terminals[kDataBits][Index], Line.DataBits));
  Line.StopBits = TRY(ValueOfChoice(kStopBitKinds, Data.Terminals[kStopBits][Index], Line.StopBits));
  Line.Parity = TRY(ValueOfChoice(kParityKinds, Data.Terminals[kParity][Index], Line.Parity));
  return Line;
}

Result<DevicePath> ConsoleMenus::ChosenTerminalPath(UINTN Index, const BmmData& Data) const {
  const UART_DEVICE_PATH Line = TRY(ChosenLine(Index, Data));
  const UINT8 Type = Data.Terminals[kTerminalType][Index];
  if (Type >= std::size(TerminalTypeGuid))
    return Failure(EFI_INVALID_PARAMETER);
  return TerminalOn(mTerminals[Index].Path, Line, Type);
}

EFI_STATUS ConsoleMenus::TakeTerminalSettings(const BmmData& Data) {
  for (UINTN Index = 0; Index < mTerminals.size(); ++Index) {
    Terminal& Each = mTerminals[Index];
    const UART_DEVICE_PATH Line = TRY(ChosenLine(Index, Data));
    const SerialPath Cut = CutAtUart(Each.Path).value_or(SerialPath{});
    Each.Path = TRY(DevicePath::Join({Cut.Port, BytesOf(Line), Cut.Rest}));
    Each.Line = Line;
  }
  return EFI_SUCCESS;
}

EFI_STATUS ConsoleMenus::WriteConsoleSelections(ConsoleRole Role, const BmmData& Data) const {
  UINTN Entry = 0;
  const auto NextIsChosen = [&](bool WasActive) {
    return Entry < kMostEntries ? Data.ConsoleChecks[Role][Entry++] != 0 : WasActive;
  };
  DevicePath Selected;
  for (const Console& Each : mConsoles[Role])
    if (NextIsChosen(Each.IsActive))
      Selected = TRY(PlatDevicePathAppendInstance(Selected, Each.Path));
  for (UINTN Index = 0; Index < mTerminals.size(); ++Index)
    if (NextIsChosen(mTerminals[Index].IsActive[Role]))
      Selected = TRY(PlatDevicePathAppendInstance(Selected, TRY(ChosenTerminalPath(Index, Data))));

  const EFI_STATUS Status =
      WriteVariable(kVariables[Role].Selected, EFI_GLOBAL_VARIABLE, kVariableNvBsRt, Selected.Bytes());
  return !Selected && Status == EFI_NOT_FOUND ? EFI_SUCCESS : Status;
}
