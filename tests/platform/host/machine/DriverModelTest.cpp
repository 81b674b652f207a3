// The handle database and the driver model.
#include "lib/base/DevicePath.h"
#include "tests/support/MachineTest.h"
#include "uefi/protocol/DriverBinding.h"
#include "uefi/protocol/DriverOverride.h"

namespace {

// The controller under test carries kBus, and children made by a driver carry kPort, so a driver
// that wants kPort finds work there only after a kBus driver has started.
constexpr EFI_GUID kBus = "11111111-0000-4000-8000-000000000001"_guid;
constexpr EFI_GUID kPort = "11111111-0000-4000-8000-000000000002"_guid;

// Holds one protocol of a controller, and makes children that carry kPort.
struct FakeDriver : EFI_DRIVER_BINDING_PROTOCOL {
  // The binding is installed by its own address, so the object must not move while installed. One
  // handle serves as image and binding handle alike.
  FakeDriver(TestMachine& Test, std::string& Log, char Name, UINT32 Rank, EFI_GUID Wanted, int Children = 0)
      : EFI_DRIVER_BINDING_PROTOCOL{OnSupported, OnStart, OnStop, Rank},
        Log(Log),
        Name(Name),
        Wanted(Wanted),
        ChildCount(Children) {
    ImageHandle = DriverBindingHandle = Test.Install<EFI_DRIVER_BINDING_PROTOCOL>(this);
  }

  // The open record matters here, not the interface, which is dropped. Close finds the record by
  // the same agent and the same For, so both calls must name the same handle.
  EFI_STATUS Open(EFI_HANDLE Controller, EFI_HANDLE For, UINT32 Attributes) const {
    void* Interface = nullptr;
    return gBS->OpenProtocol(Controller, &Wanted, &Interface, ImageHandle, For, Attributes);
  }
  EFI_STATUS Close(EFI_HANDLE Controller, EFI_HANDLE For) const {
    return gBS->CloseProtocol(Controller, &Wanted, ImageHandle, For);
  }

  static EFI_STATUS OnSupported(EFI_DRIVER_BINDING_PROTOCOL* This, EFI_HANDLE Controller,
                                const EFI_DEVICE_PATH_PROTOCOL*) {
    const auto& Self = *static_cast<FakeDriver*>(This);
    // Trying the real open answers for both presence and ownership: it fails if the protocol is
    // absent or a driver holds it. Closing at once leaves the controller free for OnStart.
    TRY(Self.Open(Controller, Controller, EFI_OPEN_PROTOCOL_BY_DRIVER));
    return Self.Close(Controller, Controller);
  }

  static EFI_STATUS OnStart(EFI_DRIVER_BINDING_PROTOCOL* This, EFI_HANDLE Controller, const EFI_DEVICE_PATH_PROTOCOL*) {
    auto& Self = *static_cast<FakeDriver*>(This);
    Self.Log += {'+', Self.Name};
    // Null handles make each install below create a new handle, so a restart never reuses children
    // from an earlier start.
    Self.Children.assign(Self.ChildCount, nullptr);
    for (EFI_HANDLE& Child : Self.Children) {
      TRY(gBS->InstallProtocolInterface(&Child, &kPort, EFI_NATIVE_INTERFACE, nullptr));
      // This record ties the child to the controller; through it the firmware knows which children
      // to pass to OnStop.
      TRY(Self.Open(Controller, Child, EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER));
    }
    return Self.Open(Controller, Controller, EFI_OPEN_PROTOCOL_BY_DRIVER);
  }

  static EFI_STATUS OnStop(EFI_DRIVER_BINDING_PROTOCOL* This, EFI_HANDLE Controller, UINTN Count, EFI_HANDLE* Going) {
    const auto& Self = *static_cast<FakeDriver*>(This);
    // Refusing before any close or log entry leaves the driver's hold fully intact.
    if (Self.Stubborn)
      return EFI_DEVICE_ERROR;
    for (EFI_HANDLE Child : std::span(Going, Count)) {
      TRY(Self.Close(Controller, Child));
      // A driver holding kPort on the child is stopped by this uninstall, which is why "-p" comes
      // before "-B" in the log.
      TRY(gBS->UninstallProtocolInterface(Child, &kPort, nullptr));
    }
    // Stopping takes two calls: one with the children, then one with Count 0 that logs and
    // releases the controller. A call for some children only must end here.
    if (Count != 0)
      return EFI_SUCCESS;
    Self.Log += {'-', Self.Name};
    return Self.Close(Controller, Controller);
  }

  std::string& Log;
  char Name;
  EFI_GUID Wanted;
  int ChildCount;
  std::vector<EFI_HANDLE> Children;
  bool Stubborn = false;
};

struct DriverModel : MachineTest {
  FakeDriver& AddDriver(char Name, UINT32 Version, EFI_GUID Wanted = kBus, int Children = 0) {
    return Keep<FakeDriver>(*this, Log, Name, Version, Wanted, Children);
  }
  EFI_STATUS Connect(const EFI_HANDLE* Preferred = nullptr) const {
    return gBS->ConnectController(Controller, Preferred, nullptr, TRUE);
  }
  std::string TakeLog() { return std::exchange(Log, ""); }

