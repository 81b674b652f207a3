// The strings of a page that is built at run time.
#pragma once

#include "lib/hii/Hii.h"

// A package never gives a string id back, so each build of a page writes over the strings of the one before.
class PageStrings {
 public:
  explicit PageStrings(const PublishedPackageList& Packages) : mPackages(Packages) {}

  // Begins a build.
  void Rewind() { mUsed = 0; }

  Result<EFI_STRING_ID> Add(TextView String);
  Result<EFI_STRING_ID> Add(const Text& String);

  const PublishedPackageList& Packages() const { return mPackages; }

 private:
  const PublishedPackageList& mPackages;
  Vector<EFI_STRING_ID> mIds;
  UINTN mUsed = 0;
};
