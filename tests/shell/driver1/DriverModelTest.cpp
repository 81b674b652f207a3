// The driver commands over the sample drivers: an empty hub, and one with a lamp on each of its two ports.
#include "lib/base/Protocol.h"
#include "lib/base/Variable.h"
#include "tests/shell/driver1/Driver1Test.h"
#include "tests/shell/driver1/sample/SampleDriver.h"
#include "uefi/protocol/ComponentName.h"
#include "uefi/protocol/DriverBinding.h"

namespace {

class DriverModel : public Driver1Test, protected SampleWitness {
 protected:
  void SetUp() override {
    // With these, every number of interest has two digits and fills its column.
    for (int Count = 0; Count < 16; ++Count)
      Install(kFiller, this);
    Install<SampleWitness>(this);
    const EFI_HANDLE Empty = Install<SampleHub>(&mEmptyHub, AddDevice(u"PciRoot(0x7)"));
    const EFI_HANDLE Hub = Install<SampleHub>(&mHub, AddDevice(u"PciRoot(0x8)"));
    CopyImage("SampleBus", "bus.efi");
    CopyImage("SampleDevice", "lamp.efi");
    Label("empty", Empty);
    Label("hub", Hub);
    for (const std::string Driver : {"bus", "lamp"}) {
      ASSERT_EQ(StatusOfLine("load -nc " + Driver + ".efi"), SHELL_SUCCESS);
      Label(Driver, LocateHandles(EFI_DRIVER_BINDING_PROTOCOL::Guid)->back());
    }
  }

  void Connect() {
    Shell("connect -r");
    LabelPorts();
  }

  static std::vector<EFI_HANDLE> Ports() {
    const auto Found = LocateHandles(kSamplePortGuid);
    return Found ? std::vector(Found->begin(), Found->end()) : std::vector<EFI_HANDLE>();
  }

  void LabelPorts() {
    ASSERT_EQ(Ports().size(), 2u);
    Label("a", Ports()[0]);
    Label("b", Ports()[1]);
  }

  EFI_STATUS Hear(const CHAR8* Call, EFI_HANDLE Controller, EFI_HANDLE Child) override {
    mHeard += Call;
    for (const EFI_HANDLE Handle : {Controller, Child})
      for (const auto& [Name, Known] : mHandles)
        if (Known == Handle)
          mHeard += " " + Name;
    mHeard += ";";
    return std::exchange(mNextAnswer, EFI_SUCCESS);
  }
  std::string Heard() { return std::exchange(mHeard, {}); }

