// The strings of a page that is built at run time.
#pragma once

#include "lib/base/DevicePath.h"
#include "lib/hii/Hii.h"

// A package never gives a string id back, so each build of a page writes over the strings of the one before.
class PageStrings {
 public:
  explicit PageStrings(const PublishedPackageList& Packages) : mPackages(Packages) {}

  // Begins a build.
  void Rewind() { mUsed = 0; }

  Result<EFI_STRING_ID> Add(TextView String);
  Result<EFI_STRING_ID> Add(const Text& String);

  // A string of another package list, in each of our languages. Our own string Missing stands in if it is not there.
  Result<EFI_STRING_ID> AddCopy(EFI_HII_HANDLE Source, EFI_STRING_ID Id, EFI_STRING_ID Missing);

 private:
  const PublishedPackageList& mPackages;
  Vector<EFI_STRING_ID> mIds;
  UINTN mUsed = 0;
};

// A path as every page shows it.
[[nodiscard]] Text DevicePathToDisplayText(DevicePathView Path);
