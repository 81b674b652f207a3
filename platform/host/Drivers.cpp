// Connecting drivers to controllers and disconnecting them.
#include "platform/host/Drivers.h"

#include <algorithm>

#include "lib/base/DevicePath.h"
#include "lib/base/Function.h"
#include "platform/host/Machine.h"
#include "uefi/protocol/DriverBinding.h"
#include "uefi/protocol/DriverOverride.h"

namespace {

bool Contains(const std::vector<EFI_HANDLE>& Handles, EFI_HANDLE Handle) {
  return std::ranges::find(Handles, Handle) != Handles.end();
}

void AddOnce(std::vector<EFI_HANDLE>& Handles, EFI_HANDLE Handle) {
  if (!Contains(Handles, Handle))
    Handles.push_back(Handle);
}

// Handles of the same version keep their order.
std::vector<EFI_HANDLE> NewestFirst(std::vector<EFI_HANDLE> Handles, FunctionRef<UINT32(EFI_HANDLE)> VersionOf) {
  std::multimap<UINT32, EFI_HANDLE, std::greater<>> Sorted;
  for (EFI_HANDLE Handle : Handles)
    Sorted.emplace(VersionOf(Handle), Handle);
  std::ranges::transform(Sorted, Handles.begin(), [](const auto& Entry) { return Entry.second; });
  return Handles;
}

}  // namespace

// The handles of all driver bindings, in the standard's order of precedence.
std::vector<EFI_HANDLE> DriverServices::RankBindings(EFI_HANDLE Controller, const EFI_HANDLE* Preferred) {
  HandleDatabase& Handles = mMachine.Handles;
  const auto BindingOn = [&](EFI_HANDLE Handle) { return Handles.Get<EFI_DRIVER_BINDING_PROTOCOL>(Handle); };
  const auto ByVersion = NewestFirst(Handles.With(EFI_DRIVER_BINDING_PROTOCOL::Guid),
                                     [&](EFI_HANDLE Handle) { return BindingOn(Handle)->Version; });

  std::vector<EFI_HANDLE> Ranked;
  const auto Rank = [&](EFI_HANDLE Image) {
    for (EFI_HANDLE Handle : ByVersion)
      if (const auto* Binding = BindingOn(Handle); Binding && (Handle == Image || Binding->ImageHandle == Image))
        AddOnce(Ranked, Handle);
  };

  for (; Preferred && *Preferred; ++Preferred)
    Rank(*Preferred);

  for (EFI_HANDLE Handle : Handles.With(EFI_PLATFORM_DRIVER_OVERRIDE_PROTOCOL::Guid)) {
    auto* Platform = Handles.Get<EFI_PLATFORM_DRIVER_OVERRIDE_PROTOCOL>(Handle);
    for (EFI_HANDLE Image = nullptr; Platform->GetDriver(Platform, Controller, &Image) == EFI_SUCCESS;)
      Rank(Image);
  }

  const auto Families = NewestFirst(Handles.With(EFI_DRIVER_FAMILY_OVERRIDE_PROTOCOL::Guid), [&](EFI_HANDLE Handle) {
    auto* Family = Handles.Get<EFI_DRIVER_FAMILY_OVERRIDE_PROTOCOL>(Handle);
    return Family->GetVersion(Family);
  });
  std::ranges::for_each(Families, Rank);

  if (auto* Bus = Handles.Get<EFI_BUS_SPECIFIC_DRIVER_OVERRIDE_PROTOCOL>(Controller))
    for (EFI_HANDLE Image = nullptr; Bus->GetDriver(Bus, &Image) == EFI_SUCCESS;)
      Rank(Image);

  for (EFI_HANDLE Handle : ByVersion)
    AddOnce(Ranked, Handle);
  return Ranked;
}

// Each driver that starts may make way for one that declined before, so the search begins again after each.
bool DriverServices::StartDrivers(EFI_HANDLE Controller, const EFI_HANDLE* Preferred,
                                  const EFI_DEVICE_PATH_PROTOCOL* RemainingPath) {
  std::vector<EFI_HANDLE> Untried = RankBindings(Controller, Preferred);
  bool Started = false;
  for (auto Next = Untried.begin(); Next != Untried.end();) {
    auto* Binding = mMachine.Handles.Get<EFI_DRIVER_BINDING_PROTOCOL>(*Next);
    if (!Binding || EFI_ERROR(Binding->Supported(Binding, Controller, RemainingPath))) {
      ++Next;
      continue;
    }
    Started |= !EFI_ERROR(Binding->Start(Binding, Controller, RemainingPath));
    Untried.erase(Next);
    Next = Untried.begin();
  }
  return Started;
}

