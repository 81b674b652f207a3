// Finding, opening, producing and installing protocols. A protocol's type carries its GUID; where one layout
// serves several GUIDs, as a service binding does, the GUID is passed.
#pragma once

#include "lib/base/Services.h"
#include "lib/base/Vector.h"

template <class Protocol>
Result<Protocol*> LocateProtocol(const EFI_GUID& Guid = Protocol::Guid) {
  void* Interface = nullptr;
  TRY(gBS->LocateProtocol(&Guid, nullptr, &Interface));
  return static_cast<Protocol*>(Interface);
}

template <class Protocol>
Result<Protocol*> HandleProtocol(EFI_HANDLE Handle, const EFI_GUID& Guid = Protocol::Guid) {
  void* Interface = nullptr;
  TRY(gBS->HandleProtocol(Handle, &Guid, &Interface));
  return static_cast<Protocol*>(Interface);
}

bool HasProtocol(EFI_HANDLE Handle, const EFI_GUID& Guid);

// Finding none is EFI_NOT_FOUND.
Result<Vector<EFI_HANDLE>> LocateHandles(const EFI_GUID& Guid);
Result<Vector<EFI_HANDLE>> LocateAllHandles();

Result<Vector<EFI_GUID*>> ProtocolsOnHandle(EFI_HANDLE Handle);
Result<Vector<EFI_OPEN_PROTOCOL_INFORMATION_ENTRY>> OpenersOfProtocol(EFI_HANDLE Handle, const EFI_GUID& Guid);

// A protocol opened by a driver or for a child, and closed with its owner.
template <class Protocol>
class OpenedProtocol {
 public:
  constexpr OpenedProtocol() = default;
  OpenedProtocol(OpenedProtocol&& Other) noexcept : mUse(std::exchange(Other.mUse, {})) {}
  OpenedProtocol& operator=(OpenedProtocol&& Other) noexcept {
    const OpenedProtocol Old(std::exchange(mUse, std::exchange(Other.mUse, {})));
    return *this;
  }
  ~OpenedProtocol() {
    if (*this)
      gBS->CloseProtocol(mUse.Handle, &mUse.Guid, mUse.Agent, mUse.Controller);
  }

  static Result<OpenedProtocol> Open(EFI_HANDLE Handle, EFI_HANDLE Agent, EFI_HANDLE Controller, UINT32 Attributes,
                                     const EFI_GUID& Guid = Protocol::Guid) {
    void* Interface = nullptr;
    TRY(gBS->OpenProtocol(Handle, &Guid, &Interface, Agent, Controller, Attributes));
    return OpenedProtocol({static_cast<Protocol*>(Interface), Handle, Agent, Controller, Guid});
  }

  Protocol* Get() const { return mUse.Interface; }
  Protocol* operator->() const { return mUse.Interface; }
  explicit operator bool() const { return mUse.Handle != nullptr; }

 private:
  struct Use {
    Protocol* Interface;
    EFI_HANDLE Handle, Agent, Controller;
    EFI_GUID Guid;
  };

  explicit OpenedProtocol(const Use& Opened) : mUse(Opened) {}

  Use mUse{};
};

// An interface on a handle, uninstalled with its owner.
class InstalledProtocol {
 public:
  constexpr InstalledProtocol() = default;
  InstalledProtocol(InstalledProtocol&& Other) noexcept : mPlace(std::exchange(Other.mPlace, {})) {}
  InstalledProtocol& operator=(InstalledProtocol&& Other) noexcept {
    Uninstall();
    mPlace = std::exchange(Other.mPlace, {});
    return *this;
  }
  ~InstalledProtocol() { Uninstall(); }

  // A Handle of nullptr makes a new one.
  static Result<InstalledProtocol> Install(EFI_HANDLE Handle, const EFI_GUID& Guid, const void* Interface);

  // Name the protocol, as in Install<EFI_BLOCK_IO_PROTOCOL>(Handle, this), so that the right base is installed.
  template <class Protocol>
  static Result<InstalledProtocol> Install(EFI_HANDLE Handle, const std::type_identity_t<Protocol>* Interface) {
    return Install(Handle, Protocol::Guid, Interface);
  }

  // A driver that has the interface open may refuse; it then stays installed, and its memory must stay too.
  EFI_STATUS Uninstall();

  EFI_HANDLE Handle() const { return mPlace.Handle; }
  explicit operator bool() const { return mPlace.Handle != nullptr; }

 private:
  struct {
    EFI_HANDLE Handle;
    const void* Interface;
    EFI_GUID Guid;
  } mPlace{};
};

// Turns a member function into a protocol's function pointer. The class derives from the protocol:
//
//   Disk::Disk() : EFI_BLOCK_IO_PROTOCOL{.Reset = Method<&Disk::Reset>, ...} {}
//
// A This of nullptr is EFI_INVALID_PARAMETER.
template <auto Member>
struct MethodThunk {
  template <class Class>
  static Class* ClassOf(auto Class::*);

  template <class Return, class Protocol, class... Types>
  using Slot = Return (*)(Protocol*, Types...);

  template <class Return, class Protocol, class... Types>
  constexpr operator Slot<Return, Protocol, Types...>() const {
    return [](Protocol* This, Types... Arguments) -> Return {
      if constexpr (std::same_as<Return, EFI_STATUS>)
        if (This == nullptr)
          return EFI_INVALID_PARAMETER;
      auto* const Object = static_cast<decltype(ClassOf(Member))>(const_cast<std::remove_const_t<Protocol>*>(This));
      return (Object->*Member)(Arguments...);
    };
  }
};

template <auto Member>
inline constexpr MethodThunk<Member> Method;

// Fills a slot of any signature whose service is not offered.
struct UnsupportedThunk {
  template <class... Types>
  using Slot = EFI_STATUS (*)(Types...);

  template <class... Types>
  constexpr operator Slot<Types...>() const {
    return [](Types...) { return EFI_UNSUPPORTED; };
  }
};

inline constexpr UnsupportedThunk kUnsupported;
