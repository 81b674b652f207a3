// Adding, replacing, listing and exporting package lists, and telling those who listen.
#include "platform/services/hii/Database.h"

#include "lib/base/DevicePath.h"
#include "lib/base/Protocol.h"
#include "lib/base/Strings.h"

namespace {

Result<StoredList> CopyList(const EFI_HII_PACKAGE_LIST_HEADER* Header) {
  if (Header == nullptr)
    return Failure(EFI_INVALID_PARAMETER);
  const auto Packages = PackagesOf({reinterpret_cast<const UINT8*>(Header), Header->PackageLength});
  if (!Packages)
    return Failure(EFI_INVALID_PARAMETER);
  StoredList List{.Guid = Header->PackageListGuid};
  for (const HiiPackage Package : *Packages)
    TRY(List.Packages.Append(TRY(StoredPackage::CopyOf(Package))));
  return List;
}

// Ids that were handed out after the new packages were made are still in their owners' hands.
EFI_STATUS KeepLaterStrings(StoredList& New, StoredList& Old) {
  const UINTN LastKnown = New.LastStringId();
  for (StoredPackage& Package : New.Packages)
    if (const StoredPackage* Older = Old.FindLanguage(Package.PrimaryLanguage()))
      TRY(Package.KeepLaterStrings(*Older, LastKnown));
  return EFI_SUCCESS;
}

Result<Buffer> ExportList(StoredList& List) {
  PackageListBuilder Builder(List.Guid);
  for (StoredPackage& Package : List.Packages)
    Builder.Add(TRY(Package.Bytes()));
  return Builder.Finish();
}

// A GUID is given for packages of that type, and for no others.
bool IsValidFilter(UINT8 PackageType, const EFI_GUID* PackageGuid) {
  return (PackageType == EFI_HII_PACKAGE_TYPE_GUID) == (PackageGuid != nullptr);
}

}  // namespace

UINTN StoredList::LastStringId() const {
  UINTN Last = 0;
  for (const StoredPackage& Package : Packages)
    Last = std::max(Last, Package.LastId());
  return Last;
}

StoredPackage* StoredList::FindLanguage(AsciiView Language) {
  for (StoredPackage& Package : Packages)
    if (!Language.empty() && EqualIgnoringCase(Package.PrimaryLanguage(), Language))
      return &Package;
  return nullptr;
}

bool StoredList::Holds(UINT8 Type, const EFI_GUID* PackageGuid) const {
  return std::any_of(Packages.begin(), Packages.end(), [&](const StoredPackage& Package) {
    return PackageGuid != nullptr ? Package.Matches(Type, PackageGuid) : Package.Type() == Type;
  });
}

Database::Database()
    : EFI_HII_DATABASE_PROTOCOL{.NewPackageList = Method<&Database::Add>,
                                .RemovePackageList = Method<&Database::Remove>,
                                .UpdatePackageList = Method<&Database::Update>,
                                .ListPackageLists = Method<&Database::List>,
                                .ExportPackageLists = Method<&Database::Export>,
                                .RegisterPackageNotify = Method<&Database::Listen>,
                                .UnregisterPackageNotify = Method<&Database::StopListening>,
                                .FindKeyboardLayouts = kUnsupported,
                                .GetKeyboardLayout = kUnsupported,
                                .SetKeyboardLayout = kUnsupported,
                                .GetPackageListHandle = Method<&Database::DriverOf>} {}

Result<StoredList*> Database::Find(EFI_HII_HANDLE Handle) {
  for (StoredList& List : mLists)
    if (List.Handle == Handle)
      return &List;
  return Failure(EFI_NOT_FOUND);
}

EFI_STATUS Database::Add(const EFI_HII_PACKAGE_LIST_HEADER* PackageList, EFI_HANDLE DriverHandle,
                         EFI_HII_HANDLE* Handle) {
  if (Handle == nullptr)
    return EFI_INVALID_PARAMETER;
  StoredList List = TRY(CopyList(PackageList));
  if (DriverHandle != nullptr && !List.Holds(EFI_HII_PACKAGE_DEVICE_PATH))
    if (const DevicePathView Path = PlatDevicePathFromHandle(DriverHandle))
      TRY(List.Packages.Append(TRY(StoredPackage::OfDevicePath(Path.Bytes()))));
  List.DriverHandle = DriverHandle;
  List.Handle = NewHandle();
  TRY(mLists.Append(std::move(List)));
  *Handle = mLists.back().Handle;
  Announce(EFI_HII_DATABASE_NOTIFY_NEW_PACK, *Handle);
  return EFI_SUCCESS;
}

EFI_STATUS Database::Remove(EFI_HII_HANDLE Handle) {
  TRY(Find(Handle));
  Announce(EFI_HII_DATABASE_NOTIFY_REMOVE_PACK, Handle);
  mLists.EraseIf([&](const StoredList& List) { return List.Handle == Handle; });
  return EFI_SUCCESS;
}

// The new packages take the place of all those of the same types. Nothing is dropped until nothing more can fail.
EFI_STATUS Database::Update(EFI_HII_HANDLE Handle, const EFI_HII_PACKAGE_LIST_HEADER* PackageList) {
  StoredList New = TRY(CopyList(PackageList));
  StoredList* List = TRY(Find(Handle));
  TRY(KeepLaterStrings(New, *List));
  TRY(List->Packages.Reserve(List->Packages.size() + New.Packages.size()));
  Announce(EFI_HII_DATABASE_NOTIFY_REMOVE_PACK, Handle, 0, &New);

  List = TRY(Find(Handle));
  List->Packages.EraseIf([&](const StoredPackage& Package) { return New.Holds(Package.Type()); });
  const UINTN FirstNew = List->Packages.size();
  for (StoredPackage& Package : New.Packages)
    TRY(List->Packages.Append(std::move(Package)));
  Announce(EFI_HII_DATABASE_NOTIFY_ADD_PACK, Handle, FirstNew);
  return EFI_SUCCESS;
}