  static constexpr EFI_GUID kFiller = "0D5C7A92-3E68-4F02-9B4D-71C8E2A6F053"_guid;
  SampleHub mEmptyHub{0}, mHub{2};
  std::string mHeard;
  EFI_STATUS mNextAnswer = EFI_SUCCESS;
};

TEST_F(DriverModel, WrongCommandLinesAreRefused) {
  const std::pair<const char*, const char*> Cases[] = {
      {"dh -x", "dh: Unknown flag - '-x'"},
      {"dh 1 2", "dh: Too many arguments"},
      {"dh 1 -p BlockIO", "dh: Too many arguments"},
      {"dh -l", "dh: Missing argument for flag - '-l'"},
      {"dh decode -p", "dh: Missing argument for flag - '-p'"},
      {"dh 0", "dh: Handle - '0' not found"},
      {"drivers 1", "drivers: Too many arguments"},
      {"devices -l", "devices: Missing argument for flag - '-l'"},
      {"devtree zz", "devtree: Handle - 'zz' not found"},
      {"openinfo", "openinfo: Too few arguments"},
      {"connect 1 2 3", "connect: Too many arguments"},
      {"connect -c 1", "connect: Too many arguments"},
      {"connect -c -r", "connect: Too many arguments"},
      {"connect -r 1 2", "connect: Too many arguments"},
      {"connect FFF", "connect: Handle - 'FFF' not found"},
      {"connect {hub} {empty}", "connect: Handle - '{empty}' not found"},
      {"disconnect -nc", "disconnect: Too few arguments"},
      {"disconnect -r 1", "disconnect: Too many arguments"},
      {"disconnect {hub} {bus} zz", "disconnect: Handle - 'zz' not found"},
      {"disconnect {hub} {empty}", "disconnect: Handle [{empty}] is not a valid driver handle"},
      {"reconnect -nc", "reconnect: Unknown flag - '-nc'"},
      {"reconnect", "disconnect: Too few arguments"},
      {"unload", "unload: Too few arguments"},
      {"unload -n {hub}", "Unload - Handle [{hub}] Result Invalid Parameter."},
      {"drvdiag -s -m", "drvdiag: Too many arguments"},
      {"drvcfg 1 2 3 4", "drvcfg: Too many arguments"},
      {"drvcfg -o f 1 2", "drvcfg: Unknown flag - '-o'"},
      {"drvcfg -o", "drvcfg: Missing argument for flag - '-o'"},
      {"drvcfg -f", "drvcfg: Missing argument for flag - '-f'"},
      {"drvcfg -f zz", "drvcfg: Bad value - 'zz' for flag - '-f'"},
      {"drvcfg -s -v", "drvcfg: Flags conflict with - '-v' and '-s'"},
      {"drvcfg -f 0 -s", "drvcfg: Flags conflict with - '-s' and '-f'"},
      {"drvcfg -f 0 2G", "drvcfg: Handle - '2G' not found"},
      {"drvcfg -i none", "drvcfg: File not found - 'none'"},
      {"drvcfg -o bus.efi", "drvcfg: File already exists - 'bus.efi'"},
  };
  for (const auto& [Line, Message] : Cases)
    Expect(Line, std::string(Message) + "\n", SHELL_INVALID_PARAMETER);
}

TEST_F(DriverModel, TablesCountWhatEachDriverManages) {
  ExpectWithin("drivers", "{bus} 00000020 ? - X  -  - Hub driver                          \\bus.efi\n");
  Connect();
  ExpectWithin("drivers",
               "            T   D\n"
               "D           Y C I\n"
               "R           P F A\n"
               "V  VERSION  E G G #D #C DRIVER NAME                         IMAGE NAME\n"
               "== ======== = = = == == =================================== ==========\n");
  ExpectWithin("drivers",
               "{bus} 00000020 B - X  2  2 Hub driver                          \\bus.efi\n"
               "{lamp} 00000010 D X X  2  - Lamp driver with a name that runs o \\lamp.efi\n");
  EXPECT_TRUE(Shell("drivers -sfo").starts_with("ShellCommand,\"drivers\"\nDriversInfo,"));
  ExpectWithin("drivers -sfo -l fra",
               R"(DriversInfo,"{bus}","20","B","N","Y","2","2","Hub driver","FS0:\bus.efi")"
               "\n"
               R"(DriversInfo,"{lamp}","10","D","Y","Y","2","0","Pilote de lampe","FS0:\lamp.efi")"
               "\n");
  ExpectWithin("drivers -l fr-FR-" + std::string(300, 'x'), "Pilote du concentrateur");
  Expect("devices",
         "     T   D\n     Y C I\n     P F A\nCTRL E G G #P #D #C  Device Name\n"
         "==== = = = == == === =========================================================\n"
         "  {empty} R - X  0  1   0 Hub\n"
         "  {hub} R - X  0  1   2 Hub\n"
         "  {a} D X X  1  1   0 Lamp\n"
         "  {b} D X X  1  1   0 Lamp\n");
  ExpectWithin("devices -sfo -l fra", R"(DevicesInfo,"{a}","D","Y","Y","1","1","0","Lampe")"
                                      "\n");
}

TEST_F(DriverModel, DhShowsBothSidesOfTheModel) {
  Connect();
  Expect("dh -d {a}",
         "{a}: DevicePath(PciRoot(0x8)/Ctrl(0x0)) 6F0C1B7F-52D4-4A39-8E61-B3A97D24C5F0 \n"
         "   Controller Name    : Lamp\n"
         "   Device Path        : PciRoot(0x8)/Ctrl(0x0)\n"
         "   Controller Type    : DEVICE\n"
         "   Configuration      : NO\n"
         "   Diagnostics        : NO\n"
         "   Managed by         : \n"
         "     Drv[{lamp}]          : Lamp driver with a name that runs on and on\n"
         "   Parent Controllers : \n"
         "     Parent[{hub}]       : Hub\n"
         "   Child Controllers  : <None>\n");
  ExpectWithin("dh -d {hub}", "<None>\n   Child Controllers  : \n     Child[{a}]        : Lamp\n");
  ExpectWithin("dh -d {bus}",
               "   Driver Name [{bus}]   : Hub driver\n"
               "   Driver Image Name  : \\bus.efi\n"
               "   Driver Version     : 00000020\n"
               "   Driver Type        : Bus\n"
               "   Configuration      : YES\n"
               "   Diagnostics        : YES\n"
               "   Managing           : \n"
               "     Ctrl[{empty}]         : Hub\n"
               "     Ctrl[{hub}]         : Hub\n"
               "       Child[{a}]      : Lamp\n"
               "       Child[{b}]      : Lamp\n");
  Expect("dh -sfo -d {a}",
         "HandleInfo, DriverName, ControllerName, {a}, DevPath, DevicePath;6F0C1B7F-52D4-4A39-8E61-B3A97D24C5F0;\n");
  ExpectWithin("dh -p componentname", "Handle dump by protocol 'ComponentName'\n{lamp}: LoadedImage(\\lamp.efi) ");
}

TEST_F(DriverModel, CtrlCEndsAListing) {
  Connect();
  // The keyboard is only looked at while time passes, so a driver is made to take some.
  Find<EFI_COMPONENT_NAME2_PROTOCOL>(mHandles["bus"])->GetDriverName = [](auto...) {
    return gBS->Stall(100'000), EFI_UNSUPPORTED;
  };
  for (const auto& [Line, Cue] : {std::pair{"dh -d -p DriverBinding", "Handle dump"}, {"drivers", "VERSION"}}) {
    Term().Strike(Key::Ctrl('c'), Cue);
    EXPECT_FALSE(Shell(Line).contains("Lamp driver")) << Line;
    EXPECT_EQ(LastError(), SHELL_ABORTED) << Line;
  }
}

TEST_F(DriverModel, DevtreePassesOverGapsAndCycles) {
  Connect();
  Expect("devtree -d {hub}",
         " Ctrl[{hub}] PciRoot(0x8)\n"
         "   Ctrl[{a}] PciRoot(0x8)/Ctrl(0x0)\n"
         "   Ctrl[{b}] PciRoot(0x8)/Ctrl(0x1)\n");
  Expect("devtree {bus}", "");

  // A root that is numbered after handles that have gone, and that no listing has met yet.
  Shell(Numbered("disconnect {hub}"));
  const EFI_HANDLE Late = AddDevice(u"PciRoot(0x9)");
  ExpectWithin("devtree", "] PciRoot(0x9)\n");
  Expect("dh {a}", "dh: Handle - '{a}' not found\n", SHELL_INVALID_PARAMETER);

  Label("late", Late);
  const auto Adopt = [&](const char* Parent, const char* Child) {
    return OpenedProtocol<EFI_DEVICE_PATH_PROTOCOL>::Open(mHandles[Parent], mHandles["lamp"], mHandles[Child],
                                                          EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER);
  };
  const auto Down = Adopt("hub", "late"), Up = Adopt("late", "hub");
  Expect("devtree -d {hub}", " Ctrl[{hub}] PciRoot(0x8)\n   Ctrl[{late}] PciRoot(0x9)\n");
}

TEST_F(DriverModel, OpeninfoNamesEachUse) {
  const auto Open = [&](UINT32 Attributes, EFI_HANDLE Controller) {
    return OpenedProtocol<EFI_DEVICE_PATH_PROTOCOL>::Open(mHandles["hub"], mHandles["bus"], Controller, Attributes);
  };
  const auto Held = Open(EFI_OPEN_PROTOCOL_BY_DRIVER | EFI_OPEN_PROTOCOL_EXCLUSIVE, mHandles["hub"]);
  const auto Seen = Open(EFI_OPEN_PROTOCOL_GET_PROTOCOL, nullptr);
  ExpectWithin("openinfo {hub}",
               "  Drv[{bus}] Ctrl[{hub}] Cnt(01) DriverEx  Image(Hub driver)\n"
               "  Drv[{bus}] Ctrl[  ] Cnt(01) GetProt   Image(Hub driver)\n");
  ExpectWithin("openinfo {hub}", ")\nDevicePath\n");
}

TEST_F(DriverModel, DriversStartAndStop) {
  Expect("connect {hub} {bus}", "Connect - Handle [{hub}] Result Success.\n");
  LabelPorts();
  Expect("devtree {hub}", " Ctrl[{hub}] Hub\n   Ctrl[{a}] Port\n   Ctrl[{b}] Port\n");
  Expect("connect {lamp}",
         "Connect - Handle [{empty}] Result Success.\n"
         "Connect - Handle [{a}] Result Success.\nConnect - Handle [{b}] Result Success.\n");
  Expect("connect", "Connect No drivers could be connected.\n", SHELL_DEVICE_ERROR);
  Expect("connect {a} {lamp}", "Connect - Handle [{a}] Result Not Found.\nConnect No drivers could be connected.\n",
         SHELL_DEVICE_ERROR);

  Expect("disconnect {b} {lamp}", "Disconnect - ({b},{lamp},00) Result Success.\n");
  Expect("disconnect {hub} {bus} {a}", "Disconnect - ({hub},{bus},{a}) Result Success.\n");
  Expect("devtree {hub}", " Ctrl[{hub}] Hub\n   Ctrl[{b}] Port\n");
  Expect("reconnect {hub} {bus} {b}",
         "Disconnect - ({hub},{bus},{b}) Result Success.\nConnect - Handle [{hub}] Result Success.\n");
  EXPECT_EQ(Ports().size(), 2u);
  Expect("disconnect -r", "");
  EXPECT_EQ(Ports().size(), 0u);
  EXPECT_EQ(StatusOfLine("reconnect -r"), SHELL_SUCCESS);
  LabelPorts();
  Expect("devtree {b}", " Ctrl[{b}] Lamp\n");
}

TEST_F(DriverModel, UnloadAsksFirst) {
  Connect();
  Expect("unload {bus}", "Unload - Handle [{bus}].  [y/n]?\nn\n", SHELL_SUCCESS, "n");
  EXPECT_EQ(Ports().size(), 2u);
  ExpectWithin("unload -v {lamp}", "  FilePath......: \\lamp.efi\n", "y");
  Expect("devtree {a}", " Ctrl[{a}] Port\n");
  Expect("unload -n {bus}", "Unload - Handle [{bus}] Result Success.\n");
  EXPECT_EQ(Ports().size(), 0u);

  Expect("drvcfg", "DrvCfg No configurable devices were found.\n");
  Expect("drvdiag",
         "drvdiag: The protocol 'gEfiDriverDiagnosticsProtocolGuid' is required and not found "
         "(0784924F-E296-11D4-9A49-0090273FC14D)\n"
         "drvdiag: The protocol 'gEfiDriverDiagnostics2ProtocolGuid' is required and not found "
         "(4D330321-025F-4AAC-90D8-5ED900173B63)\n",
         SHELL_NOT_FOUND);
}

TEST_F(DriverModel, ConsolesAreConnectedByTheirPaths) {
  const auto Store = [](const CHAR16* Name, const std::string& Bytes) {
    DeleteVariable(Name, EFI_GLOBAL_VARIABLE);
    EXPECT_SUCCESS(WriteVariable(Name, EFI_GLOBAL_VARIABLE, kVariableBs, BytesOfElements(Bytes)));
  };
  for (const CHAR16* Name : {u"ConInDev", u"ConOutDev", u"ErrOutDev", u"ErrOut", u"ConIn", u"ConOut"})
    Store(Name, PathBytes(u"UsbHID(0xFFFF,0xFFFF,1,1),PciRoot(0x8)/Ctrl(0x5),PciRoot(0x8)/Ctrl(0x1)"));
  Expect("connect -c", "");
  ASSERT_EQ(Ports().size(), 1u);
  EXPECT_EQ(PlatDevicePathToText(PlatDevicePathFromHandle(Ports()[0])).View(), u"PciRoot(0x8)/Ctrl(0x1)");

  Expect("disconnect -r -nc", "");
  EXPECT_EQ(Ports().size(), 0u);
  Store(u"ConInDev", "\1\1\xFF\xFF");
  Expect("connect -c", "", SHELL_DEVICE_ERROR);
  Expect("disconnect -r", "");
  EXPECT_EQ(Ports().size(), 1u);
}

TEST_F(DriverModel, DiagnosticsFollowTheFormOfTheLanguage) {
  Expect("drvdiag {bus}", "Available Diagnostics.\nDriver [{bus}]: No controller handles found.\n");
  Connect();
  Expect("drvdiag -c {bus}",
         "Available Diagnostics.\nDriver [{bus}]: \n  Drv[{bus}] Ctrl[{empty}] Child[00]\n"
         "  Drv[{bus}] Ctrl[{hub}] Child[{a}]\n  Drv[{bus}] Ctrl[{hub}] Child[{b}]\n");
  Expect("drvdiag -c {bus} {hub} {a}", "", SHELL_INVALID_PARAMETER);
  EXPECT_EQ(Heard(), "");

  mNextAnswer = EFI_DEVICE_ERROR;
  EXPECT_EQ(StatusOfLine("drvdiag -s"), SHELL_NOT_FOUND);
  EXPECT_EQ(Heard(), "test 0 eng a;test 0 eng b;test 0 en-US empty;test 0 en-US hub;");
  Expect("drvdiag -m -l fr-FR {bus} {hub} {b}", "DrvDiag - ({bus},{hub},{b}) Result Success.\n");
  Expect("drvdiag -e -l fra {lamp} {a}", "DrvDiag - ({lamp},{a},00) Result Success.\n");
  Expect("drvdiag -s -l eng {bus} {hub}", "DrvDiag - ({bus},{hub},00) Result Unsupported.\n", SHELL_NOT_FOUND);
  Expect("drvdiag -s -l en-US {lamp} {a}", "DrvDiag - ({lamp},{a},00) Result Unsupported.\n", SHELL_NOT_FOUND);
  EXPECT_EQ(Heard(), "test 2 fr-FR hub b;test 1 fra a;");
}

TEST_F(DriverModel, ConfigurationReachesTheChosenDevices) {
  Connect();
  const std::string Hub = "Driver[{bus}]  Ctrl[{hub}]  Lang[en-US;fr-FR]    Driver Configuration";
  const auto Port = [](const std::string& Child) {
    return "Driver[{bus}]  Ctrl[{hub}]  Child[" + Child + "]  Lang[en-US;fr-FR]    Driver Configuration";
  };
  ExpectWithin("drvcfg", "Driver[{lamp}]  Ctrl[{b}]  Lang[engfra]    Driver Configuration\n");
  Expect("drvcfg -s -c {bus} {hub}", Hub + "\n" + Port("{a}") + "\n" + Port("{b}") + "\n");
  Expect("drvcfg {hub}", "Handle [{hub}] does not support configuration.\n", SHELL_UNSUPPORTED);
  EXPECT_EQ(Heard(), "");

  mNextAnswer = EFI_DEVICE_ERROR;
  Expect("drvcfg -v -c {bus} {hub}",
         "Validate Configuration Options\n" + Hub + " - Options not valid. Status = Device Error\n" + Port("{a}") +
             " - Options valid\n" + Port("{b}") + " - Options valid\n",
         SHELL_DEVICE_ERROR);
  Expect("drvcfg -f 0x11 {bus} {hub} {b}", "Force Default Configuration to DefaultType 00000011\n" + Port("{b}") +
                                               " - Defaults forced.  Action Required is None\n");
  ExpectWithin("drvcfg -s -l de-DE {bus} {hub}", Hub + " - Options set.  Action Required is None\n");
  mNextAnswer = EFI_ACCESS_DENIED;
  ExpectWithin(
      "drvcfg -s -l fra {lamp}",
      "Driver[{lamp}]  Ctrl[--]  Lang[engfra]    Driver Configuration - Options not set. Status = Access Denied\n");
  EXPECT_EQ(LastError(), SHELL_DEVICE_ERROR);
  EXPECT_EQ(Heard(), "valid hub;valid hub a;valid hub b;force 17 hub b;set en-US hub;set fra;");
}

TEST_F(DriverModel, TheActionRequiredWaitsForEnter) {
  Connect();
  Action = EfiDriverConfigurationActionRestartController;
  ExpectWithin("drvcfg -f 0 {bus} {hub}", "Restart controller\n\nPress [ENTER] to restart controller");
  EXPECT_EQ(Ports()[0], mHandles["a"]);
  EXPECT_TRUE(Answer("\n").contains("Controller restarted\n"));
  EXPECT_NE(Ports().at(0), mHandles["a"]);

  Action = EfiDriverConfigurationActionStopController;
  ExpectWithin("drvcfg -s {bus}", "Controller stopped\n", "\n\n");
  EXPECT_EQ(Ports().size(), 0u);

  Connect();
  Action = EfiDriverConfigurationActionRestartPlatform;
  ExpectWithin("drvcfg -f 0", "Restart platform\n\nPress [ENTER] to restart platform");
  Answer(Key::Ctrl('c'));
  ASSERT_TRUE(IsAtPrompt());
  Shell("drvcfg -f 0", "\n");
  EXPECT_EQ(ResetType(), EfiResetCold);
}

}  // namespace
