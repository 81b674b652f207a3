// Connecting every handle as the machine boots, including those that connecting made and that are no child of the
// controller connected.
#include "tests/support/MachineTest.h"
#include "uefi/protocol/DriverBinding.h"

namespace {

constexpr EFI_GUID kController = "22222222-0000-4000-8000-000000000001"_guid;
constexpr EFI_GUID kLoose = "22222222-0000-4000-8000-000000000002"_guid;

// Starts on a handle with Wanted; Start makes a handle with Makes, if it is given, that it opens nothing on.
struct LooseMaker : EFI_DRIVER_BINDING_PROTOCOL {
  LooseMaker(TestMachine& Test, EFI_GUID Wanted, std::optional<EFI_GUID> Makes)
      : EFI_DRIVER_BINDING_PROTOCOL{OnSupported, OnStart, OnStop, 0x10}, Wanted(Wanted), Makes(Makes) {
    ImageHandle = DriverBindingHandle = Test.Install<EFI_DRIVER_BINDING_PROTOCOL>(this);
  }

  static EFI_STATUS OnSupported(EFI_DRIVER_BINDING_PROTOCOL* This, EFI_HANDLE Controller,
                                const EFI_DEVICE_PATH_PROTOCOL*) {
    auto& Self = *static_cast<LooseMaker*>(This);
    void* Interface = nullptr;
    if (std::ranges::find(Self.Started, Controller) != Self.Started.end())
      return EFI_ALREADY_STARTED;
    return gBS->OpenProtocol(Controller, &Self.Wanted, &Interface, Self.ImageHandle, Controller,
                             EFI_OPEN_PROTOCOL_TEST_PROTOCOL);
  }

  static EFI_STATUS OnStart(EFI_DRIVER_BINDING_PROTOCOL* This, EFI_HANDLE Controller, const EFI_DEVICE_PATH_PROTOCOL*) {
    auto& Self = *static_cast<LooseMaker*>(This);
    Self.Started.push_back(Controller);
    if (!Self.Makes)
      return EFI_SUCCESS;
    EFI_HANDLE Made = nullptr;
    return gBS->InstallProtocolInterface(&Made, &*Self.Makes, EFI_NATIVE_INTERFACE, nullptr);
  }

  static EFI_STATUS OnStop(EFI_DRIVER_BINDING_PROTOCOL*, EFI_HANDLE, UINTN, EFI_HANDLE*) { return EFI_SUCCESS; }

  EFI_GUID Wanted;
  std::optional<EFI_GUID> Makes;
  std::vector<EFI_HANDLE> Started;
};

struct ConnectAll : MachineTest {};

TEST_F(ConnectAll, ReachesTheHandlesThatStartingADriverMade) {
  // The second driver meets the handle that the first one makes only in a round of its own.
  auto& First = Keep<LooseMaker>(*this, kController, kLoose);
  auto& Second = Keep<LooseMaker>(*this, kLoose, std::nullopt);
  Install(kController, nullptr);
  Firmware().ConnectAll();
  EXPECT_EQ(First.Started.size(), 1U);
  EXPECT_EQ(Second.Started.size(), 1U);
}

}  // namespace
