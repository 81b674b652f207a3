// Connecting controllers and consoles, and repairing the drivers that ask for it.
#include "frontdesk/bootmanager/Connect.h"

#include "frontdesk/bootmanager/Consoles.h"
#include "frontdesk/bootmanager/DriverHealth.h"
#include "lib/base/Event.h"
#include "lib/hii/Hii.h"
#include "lib/hii/StringTable.h"
#include "tests/frontdesk/bootmanager/BootManagerTest.h"
#include "uefi/DxeServices.h"
#include "uefi/protocol/ComponentName.h"
#include "uefi/protocol/DriverHealth.h"
#include "uefi/protocol/FormBrowser2.h"
#include "uefi/protocol/SimpleTextOutput.h"

namespace {

using Connect = BootManagerTest;

TEST_F(Connect, ADriverStillToBeDispatchedIsFoundButOnlyAtApplicationLevel) {
  static std::function<void()> Pending;
  static DXE_SERVICES Services{
      .Dispatch = [] { return Pending ? (std::exchange(Pending, nullptr)(), EFI_SUCCESS) : EFI_NOT_FOUND; }};
  gBS->InstallConfigurationTable(&DXE_SERVICES::Guid, &Services);
  const EFI_HANDLE Bus = AddDevice("Pci(1,0)");
  EFI_HANDLE Child = nullptr;
  Pending = [&] { AddDriver(Bus, [&] { Child = AddDevice("Pci(1,0)/Ctrl(1)"); }); };
  {
    const RaisedTpl Raised(TPL_CALLBACK);
    EXPECT_EQ(StatusOf(ConnectAlongDevicePath(Path("Pci(1,0)/Ctrl(1)"))), EFI_NOT_FOUND);
  }
  const auto Last = ConnectAlongDevicePath(Path("Pci(1,0)/Ctrl(1)"));
  EXPECT_EQ(Last.value(), Child);
  EXPECT_EQ(StatusOf(ConnectAlongDevicePath(Path("Pci(1,0)/Ctrl(2)"))), EFI_NOT_FOUND);

  bool Started = false;
  Pending = [&] { AddDriver(Child, [&] { Started = true; }); };
  EXPECT_SUCCESS(ConnectEveryHandle());
  EXPECT_TRUE(Started);
}

TEST_F(Connect, ConsolesThatAreGoneLeaveTheirVariable) {
  const std::string Serial = TextOf(PlatDevicePathFromHandle(gST->ConsoleOutHandle));
  const std::string Present = Serial + "|Pci(2,0)/AcpiAdr(1)|Pci(2,0)/Ctrl(1)/AcpiAdr(2)";
  AddDevice("Pci(2,0)");
  Bytes Value = FromHex("7F010400");  // An empty instance, which is the beginning of every other.
  std::ranges::copy(Path("Pci(3,0)/AcpiAdr(1)|" + Present + "|Pci(4,0)").Bytes(), std::back_inserter(Value));
  Store(u"ConOut", Value);
  Store(u"ConIn", FromHex("01010000"));
  EraseGlobalVariable(u"ErrOut");
  const EFI_SYSTEM_TABLE Before = *gST;

  EXPECT_SUCCESS(BringUpAllConsoles());
  EXPECT_EQ(Stored(u"ConOut"), ToVector(Path(Present).Bytes()));
  EXPECT_TRUE(SameBytes(BytesOf(Before), BytesOf(*gST)));
  EXPECT_EQ(ConnectConsoleInstances(u"ErrOut"), EFI_UNSUPPORTED);

  for (UINT64 Nth = 1; Nth < 20; ++Nth) {
    FailAllocation(Nth);
    BringUpAllConsoles();
    FailAllocation(0);
  }
  EXPECT_EQ(Stored(u"ConOut"), ToVector(Path(Present).Bytes()));
  Store(u"ConOut", Path("Pci(4,0)").Bytes());
  EXPECT_EQ(BringUpAllConsoles(), EFI_DEVICE_ERROR);
}

TEST_F(Connect, AMissingConsoleOfTheSystemTableIsReplacedByTheFirstThatWorks) {
  static SIMPLE_TEXT_OUTPUT_MODE Mode{.Mode = -1};
  static EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL Screen{
      .SetMode = [](auto*, UINTN Number) { return Mode.Mode = Number, EFI_SUCCESS; }, .Mode = &Mode};
  AddDevice("Pci(1,0)");
  const EFI_HANDLE Display = Install<EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL>(&Screen, AddDevice("Pci(2,0)"));
  gST->StandardErrorHandle = nullptr;
  Store(u"ErrOut", Path("Pci(1,0)").Bytes());
  BringUpAllConsoles();
  EXPECT_TRUE(DebugOutput().contains("[Bds] No valid console instance is found for ErrOut!"));

  Store(u"ErrOut", Path("Pci(1,0)|Pci(2,0)").Bytes());
  BringUpAllConsoles();
  EXPECT_EQ(gST->StandardErrorHandle, Display);
  EXPECT_EQ(gST->StdErr, &Screen);
  EXPECT_EQ(Mode.Mode, 0);
  const UINT32 Crc = gST->Hdr.CRC32;
  RefreshTableHeaderCrc(gST->Hdr);
  EXPECT_EQ(gST->Hdr.CRC32, Crc);
}

struct PatientMessages : StringTable {
  EFI_STRING_ID Complaint = Add(2, u"Array degraded");
};

// A driver with one controller, whose state moves on at each repair, form or reconnection, until the last.
struct Patient : EFI_DRIVER_HEALTH_PROTOCOL, EFI_FORM_BROWSER2_PROTOCOL {
  Patient()
      : EFI_DRIVER_HEALTH_PROTOCOL{Method<&Patient::Examine>, Method<&Patient::Mend>},
        EFI_FORM_BROWSER2_PROTOCOL{Method<&Patient::Configure>} {}

