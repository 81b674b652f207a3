// What every network driver does in the driver model: using another layer's children, and coming and going.
#pragma once

#include "lib/base/Protocol.h"
#include "uefi/protocol/DriverBinding.h"
#include "uefi/protocol/ServiceBinding.h"

inline constexpr UINT32 kNetworkDriverVersion = 0x0A;

// Fills in the binding's two handles and installs it on Handle, or on a new one for nullptr. It stays until
// UnloadNetworkDriver.
EFI_STATUS InstallNetworkDriver(EFI_DRIVER_BINDING_PROTOCOL& Binding, EFI_HANDLE Handle);

// An image's Unload: disconnects each of its drivers from everything, and uninstalls their bindings and names.
EFI_STATUS UnloadNetworkDriver(EFI_HANDLE ImageHandle);

// The controller for which a driver holds this protocol open, or nullptr. A driver is stopped on the child that it
// uses of a lower layer, and this leads it back to the interface.
EFI_HANDLE FindOpeningController(EFI_HANDLE Handle, const EFI_GUID& ProtocolGuid);

Result<EFI_HANDLE> CreateChildThroughServiceBinding(EFI_HANDLE Controller, EFI_HANDLE Image,
                                                    const EFI_GUID& ServiceBindingGuid);
EFI_STATUS DestroyChildThroughServiceBinding(EFI_HANDLE Controller, EFI_HANDLE Image,
                                             const EFI_GUID& ServiceBindingGuid, EFI_HANDLE ChildHandle);

// A child of a controller's service binding with its protocol open. It is closed and destroyed with its owner.
template <class Protocol>
class ChildProtocol {
 public:
  constexpr ChildProtocol() = default;
  ChildProtocol(ChildProtocol&& Other) noexcept { Swap(Other); }
  ChildProtocol& operator=(ChildProtocol&& Other) noexcept {
    ChildProtocol(std::move(Other)).Swap(*this);
    return *this;
  }
  ~ChildProtocol() {
    mOpened = {};
    if (mChild != nullptr)
      DestroyChildThroughServiceBinding(mController, mImage, Protocol::ServiceBindingGuid, mChild);
  }

  static Result<ChildProtocol> Create(EFI_HANDLE Controller, EFI_HANDLE Image,
                                      UINT32 Attributes = EFI_OPEN_PROTOCOL_BY_DRIVER) {
    ChildProtocol New;
    New.mController = Controller;
    New.mImage = Image;
    New.mChild = TRY(CreateChildThroughServiceBinding(Controller, Image, Protocol::ServiceBindingGuid));
    New.mOpened = TRY(OpenedProtocol<Protocol>::Open(New.mChild, Image, Controller, Attributes));
    return New;
  }

  EFI_HANDLE Handle() const { return mChild; }
  Protocol* Get() const { return mOpened.Get(); }
  Protocol* operator->() const { return Get(); }
  explicit operator bool() const { return mChild != nullptr; }

 private:
  void Swap(ChildProtocol& Other) {
    std::swap(mController, Other.mController);
    std::swap(mImage, Other.mImage);
    std::swap(mChild, Other.mChild);
    std::swap(mOpened, Other.mOpened);
  }

  EFI_HANDLE mController = nullptr;
  EFI_HANDLE mImage = nullptr;
  EFI_HANDLE mChild = nullptr;
  OpenedProtocol<Protocol> mOpened;
};