std::vector<EFI_HANDLE> DriverServices::ChildrenOf(EFI_HANDLE Controller, EFI_HANDLE Driver) const {
  std::vector<EFI_HANDLE> Children;
  for (const auto& Open : mMachine.Handles.Opens(Controller, EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER))
    if (!Driver || Open.AgentHandle == Driver)
      AddOnce(Children, Open.ControllerHandle);
  return Children;
}

EFI_STATUS DriverServices::ConnectController(EFI_HANDLE Controller, const EFI_HANDLE* Preferred,
                                             const EFI_DEVICE_PATH_PROTOCOL* RemainingPath, BOOLEAN Recursive) {
  if (!mMachine.Handles.Exists(Controller))
    return EFI_INVALID_PARAMETER;
  const bool Started = StartDrivers(Controller, Preferred, RemainingPath);

  if (Recursive && !Contains(mConnecting, Controller)) {
    mConnecting.push_back(Controller);
    const Finally Done([this] { mConnecting.pop_back(); });
    for (EFI_HANDLE Child : ChildrenOf(Controller, nullptr))
      ConnectController(Child, nullptr, nullptr, TRUE);
  }
  return Started || (RemainingPath && DevicePathView(RemainingPath).empty()) ? EFI_SUCCESS : EFI_NOT_FOUND;
}

// The driver itself stops only when it has no child left.
EFI_STATUS DriverServices::StopDriver(EFI_HANDLE Controller, EFI_HANDLE Driver, EFI_HANDLE Child) {
  auto* Binding = mMachine.Handles.Get<EFI_DRIVER_BINDING_PROTOCOL>(Driver);
  if (!Binding)
    return EFI_INVALID_PARAMETER;
  const std::vector<EFI_HANDLE> Children = ChildrenOf(Controller, Driver);
  if (Child && !Contains(Children, Child))
    return EFI_NOT_FOUND;

  std::vector<EFI_HANDLE> Going = Child ? std::vector{Child} : Children;
  if (!Going.empty() && EFI_ERROR(Binding->Stop(Binding, Controller, Going.size(), Going.data())))
    return EFI_DEVICE_ERROR;
  if (Going.size() == Children.size() && EFI_ERROR(Binding->Stop(Binding, Controller, 0, nullptr)))
    return EFI_DEVICE_ERROR;
  return EFI_SUCCESS;
}

EFI_STATUS DriverServices::DisconnectController(EFI_HANDLE Controller, EFI_HANDLE Driver, EFI_HANDLE Child) {
  const HandleDatabase& Handles = mMachine.Handles;
  if (!Handles.Exists(Controller) || (Driver && !Handles.Exists(Driver)) || (Child && !Handles.Exists(Child)))
    return EFI_INVALID_PARAMETER;

  const auto Managers = [&] {
    std::vector<EFI_HANDLE> Agents;
    for (const auto& Open : Handles.Opens(Controller, EFI_OPEN_PROTOCOL_BY_DRIVER))
      if (!Driver || Open.AgentHandle == Driver)
        AddOnce(Agents, Open.AgentHandle);
    return Agents;
  };
  EFI_STATUS Outcome = EFI_SUCCESS;
  bool StoppedOne = false;
  for (EFI_HANDLE Manager : Managers()) {
    // Stopping one driver may have stopped those above it.
    if (!Contains(Managers(), Manager))
      continue;
    const EFI_STATUS Status = StopDriver(Controller, Manager, Child);
    StoppedOne |= Status == EFI_SUCCESS;
    if (EFI_ERROR(Status) && (Outcome == EFI_SUCCESS || Outcome == EFI_NOT_FOUND))
      Outcome = Status;
  }
  return Outcome == EFI_NOT_FOUND && StoppedOne ? EFI_SUCCESS : Outcome;
}
