// The HII database protocol: the package lists of all images (UEFI 34.8). Keyboard layouts are not offered.
#pragma once

#include "platform/services/hii/StoredPackage.h"
#include "uefi/protocol/HiiDatabase.h"

struct StoredList {
  // The highest string id of any language.
  UINTN LastStringId() const;
  StoredPackage* FindLanguage(AsciiView Language);
  bool Holds(UINT8 Type, const EFI_GUID* PackageGuid = nullptr) const;

  EFI_HII_HANDLE Handle;
  EFI_GUID Guid;
  EFI_HANDLE DriverHandle;
  Vector<StoredPackage> Packages;
};

class Database : public EFI_HII_DATABASE_PROTOCOL, Pinned {
 public:
  Database();

  // The list stays where it is until the next call of the protocol, or of a listener.
  Result<StoredList*> Find(EFI_HII_HANDLE Handle);

  // Tells the listeners of the list's packages from the First on; only of those of a type that Changed has, if given.
  void Announce(EFI_HII_DATABASE_NOTIFY_TYPE Event, EFI_HII_HANDLE Handle, UINTN First = 0,
                const StoredList* Changed = nullptr);

 private:
  struct Listener {
    EFI_HANDLE Handle;
    UINT8 PackageType;
    EFI_GUID PackageGuid;
    EFI_HII_DATABASE_NOTIFY Function;
    EFI_HII_DATABASE_NOTIFY_TYPE Events;
  };

  EFI_STATUS Add(const EFI_HII_PACKAGE_LIST_HEADER* PackageList, EFI_HANDLE DriverHandle, EFI_HII_HANDLE* Handle);
  EFI_STATUS Remove(EFI_HII_HANDLE Handle);
  EFI_STATUS Update(EFI_HII_HANDLE Handle, const EFI_HII_PACKAGE_LIST_HEADER* PackageList);
  EFI_STATUS List(UINT8 PackageType, const EFI_GUID* PackageGuid, UINTN* Size, EFI_HII_HANDLE* Handles);
  EFI_STATUS Export(EFI_HII_HANDLE Handle, UINTN* Size, EFI_HII_PACKAGE_LIST_HEADER* Lists);
  EFI_STATUS Listen(UINT8 PackageType, const EFI_GUID* PackageGuid, EFI_HII_DATABASE_NOTIFY Function,
                    EFI_HII_DATABASE_NOTIFY_TYPE Events, EFI_HANDLE* Handle);
  EFI_STATUS StopListening(EFI_HANDLE Handle);
  EFI_STATUS DriverOf(EFI_HII_HANDLE Handle, EFI_HANDLE* DriverHandle);

  Result<Vector<EFI_HII_HANDLE>> Select(UINT8 PackageType, const EFI_GUID* PackageGuid);
  StoredPackage* PackageAt(EFI_HII_HANDLE Handle, UINTN Index);
  void Tell(const Listener& Told, EFI_HII_DATABASE_NOTIFY_TYPE Event, EFI_HII_HANDLE Handle, StoredPackage& Package);

  // Handles are serial numbers, so one that has been withdrawn never comes to mean something else.
  void* NewHandle() { return reinterpret_cast<void*>(++mLastHandle); }

  Vector<StoredList> mLists;
  Vector<Listener> mListeners;
  UINTN mLastHandle = 0;
};
