// drivers, devices, devtree and openinfo: the state of the driver model, from four sides.
#pragma once

#include "shell/commands/driver1/Driver1.h"

CommandFunction CmdDrivers, CmdDevices, CmdDevtree, CmdOpeninfo;

struct ListingMessages : StringTable {
  static constexpr char kDriversPage[] = {
#embed "Drivers.man"
  };
  static constexpr char kDevicesPage[] = {
#embed "Devices.man"
  };
  static constexpr char kDevtreePage[] = {
#embed "Devtree.man"
  };
  static constexpr char kOpeninfoPage[] = {
#embed "Openinfo.man"
  };
  EFI_STRING_ID DevicesHeader =
      Add(50,
          u"%N     T   D\r\n"
          u"     Y C I\r\n"
          u"     P F A\r\n"
          u"CTRL E G G #P #D #C  Device Name\r\n"
          u"==== = = = == == === =========================================================\r\n");
  EFI_STRING_ID DeviceRow = Add(51, u"%H%4x%N %1c %1c %1c %2d %2d %3d %s\r\n");
  EFI_STRING_ID DeviceSfoRow = Add(52, u"DevicesInfo,\"%x\",\"%c\",\"%c\",\"%c\",\"%d\",\"%d\",\"%d\",\"%s\"\r\n");
  EFI_STRING_ID DriversHeader = Add(53,
                                    u"%N%H            T   D%N\r\n"
                                    u"%HD           Y C I%N\r\n"
                                    u"%HR           P F A%N\r\n"
                                    u"%HV  VERSION  E G G #D #C DRIVER NAME                         IMAGE NAME%N\r\n"
                                    u"== ======== = = = == == =================================== ==========\r\n");
  EFI_STRING_ID DriverRow = Add(54, u"%H%2x%N %08x %1c %1c %1c %2s %2s %-35s %s\r\n");
  EFI_STRING_ID DriverSfoRow =
      Add(55, u"DriversInfo,\"%x\",\"%x\",\"%c\",\"%c\",\"%c\",\"%d\",\"%d\",\"%s\",\"%s\"\r\n");
  EFI_STRING_ID TreeRow = Add(81, u"Ctrl[%H%02x%N] %s\r\n");
  EFI_STRING_ID OpenedHandle = Add(83, u"Handle %H%02x%N (%H%0p%N)\r\n");
  EFI_STRING_ID Opener = Add(84, u"  Drv[%H%02x%N] Ctrl[%H%02x%N] Cnt(%H%02x%N) %H%s Image%N(%s)\r\n");
  EFI_STRING_ID OpenerWithoutController = Add(85, u"  Drv[%H%02x%N] Ctrl[  ] Cnt(%H%02x%N) %H%s Image%N(%s)\r\n");
  EFI_STRING_ID DriversHelp = AddPage(88, kDriversPage);
  EFI_STRING_ID DevtreeHelp = AddPage(91, kDevtreePage);
  EFI_STRING_ID DevicesHelp = AddPage(92, kDevicesPage);
  EFI_STRING_ID OpeninfoHelp = AddPage(94, kOpeninfoPage);
};
inline constexpr ListingMessages ListingText;
