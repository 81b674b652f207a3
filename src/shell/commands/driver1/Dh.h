// dh: shows handles with their protocols, and turns GUIDs into names and back.
#pragma once

#include "shell/commands/driver1/Driver1.h"

CommandFunction CmdDh;

struct DhMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Dh.man"
  };
  EFI_STRING_ID Decoded = Add(56, u"%s: %g\r\n");
  EFI_STRING_ID UnknownName = Add(57, u"Protocol Name '%s' could not be identified.\r\n");
  EFI_STRING_ID UnknownGuid = Add(58, u"Protocol GUID '%g' could not be identified.\r\n");
  EFI_STRING_ID OneOfMany = Add(59, u"%H%02x%N: %s\r\n");
  EFI_STRING_ID AllHandles = Add(60, u"Handle dump\r\n");
  EFI_STRING_ID HandlesByGuid = Add(61, u"Handle dump by protocol '%g'\r\n");
  EFI_STRING_ID HandlesByName = Add(62, u"Handle dump by protocol '%s'\r\n");
  EFI_STRING_ID Single = Add(63, u"%H%02x%N: %s\r\n");
  EFI_STRING_ID SingleVerbose = Add(64, u"%H%02x%N: %lx\r\n%s");
  EFI_STRING_ID SfoRow = Add(65, u"%s, %s, %s, %H%02x%N, %s, %s\r\n");
  EFI_STRING_ID ControllerName = Add(66, u"   Controller Name    : %H%s%N\r\n");
  EFI_STRING_ID ControllerFacts = Add(67,
                                      u"   Device Path        : %H%s%N\r\n"
                                      u"   Controller Type    : %H%s%N\r\n"
                                      u"   Configuration      : %H%s%N\r\n"
                                      u"   Diagnostics        : %H%s%N\r\n");
  EFI_STRING_ID ManagedBy = Add(68, u"   Managed by         : %H%s%N\r\n");
  EFI_STRING_ID Driver = Add(70, u"     Drv[%H%02x%N]          : %H%s%N\r\n");
  EFI_STRING_ID Parents = Add(71, u"   Parent Controllers : %H%s%N\r\n");
  EFI_STRING_ID Parent = Add(72, u"     Parent[%H%02x%N]       : %H%s%N\r\n");
  EFI_STRING_ID Children = Add(73, u"   Child Controllers  : %H%s%N\r\n");
  EFI_STRING_ID Child = Add(74, u"     Child[%H%02x%N]        : %H%s%N\r\n");
  EFI_STRING_ID ManagedChild = Add(75, u"       Child[%H%02x%N]      : %H%s%N\r\n");
  EFI_STRING_ID DriverName = Add(76, u"   Driver Name [%H%02x%N]   : %H%s%N\r\n");
  EFI_STRING_ID DriverImage = Add(77, u"   Driver Image Name  : %H%s%N\r\n");
  EFI_STRING_ID DriverFacts = Add(78,
                                  u"   Driver Version     : %H%08x%N\r\n"
                                  u"   Driver Type        : %H%s%N\r\n"
                                  u"   Configuration      : %H%s%N\r\n"
                                  u"   Diagnostics        : %H%s%N\r\n");
  EFI_STRING_ID Managing = Add(79, u"   Managing           : %H%s%N\r\n");
  EFI_STRING_ID ManagedController = Add(80, u"     Ctrl[%H%02x%N]         : %H%s%N\r\n");
  EFI_STRING_ID Help = AddPage(90, kPage);
};
inline constexpr DhMessages DhText;
