// Storing a page's strings under ids that are used again.
#include "lib/hii/PageStrings.h"

Result<EFI_STRING_ID> PageStrings::Add(TextView String) {
  if (mUsed == mIds.size())
    TRY(mIds.Append(0));
  mIds[mUsed] = TRY(StoreHiiString(mPackages, mIds[mUsed], String));
  return mIds[mUsed++];
}

Result<EFI_STRING_ID> PageStrings::Add(const Text& String) {
  TRY(String);
  return Add(String.View());
}