  std::string Log;
  // The address of Log is merely a recognisable interface pointer; uninstalling or reinstalling
  // kBus must pass the same one.
  EFI_HANDLE Controller = Install(kBus, &Log);
};

TEST_F(DriverModel, ATreeIsBuiltDownwardsAndTakenDownFromItsLeaves) {
  const FakeDriver& Bus = AddDriver('B', 1, kBus, 2);
  AddDriver('p', 1, kPort);
  ASSERT_SUCCESS(Connect());
  EXPECT_EQ(TakeLog(), "+B+p+p");
  // B already holds kBus, so no driver starts anew, and that counts as not found.
  EXPECT_EQ(Connect(), EFI_NOT_FOUND);

  // One of two children goes, so OnStop gets Count 1 and B itself keeps running.
  ASSERT_SUCCESS(gBS->DisconnectController(Controller, nullptr, Bus.Children[0]));
  EXPECT_EQ(TakeLog(), "-p");
  // Reinstalling stops the holders and connects again: the one remaining child gives "-p", then
  // "-B", and the new start makes two children once more.
  ASSERT_SUCCESS(gBS->ReinstallProtocolInterface(Controller, &kBus, &Log, this));
  EXPECT_EQ(TakeLog(), "-p-B+B+p+p");
  ASSERT_SUCCESS(gBS->UninstallProtocolInterface(Controller, &kBus, this));
  EXPECT_EQ(TakeLog(), "-p-p-B");
  // kBus was the only protocol on the controller, so its removal ended the handle too.
  EXPECT_EQ(Connect(), EFI_INVALID_PARAMETER);
}

TEST_F(DriverModel, OverridesOutrankVersions) {
  // Static because the lambda below becomes a plain function pointer and cannot capture.
  static EFI_HANDLE BusChoice;
  // All four drivers want kBus, and the first to open it shuts out the rest, so the log names just
  // the winner. Disconnecting resets the controller for the next round.
  const auto Winner = [&](const EFI_HANDLE* Preferred = nullptr) {
    Connect(Preferred);
    gBS->DisconnectController(Controller, nullptr, nullptr);
    return TakeLog();
  };
  const EFI_HANDLE Asked[] = {AddDriver('a', 1).ImageHandle, nullptr};
  BusChoice = AddDriver('b', 2).ImageHandle;
  EFI_HANDLE Family = AddDriver('f', 3).ImageHandle;
  AddDriver('v', 4);
  EXPECT_EQ(Winner(), "+v-v");

  const EFI_BUS_SPECIFIC_DRIVER_OVERRIDE_PROTOCOL ByBus{
      [](auto*, EFI_HANDLE* Image) { return std::exchange(*Image, BusChoice) ? EFI_NOT_FOUND : EFI_SUCCESS; }};
  Install<EFI_BUS_SPECIFIC_DRIVER_OVERRIDE_PROTOCOL>(&ByBus, Controller);
  EXPECT_EQ(Winner(), "+b-b");
  // The bus override stays installed, so f winning shows that the family ranks above it. Its value
  // 1 also beats v's version 4, as the two numbers are not compared with each other.
  const EFI_DRIVER_FAMILY_OVERRIDE_PROTOCOL ByFamily{[](auto*) { return 1U; }};
  Install<EFI_DRIVER_FAMILY_OVERRIDE_PROTOCOL>(&ByFamily, Family);
  EXPECT_EQ(Winner(), "+f-f");
  // The caller's null-terminated list comes first of all, so even version 1 wins.
  EXPECT_EQ(Winner(Asked), "+a-a");
}

TEST_F(DriverModel, AHeldProtocolIsGivenUpOnlyByADriverThatStops) {
  FakeDriver& Holder = AddDriver('h', 2);
  const FakeDriver& Rival = AddDriver('r', 1);
  ASSERT_SUCCESS(Connect());
  EXPECT_EQ(Holder.Open(Controller, Controller, EFI_OPEN_PROTOCOL_BY_DRIVER), EFI_ALREADY_STARTED);
  EXPECT_EQ(Rival.Open(Controller, Controller, EFI_OPEN_PROTOCOL_BY_DRIVER), EFI_ACCESS_DENIED);

  Holder.Stubborn = true;
  Install(kPort, nullptr, Controller);
  EXPECT_EQ(gBS->DisconnectController(Controller, nullptr, nullptr), EFI_DEVICE_ERROR);
  EXPECT_EQ(gBS->UninstallProtocolInterface(Controller, &kBus, &Log), EFI_ACCESS_DENIED);
  // Uninstalling several is all or nothing: kPort could go, but kBus is held, so kPort must be
  // back afterwards. The first nullptr is kPort's interface; the last ends the list.
  EXPECT_EQ(gBS->UninstallMultipleProtocolInterfaces(Controller, &kPort, nullptr, &kBus, &Log, nullptr),
            EFI_INVALID_PARAMETER);
  EXPECT_NE(Host().Handles.Find(Controller, kPort), nullptr);
  EXPECT_EQ(Rival.Open(Controller, nullptr, EFI_OPEN_PROTOCOL_EXCLUSIVE), EFI_ACCESS_DENIED);

  Holder.Stubborn = false;
  // An exclusive open makes the firmware stop the holder first, which succeeds now that h gives
  // way.
  EXPECT_SUCCESS(Rival.Open(Controller, nullptr, EFI_OPEN_PROTOCOL_EXCLUSIVE));
  // The exclusive open blocks both drivers in OnSupported, so neither reaches the log.
  EXPECT_EQ(Connect(), EFI_NOT_FOUND);
  EXPECT_EQ(TakeLog(), "+h-h");

  // Equal opens by one agent share a record and raise its OpenCount, hence one entry with a count
  // of 2 once Rival's is closed.
  for (int Times = 0; Times < 2; ++Times)
    ASSERT_SUCCESS(Holder.Open(Controller, nullptr, EFI_OPEN_PROTOCOL_GET_PROTOCOL));
  ASSERT_SUCCESS(Rival.Close(Controller, nullptr));
  EFI_OPEN_PROTOCOL_INFORMATION_ENTRY* Opens = nullptr;
  UINTN Count = 0;
  ASSERT_SUCCESS(gBS->OpenProtocolInformation(Controller, &kBus, &Opens, &Count));
  ASSERT_EQ(Count, 1U);
  EXPECT_EQ(Opens->AgentHandle, Holder.ImageHandle);
  EXPECT_EQ(Opens->OpenCount, 2U);
  gBS->FreePool(Opens);
}

TEST_F(DriverModel, ARegistrationYieldsEachArrivalOnce) {
  EFI_EVENT Arrival = nullptr;
  void* Key = nullptr;
  ASSERT_SUCCESS(gBS->CreateEvent(0, 0, nullptr, nullptr, &Arrival));
  ASSERT_SUCCESS(gBS->RegisterProtocolNotify(&kPort, Arrival, &Key));
  const EFI_HANDLE Arrivals[] = {Install(kPort, nullptr), Install(kPort, nullptr, Controller), nullptr};
  // A signalled event does not count, so two arrivals leave one signal; the registration key keeps
  // track of the handles.
  EXPECT_SUCCESS(gBS->CheckEvent(Arrival));
  for (EFI_HANDLE Expected : Arrivals) {
    EFI_HANDLE Found = nullptr;
    UINTN Size = 0;
    // Asking with size 0 only reports the size needed and must not use up the arrival; the second
    // call fetches it. After both, nothing is left and Found stays null.
    EXPECT_EQ(gBS->LocateHandle(ByRegisterNotify, nullptr, Key, &Size, &Found),
              Expected ? EFI_BUFFER_TOO_SMALL : EFI_NOT_FOUND);
    gBS->LocateHandle(ByRegisterNotify, nullptr, Key, &Size, &Found);
    EXPECT_EQ(Found, Expected);
  }
}

TEST_F(DriverModel, DevicePathsAreUniqueAndFoundByTheirLongestBeginning) {
  const VENDOR_DEVICE_PATH Root{.Guid = kBus}, Leaf{.Guid = kPort};
  const DevicePath Short = *DevicePath::Join({BytesOf(Root)});
  const DevicePath Long = *DevicePath::Join({BytesOf(Root), BytesOf(Leaf)});
  const DevicePath Longer = *DevicePath::Join({BytesOf(Root), BytesOf(Leaf), BytesOf(Leaf)});
  const EFI_GUID& PathGuid = EFI_DEVICE_PATH_PROTOCOL::Guid;
  Install(PathGuid, Short.Raw(), Controller);
  EFI_HANDLE Child = nullptr, Twin = nullptr;
  ASSERT_SUCCESS(gBS->InstallMultipleProtocolInterfaces(&Child, &PathGuid, Long.Raw(), nullptr));
  // kPort goes in first, then the duplicate path is refused. The whole call is undone, so no
  // handle remains in Twin.
  EXPECT_EQ(gBS->InstallMultipleProtocolInterfaces(&Twin, &kPort, nullptr, &PathGuid, Long.Raw(), nullptr),
            EFI_ALREADY_STARTED);
  EXPECT_EQ(Twin, nullptr);

  // Both Short and Long begin Longer; Long matches more nodes, leaving one Leaf as the rest.
  EXPECT_EQ(LocateDevicePath(PathGuid, Longer)->Handle, Child);
  EXPECT_EQ(LocateDevicePath(PathGuid, Longer)->Rest.NodeBytes().size(), sizeof(Leaf));
  // Child has the longer match but no kBus, so the search falls back to Controller.
  EXPECT_EQ(LocateDevicePath(kBus, Longer)->Handle, Controller);
  EXPECT_EQ(StatusOf(LocateDevicePath(kPort, Longer)), EFI_NOT_FOUND);
}

}  // namespace
