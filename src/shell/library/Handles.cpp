// Relations are not recorded anywhere: they are read from who has opened which protocol, and for what.
#include "shell/library/Handles.h"

#include "lib/base/Debug.h"
#include "shell/library/Numbers.h"
#include "uefi/protocol/ComponentName.h"
#include "uefi/protocol/DriverBinding.h"
#include "uefi/protocol/DriverConfiguration.h"
#include "uefi/protocol/DriverDiagnostics.h"
#include "uefi/protocol/LoadedImage.h"

namespace {

constexpr RelationBits kAllRelations = 0xFFE;

constexpr struct {
  EFI_GUID Protocol;
  RelationBits Kind;
} kKinds[] = {
    {EFI_LOADED_IMAGE_PROTOCOL::Guid, REL_IMAGE},
    {EFI_DRIVER_BINDING_PROTOCOL::Guid, REL_DRIVER_BINDING},
    {EFI_DRIVER_CONFIGURATION_PROTOCOL::Guid, REL_DRIVER_CONFIG},
    {EFI_DRIVER_CONFIGURATION2_PROTOCOL::Guid, REL_DRIVER_CONFIG},
    {EFI_DRIVER_DIAGNOSTICS_PROTOCOL::Guid, REL_DRIVER_DIAG},
    {EFI_DRIVER_DIAGNOSTICS2_PROTOCOL::Guid, REL_DRIVER_DIAG},
    {EFI_COMPONENT_NAME_PROTOCOL::Guid, REL_COMPONENT_NAME},
    {EFI_COMPONENT_NAME2_PROTOCOL::Guid, REL_COMPONENT_NAME},
    {EFI_DEVICE_PATH_PROTOCOL::Guid, REL_DEVICE},
};

// A handle's number is one more than its place here. Those that have gone are nullptr.
HandleList mIndexedHandles;

void BuildHandleIndexList() {
  if (mIndexedHandles.empty())
    mIndexedHandles = ListHandlesWithProtocol();
}

bool StillExists(EFI_HANDLE Handle) {
  const EFI_STATUS Status = StatusOf(ProtocolsOnHandle(Handle));
  return !EFI_ERROR(Status) || Status == EFI_OUT_OF_RESOURCES;
}

// The size of the list when the handle is not in it.
UINTN PlaceOf(const HandleList& Handles, EFI_HANDLE Handle) {
  return std::find(Handles.begin(), Handles.end(), Handle) - Handles.begin();
}

EFI_STATUS AppendNewHandles(HandleList& Handles, const HandleList& More) {
  for (const EFI_HANDLE Handle : More)
    if (PlaceOf(Handles, Handle) == Handles.size())
      TRY(Handles.Append(Handle));
  return EFI_SUCCESS;
}

HandleList OrEmpty(Result<HandleList> Handles) { return Handles ? *std::move(Handles) : HandleList(); }

RelationBits KindOfProtocol(const EFI_GUID& Protocol) {
  for (const auto& Row : kKinds)
    if (Row.Protocol == Protocol)
      return Row.Kind;
  return 0;
}

// Every handle, and what it is to the driver or the controller or both.
struct HandleRelations {
  void Mark(EFI_HANDLE Handle, RelationBits More) {
    if (const UINTN Place = PlaceOf(Handles, Handle); Place < Handles.size())
      HandleType[Place] |= More;
  }

  void NoteOpener(EFI_HANDLE Opened, const EFI_OPEN_PROTOCOL_INFORMATION_ENTRY& Entry) {
    const bool ToManage = (Entry.Attributes & EFI_OPEN_PROTOCOL_BY_DRIVER) != 0;
    const bool ForChild = (Entry.Attributes & EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER) != 0;
    if (Controller != nullptr && Opened != Controller) {
      if (ForChild && Entry.ControllerHandle == Controller)
        Mark(Opened, REL_DEVICE | REL_PARENT);
      return;
    }

    const bool ByOurDriver = Driver == nullptr || Entry.AgentHandle == Driver;
    if (ByOurDriver && (ToManage || ForChild)) {
      Mark(Opened, REL_DEVICE | REL_CONTROLLER);
      Mark(Entry.AgentHandle, REL_DEVICE_DRIVER);
    }
    if (ForChild && (ByOurDriver || Controller != nullptr))
      Mark(Entry.AgentHandle, REL_BUS_DRIVER | REL_DEVICE_DRIVER);
    if (ForChild && ByOurDriver)
      Mark(Entry.ControllerHandle, REL_DEVICE | REL_CHILD);
  }

