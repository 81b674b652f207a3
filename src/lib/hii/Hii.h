// An image's side of the HII database: publishing its package list, and reading and writing strings by id.
#pragma once

#include <initializer_list>

#include "lib/base/Text.h"
#include "uefi/protocol/HiiConfigRouting.h"
#include "uefi/protocol/HiiDatabase.h"
#include "uefi/protocol/HiiString.h"

extern EFI_HII_STRING_PROTOCOL* gHiiString;
extern EFI_HII_DATABASE_PROTOCOL* gHiiDatabase;
extern EFI_HII_CONFIG_ROUTING_PROTOCOL* gHiiConfigRouting;
extern EFI_HII_FONT_PROTOCOL* gHiiFont;    // nullptr where the platform has none
extern EFI_HII_IMAGE_PROTOCOL* gHiiImage;  // likewise

// An image calls this once, before anything else of this library.
void LocateHiiServices();

void WithdrawPackageList(EFI_HII_HANDLE HiiHandle);

// A package list in the database, withdrawn with its owner. It stands wherever its HII handle is wanted.
class PublishedPackageList {
 public:
  constexpr PublishedPackageList() = default;
  explicit PublishedPackageList(EFI_HII_HANDLE Handle) : mHandle(Handle) {}
  PublishedPackageList(PublishedPackageList&& Other) noexcept : mHandle(std::exchange(Other.mHandle, nullptr)) {}
  PublishedPackageList& operator=(PublishedPackageList&& Other) noexcept {
    const PublishedPackageList Old(std::exchange(mHandle, std::exchange(Other.mHandle, nullptr)));
    return *this;
  }
  ~PublishedPackageList() {
    if (mHandle != nullptr)
      WithdrawPackageList(mHandle);
  }

  EFI_HII_HANDLE Handle() const { return mHandle; }
  operator EFI_HII_HANDLE() const { return mHandle; }

 private:
  EFI_HII_HANDLE mHandle = nullptr;
};

// The arrays are those that StringPackages and Ifr::FormPackage make: a UINT32 length, then packages. DriverHandle
// may be nullptr. Arrays without any package are EFI_INVALID_PARAMETER.
Result<PublishedPackageList> PublishPackageList(const EFI_GUID& PackageListGuid, EFI_HANDLE DriverHandle,
                                                std::initializer_list<ConstByteSpan> Arrays);

// In the order of their publication. An empty database is EFI_NOT_FOUND.
Result<Vector<EFI_HII_HANDLE>> ListHiiHandles();

// A copy of one list, or for nullptr of them all. Packages.h takes it apart.
Result<Buffer> ExportPackageList(EFI_HII_HANDLE HiiHandle);

// Codes such as "en-US", separated by ";".
Result<AsciiText> ReadSupportedLanguages(EFI_HII_HANDLE HiiHandle);

// The string in Language, or else in the platform's language, or else in the list's first. An id that comes from
// outside must be checked against 0 first.
Result<Text> LookupHiiString(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID StringId, AsciiView Language = {});

// Writes the string into every language meant for people, under a new id if StringId is 0, and gives the id.
Result<EFI_STRING_ID> StoreHiiString(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID StringId, TextView String);