Result<Vector<EFI_HII_HANDLE>> Database::Select(UINT8 PackageType, const EFI_GUID* PackageGuid) {
  Vector<EFI_HII_HANDLE> Handles;
  for (const StoredList& List : mLists)
    if (PackageType == EFI_HII_PACKAGE_TYPE_ALL || List.Holds(PackageType, PackageGuid))
      TRY(Handles.Append(List.Handle));
  return Handles;
}

EFI_STATUS Database::List(UINT8 PackageType, const EFI_GUID* PackageGuid, UINTN* Size, EFI_HII_HANDLE* Handles) {
  if (Size == nullptr || (*Size != 0 && Handles == nullptr) || !IsValidFilter(PackageType, PackageGuid))
    return EFI_INVALID_PARAMETER;
  const auto Selected = TRY(Select(PackageType, PackageGuid));
  return Selected.empty() ? EFI_NOT_FOUND : AnswerSized(BytesOfElements(Selected), Size, Handles);
}

EFI_STATUS Database::Export(EFI_HII_HANDLE Handle, UINTN* Size, EFI_HII_PACKAGE_LIST_HEADER* Lists) {
  if (Size == nullptr || (*Size != 0 && Lists == nullptr))
    return EFI_INVALID_PARAMETER;
  if (Handle != nullptr)
    TRY(Find(Handle));

  Buffer Exported;
  for (const EFI_HII_HANDLE Each : TRY(Select(EFI_HII_PACKAGE_TYPE_ALL, nullptr))) {
    if (Handle != nullptr && Each != Handle)
      continue;
    // A listener may bring its packages up to date now. Asking for the size alone is no export.
    if (Lists != nullptr)
      Announce(EFI_HII_DATABASE_NOTIFY_EXPORT_PACK, Each);
    if (const auto List = Find(Each))
      TRY(Exported.AppendAll(TRY(ExportList(**List))));
  }
  return AnswerSized(Exported, Size, Lists);
}

EFI_STATUS Database::DriverOf(EFI_HII_HANDLE Handle, EFI_HANDLE* DriverHandle) {
  const auto List = Find(Handle);
  if (!List || DriverHandle == nullptr)
    return EFI_INVALID_PARAMETER;
  *DriverHandle = (*List)->DriverHandle;
  return EFI_SUCCESS;
}

EFI_STATUS Database::Listen(UINT8 PackageType, const EFI_GUID* PackageGuid, EFI_HII_DATABASE_NOTIFY Function,
                            EFI_HII_DATABASE_NOTIFY_TYPE Events, EFI_HANDLE* Handle) {
  if (Function == nullptr || Handle == nullptr || !IsValidFilter(PackageType, PackageGuid))
    return EFI_INVALID_PARAMETER;
  TRY(mListeners.Append(
      {NewHandle(), PackageType, PackageGuid != nullptr ? *PackageGuid : EFI_GUID{}, Function, Events}));
  *Handle = mListeners.back().Handle;
  return EFI_SUCCESS;
}

EFI_STATUS Database::StopListening(EFI_HANDLE Handle) {
  const UINTN Before = mListeners.size();
  mListeners.EraseIf([&](const Listener& Each) { return Each.Handle == Handle; });
  return mListeners.size() < Before ? EFI_SUCCESS : EFI_NOT_FOUND;
}

StoredPackage* Database::PackageAt(EFI_HII_HANDLE Handle, UINTN Index) {
  const auto List = Find(Handle);
  return List && Index < (*List)->Packages.size() ? &(*List)->Packages[Index] : nullptr;
}

// A listener may call the database, so the package and the next listener are found anew after each call.
void Database::Announce(EFI_HII_DATABASE_NOTIFY_TYPE Event, EFI_HII_HANDLE Handle, UINTN First,
                        const StoredList* Changed) {
  for (EFI_HANDLE Previous = nullptr;;) {
    const Listener* const Next = std::find_if(mListeners.begin(), mListeners.end(),
                                              [&](const Listener& Each) { return Each.Handle > Previous; });
    if (Next == mListeners.end())
      return;
    const Listener Told = *Next;
    Previous = Told.Handle;
    for (UINTN Index = First; StoredPackage* const Package = PackageAt(Handle, Index); ++Index)
      if (Changed == nullptr || Changed->Holds(Package->Type()))
        Tell(Told, Event, Handle, *Package);
  }
}

void Database::Tell(const Listener& Told, EFI_HII_DATABASE_NOTIFY_TYPE Event, EFI_HII_HANDLE Handle,
                    StoredPackage& Package) {
  const bool StillListens = std::any_of(mListeners.begin(), mListeners.end(),
                                        [&](const Listener& Each) { return Each.Handle == Told.Handle; });
  if (!StillListens || (Told.Events & Event) == 0 || !Package.Matches(Told.PackageType, &Told.PackageGuid))
    return;
  const EFI_GUID* const PackageGuid = Told.PackageType == EFI_HII_PACKAGE_TYPE_GUID ? &Told.PackageGuid : nullptr;
  if (const auto Bytes = Package.Bytes())
    Told.Function(Told.PackageType, PackageGuid, ViewAt<EFI_HII_PACKAGE_HEADER>(*Bytes), Handle, Event);
}