  EFI_HANDLE Driver;
  EFI_HANDLE Controller;
  HandleList Handles;
  Vector<RelationBits> HandleType;  // One for each of Handles.
};

Result<HandleRelations> ClassifyHandleRelations(EFI_HANDLE Driver, EFI_HANDLE Controller) {
  ASSERT(Driver != nullptr || Controller != nullptr);
  HandleRelations Relations{Driver, Controller};
  Relations.Handles = TRY(LocateAllHandles());
  TRY(Relations.HandleType.Resize(Relations.Handles.size()));
  Relations.Mark(Controller, REL_DEVICE | REL_CONTROLLER);

  for (UINTN Place = 0; Place < Relations.Handles.size(); ++Place) {
    const EFI_HANDLE Handle = Relations.Handles[Place];
    const auto Protocols = ProtocolsOnHandle(Handle);
    if (!Protocols)
      continue;
    for (const EFI_GUID* const Protocol : *Protocols) {
      Relations.HandleType[Place] |= KindOfProtocol(*Protocol);
      if (const auto Openers = OpenersOfProtocol(Handle, *Protocol))
        for (const EFI_OPEN_PROTOCOL_INFORMATION_ENTRY& Entry : *Openers)
          Relations.NoteOpener(Handle, Entry);
    }
  }
  return Relations;
}

}  // namespace

EFI_HANDLE LookupHandleByIndex(UINTN Index) {
  BuildHandleIndexList();
  if (Index == 0 || Index > mIndexedHandles.size())
    return nullptr;
  EFI_HANDLE& Handle = mIndexedHandles[Index - 1];
  if (Handle != nullptr && !StillExists(Handle))
    Handle = nullptr;
  return Handle;
}

UINTN LookupIndexOfHandle(EFI_HANDLE Handle) {
  if (Handle == nullptr)
    return 0;
  BuildHandleIndexList();
  const UINTN Index = PlaceOf(mIndexedHandles, Handle) + 1;
  if (Index <= mIndexedHandles.size())
    return LookupHandleByIndex(Index) != nullptr ? Index : 0;
  // An empty list is one that could not be built; it is tried again next time.
  return !mIndexedHandles.empty() && StillExists(Handle) && !EFI_ERROR(mIndexedHandles.Append(Handle)) ? Index : 0;
}

void ForgetHandleIndexes() { mIndexedHandles = {}; }

EFI_HANDLE LookupHandleByText(const CHAR16* Word) {
  return LookupHandleByIndex(ParseUint64Text(BoundedView(Word), kHexadecimal).value_or(0));
}

HandleList ListHandlesWithProtocol(const EFI_GUID* Protocol) {
  return OrEmpty(Protocol != nullptr ? LocateHandles(*Protocol) : LocateAllHandles());
}

HandleList ListHandlesWithAnyProtocol(std::initializer_list<EFI_GUID> Protocols) {
  HandleList Handles;
  for (const EFI_GUID& Protocol : Protocols)
    if (EFI_ERROR(AppendNewHandles(Handles, ListHandlesWithProtocol(&Protocol))))
      return {};
  return Handles;
}

Result<HandleList> ListRelatedHandles(EFI_HANDLE Driver, EFI_HANDLE Controller, RelationBits Mask) {
  if ((Mask & ~kAllRelations) != 0 || ((Mask & REL_CHILD) != 0 && Driver == nullptr))
    return Failure(EFI_INVALID_PARAMETER);
  const HandleRelations Relations = TRY(ClassifyHandleRelations(Driver, Controller));
  HandleList Related;
  for (UINTN Place = 0; Place < Relations.Handles.size(); ++Place)
    if ((Relations.HandleType[Place] & Mask) == Mask)
      TRY(Related.Append(Relations.Handles[Place]));
  return Related;
}

HandleList ListManagingDrivers(EFI_HANDLE Controller) {
  return OrEmpty(ListRelatedHandles(nullptr, Controller, REL_DRIVER_BINDING | REL_DEVICE_DRIVER));
}

HandleList ListParentControllers(EFI_HANDLE Controller) {
  return OrEmpty(ListRelatedHandles(nullptr, Controller, REL_PARENT));
}

HandleList ListChildControllers(EFI_HANDLE Controller) {
  HandleList Children;
  for (const EFI_HANDLE Driver : ListManagingDrivers(Controller))
    if (EFI_ERROR(AppendNewHandles(Children, ListManagedChildren(Driver, Controller))))
      return {};
  return Children;
}

HandleList ListManagedControllers(EFI_HANDLE Driver) {
  return OrEmpty(ListRelatedHandles(Driver, nullptr, REL_DEVICE | REL_CONTROLLER));
}

HandleList ListManagedChildren(EFI_HANDLE Driver, EFI_HANDLE Controller) {
  return OrEmpty(ListRelatedHandles(Driver, Controller, REL_DEVICE | REL_CHILD));
}

RelationBits KindsOfHandle(EFI_HANDLE Handle) {
  RelationBits Kinds = 0;
  if (const auto Protocols = ProtocolsOnHandle(Handle))
    for (const EFI_GUID* const Protocol : *Protocols)
      Kinds |= KindOfProtocol(*Protocol);
  return Kinds;
}
