// Producing a service binding: making, listing and destroying the children of one interface's service.
//
//   class ArpChild : public ServiceChild<EFI_ARP_PROTOCOL> { explicit ArpChild(ArpService&); ... };
//   class ArpService : public ServiceBinding<ArpService, ArpChild> { ... };
#pragma once

#include "lib/base/Event.h"
#include "lib/base/List.h"
#include "lib/net/Driver.h"

template <class ProtocolType>
struct ServiceChild : ProtocolType, Pinned {
  using Protocol = ProtocolType;

  explicit ServiceChild(const Protocol& Members) : Protocol(Members) {}

  // A child may hide these two with its own. Both run at TPL_CALLBACK: the first before its protocol is
  // uninstalled, the second after. A failure of the second keeps the child alive.
  void BeforeUninstall() {}
  EFI_STATUS TearDown() { return EFI_SUCCESS; }

  LIST_ENTRY Link{};
  EFI_HANDLE Handle = nullptr;
  bool InDestroy = false;
  InstalledProtocol Installed;
  OpenedProtocol<void> Parent;
};

template <class Service, class Child>
class ServiceBinding : public ServiceBindingOf<typename Child::Protocol>, Pinned {
 public:
  using Protocol = Child::Protocol;
  using Binding = ServiceBindingOf<Protocol>;

  ServiceBinding()
      : Binding{{.CreateChild = Method<&ServiceBinding::CreateChild>,
                 .DestroyChild = Method<&ServiceBinding::DestroyChild>}} {}

  // The service that is installed on a controller.
  static Result<Service*> On(EFI_HANDLE Controller) {
    return static_cast<Service*>(TRY(HandleProtocol<Binding>(Controller)));
  }

  // Each child will hold this protocol of the layer below open BY_CHILD_CONTROLLER, so that it is stopped with it.
  void SetParent(EFI_HANDLE Driver, EFI_HANDLE Handle, const EFI_GUID& Guid) { mParent = {Driver, Handle, Guid}; }

  EFI_STATUS CreateChild(EFI_HANDLE* ChildHandle) {
    if (ChildHandle == nullptr)
      return EFI_INVALID_PARAMETER;
    Owned<Child> New = TRY(Make<Child>(static_cast<Service&>(*this)));
    TRY(Publish(*New, *ChildHandle));
    const RaisedTpl Lock(TPL_CALLBACK);
    *ChildHandle = Children.Append(std::move(New)).Handle;
    return EFI_SUCCESS;
  }

  EFI_STATUS DestroyChild(EFI_HANDLE ChildHandle) {
    if (ChildHandle == nullptr)
      return EFI_INVALID_PARAMETER;
    if (!HasProtocol(ChildHandle, Protocol::Guid))
      return EFI_UNSUPPORTED;
    Child* const Doomed = FindChild(ChildHandle);
    if (Doomed == nullptr)
      return EFI_INVALID_PARAMETER;
    // Uninstalling stops the driver that uses the child, and that driver destroys its child in turn.
    return Doomed->InDestroy ? EFI_SUCCESS : Destroy(*Doomed);
  }

  // For a driver's Stop. Handles that are not children of this service are passed over.
  EFI_STATUS DestroyChildren(std::span<const EFI_HANDLE> Handles) {
    for (const EFI_HANDLE Handle : Handles) {
      if (Child* const Doomed = FindChild(Handle); Doomed != nullptr && !Doomed->InDestroy)
        TRY(Destroy(*Doomed));
    }
    return EFI_SUCCESS;
  }

  // Destroying one child can destroy others, so each round looks at the list anew.
  EFI_STATUS DestroyAllChildren() {
    while (Child* const Doomed = Children.Last())
      TRY(Doomed->InDestroy ? EFI_ACCESS_DENIED : Destroy(*Doomed));
    return EFI_SUCCESS;
  }

  // Oldest first. It changes only at TPL_CALLBACK.
  List<Child> Children;

 private:
  Child* FindChild(EFI_HANDLE Handle) const {
    return Children.Find([Handle](const Child& Candidate) { return Candidate.Handle == Handle; });
  }

  EFI_STATUS Publish(Child& Subject, EFI_HANDLE Handle) {
    if (!Subject.Installed)
      Subject.Installed = TRY(InstalledProtocol::Install<Protocol>(Handle, &Subject));
    Subject.Handle = Subject.Installed.Handle();
    if (mParent.Handle != nullptr)
      Subject.Parent = TRY(OpenedProtocol<void>::Open(mParent.Handle, mParent.Driver, Subject.Handle,
                                                      EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER, mParent.Guid));
    return EFI_SUCCESS;
  }

  EFI_STATUS Destroy(Child& Doomed) {
    {
      const RaisedTpl Lock(TPL_CALLBACK);
      Doomed.InDestroy = true;
      Doomed.Parent = {};
      Doomed.BeforeUninstall();
    }
    EFI_STATUS Status = Doomed.Installed.Uninstall();

    const RaisedTpl Lock(TPL_CALLBACK);
    if (!EFI_ERROR(Status))
      Status = Doomed.TearDown();
    if (EFI_ERROR(Status)) {
      Doomed.InDestroy = false;
      Publish(Doomed, Doomed.Handle);
      return Status;
    }
    Children.Remove(Doomed);
    return EFI_SUCCESS;
  }

  struct {
    EFI_HANDLE Driver;
    EFI_HANDLE Handle;
    EFI_GUID Guid;
  } mParent{};
};