  EFI_STATUS Examine(EFI_HANDLE Asked, EFI_HANDLE Child, EFI_DRIVER_HEALTH_STATUS* Status,
                     EFI_DRIVER_HEALTH_HII_MESSAGE** List, EFI_HII_HANDLE*) {
    EXPECT_TRUE(Asked == nullptr || States.front() != EfiDriverHealthStatusHealthy);
    if ((Asked != nullptr && Asked != Controller) || Child != nullptr)
      return EFI_UNSUPPORTED;
    *Status = States.front();
    const EFI_DRIVER_HEALTH_HII_MESSAGE Messages[] = {{Texts, 2}, {Texts, 0}, {}};
    if (List != nullptr)
      *List = static_cast<EFI_DRIVER_HEALTH_HII_MESSAGE*>(PlatPoolAllocCopy(sizeof Messages, Messages));
    return EFI_SUCCESS;
  }
  EFI_STATUS Mend(EFI_HANDLE, EFI_HANDLE, EFI_DRIVER_HEALTH_REPAIR_NOTIFY Progress) {
    Progress(1, 2);
    return Treat('R');
  }
  EFI_STATUS Configure(const EFI_HII_HANDLE* Lists, UINTN, const EFI_GUID* FormSet, EFI_FORM_ID,
                       const EFI_SCREEN_DESCRIPTOR*, EFI_BROWSER_ACTION_REQUEST*) {
    return *Lists == Texts && *FormSet == "4296D9F4-F6FC-4DDE-8685-8CE2D79D90F0"_guid ? Treat('F') : EFI_NOT_FOUND;
  }
  EFI_STATUS Treat(char Treatment) {
    History += Treatment;
    if (States.size() > 1)
      States.erase(States.begin());
    return EFI_SUCCESS;
  }

  EFI_HANDLE Controller = nullptr;
  EFI_HII_HANDLE Texts = nullptr;
  std::vector<EFI_DRIVER_HEALTH_STATUS> States;
  std::string History;
};

TEST_F(Connect, UnhealthyControllersAreRepairedConfiguredAndReconnectedWithinBounds) {
  StartDriver("HiiServices");
  LocateHiiServices();
  static constexpr auto kStrings = StringPackages<kEnglishOnly, PatientMessages>();
  auto Texts = PublishPackageList("5D0C2E0B-7A41-4C0F-9C53-1B6E8A2F4D78"_guid, nullptr, {kStrings});
  auto& Sick = Keep<Patient>();
  Sick.Controller = AddDevice("Pci(1,0)");
  Sick.Texts = *Texts;
  const EFI_HANDLE Driver = Install<EFI_DRIVER_HEALTH_PROTOCOL>(&Sick);
  Install<EFI_FORM_BROWSER2_PROTOCOL>(&Sick);
  std::function<void()> Reconnect;
  FakeDriver& Binding = AddDriver(Sick.Controller);
  Binding.OnStart = Reconnect = [&] { Sick.Treat('C'), Binding.OnStart = Reconnect; };

  const auto Treatments = [&](std::vector<EFI_DRIVER_HEALTH_STATUS> States) {
    Sick.States = States;
    Start([] { return RepairUnhealthyControllers(), EFI_SUCCESS; });
    return std::exchange(Sick.History, {});
  };
  constexpr auto kWell = EfiDriverHealthStatusHealthy, kRepair = EfiDriverHealthStatusRepairRequired,
                 kForm = EfiDriverHealthStatusConfigurationRequired,
                 kReconnect = EfiDriverHealthStatusReconnectRequired;
  EXPECT_EQ(Treatments({kWell}), "");
  EXPECT_EQ(Term().Transcript(), "");
  EXPECT_EQ(Treatments({kRepair, kForm, kReconnect, kRepair, kForm, kWell}), "RFCRF");
  EXPECT_TRUE(Term().Transcript().starts_with("Controller: Pci(0x1,0x0)\n  Array degraded\n[BDS]RepairNotify: 1/2\n"))
      << Term().Transcript();
  EXPECT_EQ(Treatments({kRepair}), std::string(10, 'R'));
  EXPECT_EQ(Treatments({kForm}), std::string(10, 'F'));
  EXPECT_EQ(Treatments({kReconnect}), std::string(10, 'C'));

  static EFI_COMPONENT_NAME2_PROTOCOL Names{
      .GetControllerName =
          [](auto*, EFI_HANDLE, EFI_HANDLE, const CHAR8* Language, const CHAR16** Name) {
            return *Name = Language == AsciiView("fr") ? u"Baie" : u"Rack", EFI_SUCCESS;
          },
      .SupportedLanguages = "en-US;fr"};
  Install<EFI_COMPONENT_NAME2_PROTOCOL>(&Names, Driver);
  Store(u"PlatformLang", BytesOfElements(AsciiView("fr-FR")));
  EXPECT_EQ(Treatments({EfiDriverHealthStatusFailed}), "");
  EXPECT_TRUE(DebugOutput().contains("00: Baie - Failed"));
  EXPECT_FALSE(ResetType());

  *Texts = {};
  Sick.Texts = nullptr;
  Treatments({EfiDriverHealthStatusRebootRequired});
  EXPECT_EQ(ResetType(), EfiResetWarm);
}

}  // namespace
