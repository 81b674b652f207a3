// The console devices and serial terminals that the user chooses among. The choices themselves are kept in BmmData.
#pragma once

#include "frontdesk/maintenance/BmmData.h"
#include "lib/base/DevicePath.h"

// The values behind the choices of each terminal setting.
inline constexpr UINT32 kBaudRates[] = {115200, 57600, 38400, 19200, 9600, 7200, 4800, 3600, 2400, 2000,
                                        1800,   1200,  600,   300,   150,  134,  110,  75,   50};
inline constexpr UINT32 kDataBitCounts[] = {5, 6, 7, 8};
inline constexpr UINT32 kStopBitKinds[] = {1, 2, 3};
inline constexpr UINT32 kParityKinds[] = {1, 2, 3, 4, 5};
inline constexpr EFI_GUID TerminalTypeGuid[] = {EFI_PC_ANSI_GUID, EFI_VT_100_GUID, EFI_VT_100_PLUS_GUID,
                                                EFI_VT_UTF8_GUID, "7D916D80-5BB1-458C-A48F-E25FDD51EF94"_guid};

class ConsoleMenus {
 public:
  // Finds the devices, and enters into Data how the console variables have them.
  EFI_STATUS BuildConsoleMenus(BmmData& Data);

  // The entries of a role's page: its consoles, then the terminals.
  UINTN EntryCount(ConsoleRole Role) const;
  DevicePathView EntryPath(ConsoleRole Role, UINTN Index) const;

  UINTN TerminalCount() const { return mTerminals.size(); }
  DevicePathView TerminalPath(UINTN Index) const { return mTerminals[Index].Path; }

  // Writes the role's variable as Data has it. An empty selection deletes it.
  EFI_STATUS WriteConsoleSelections(ConsoleRole Role, const BmmData& Data) const;

  // Once Data's terminal settings are stored, the ports' own paths show them too.
  EFI_STATUS TakeTerminalSettings(const BmmData& Data);

 private:
  struct Console {
    DevicePath Path;
    bool IsActive;  // At the start, which is how it stays if the page has no room for it.
  };
  struct Terminal {
    DevicePath Path;  // Of the serial port.
    UINT32 Uid;
    UART_DEVICE_PATH Line;  // As it was last stored.
    bool IsActive[kRoleCount];
  };

  EFI_STATUS FindTerminals();
  EFI_STATUS FindConsoles(ConsoleRole Role, DevicePathView Selected);
  EFI_STATUS LoadUartAttributesFromVariable(DevicePathView Selected);
  EFI_STATUS DescribeTerminal(UINTN Index, std::span<const DevicePath> Selected, BmmData& Data);
  Result<UART_DEVICE_PATH> ChosenLine(UINTN Index, const BmmData& Data) const;
  Result<DevicePath> ChosenTerminalPath(UINTN Index, const BmmData& Data) const;

  Vector<Console> mConsoles[kRoleCount];
  Vector<Terminal> mTerminals;
};
