// The variable services (UEFI 8.2). Non-volatile variables are kept in a directory in the form of Linux's efivarfs:
// a file NAME-guid that holds four bytes of attributes, then the data.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "uefi/RuntimeServices.h"

class VariableStore {
 public:
  static constexpr UINTN kCapacity = 64 << 20;  // of the volatile store, and of the non-volatile one
  static constexpr UINTN kLargestVariable = 1 << 20;

  // Without a directory, non-volatile variables last as long as the store, which may outlive a machine.
  // Throws std::system_error if the directory cannot be read.
  explicit VariableStore(std::string Directory = {});

  // What a loss of power does: only the non-volatile variables remain, as the directory now has them.
  void PowerCycle();

  EFI_STATUS GetVariable(const CHAR16* Name, const EFI_GUID* Vendor, UINT32* Attributes, UINTN* Size, void* Data);
  EFI_STATUS GetNextVariableName(UINTN* NameSize, CHAR16* Name, EFI_GUID* Vendor);
  EFI_STATUS SetVariable(const CHAR16* Name, const EFI_GUID* Vendor, UINT32 Attributes, UINTN Size, const void* Data);
  EFI_STATUS QueryVariableInfo(UINT32 Attributes, UINT64* Capacity, UINT64* Remaining, UINT64* Largest);

  // Answers the Nth write or deletion from now, 1 being the next, and the Count - 1 after it with Status.
  // 0 fails none.
  void FailWrite(UINT64 Nth, UINT64 Count = 1, EFI_STATUS Status = EFI_DEVICE_ERROR);

 private:
  struct Key {
    std::u16string_view Name;
    EFI_GUID Vendor;

    bool operator<(const Key& Other) const;
  };
  struct Variable {
    std::u16string Name;
    EFI_GUID Vendor;
    UINT32 Attributes;
    std::vector<UINT8> Data;

    UINTN Footprint() const { return (Name.size() + 1) * sizeof(CHAR16) + Data.size(); }
  };
  using Position = std::map<UINT64, Variable>::iterator;

  Position Find(const Key& Wanted);
  void Insert(Variable New);
  void Erase(Position Old);
  EFI_STATUS Write(Position Old, Variable New);
  EFI_STATUS Delete(Position Old);
  UINTN& InUse(UINT32 Attributes) { return Attributes & EFI_VARIABLE_NON_VOLATILE ? mNonVolatileSize : mVolatileSize; }
  bool IsOnDisk(const Variable& Each) const;
  std::string PathOf(const Variable& Each) const;
  EFI_STATUS Save(const Variable& Each) const;
  void Load();

  std::string mDirectory;
  std::map<UINT64, Variable> mVariables;  // in the order of creation, which is that of enumeration
  std::map<Key, Position> mIndex;         // its names are views of those in mVariables
  UINT64 mLastSerial = 0;
  UINTN mVolatileSize = 0;
  UINTN mNonVolatileSize = 0;
  UINT64 mWriteCount = 0;
  UINT64 mFirstFailed = 0;
  UINT64 mFailedCount = 0;
  EFI_STATUS mFailure = EFI_DEVICE_ERROR;
};
