// The whole database: the pre-boot part's tokens, numbered from 1, then those of the boot-services part.
#pragma once

#include "lib/base/Event.h"
#include "lib/base/Vector.h"
#include "tuneboard/DatabasePart.h"

struct Database {
  std::array<const DatabasePart*, 2> Parts() const { return {&PeiDb, &DxeDb}; }
  UINTN TotalTokenCount() const { return DxeDb.EndNumber() - 1; }

  // The entry of that ex token, or with no number the first of its space; nullptr when there is none.
  const ExTokenEntry* FindExToken(const EFI_GUID& Space, std::optional<UINTN> ExTokenNumber) const;

  DatabasePart PeiDb, DxeDb;
  Buffer DxeImage, DxeBytes;
  PcdDatabaseImage EmptyPeiPart{};  // Stands in when nothing was handed over.
};

extern Database mPcdDatabase;

// Held around every read and write of a value, so notifications up to this level may use the protocols.
struct [[nodiscard]] DatabaseLock : RaisedTpl {
  DatabaseLock() : RaisedTpl(TPL_NOTIFY) {}
};

void BuildDatabase();

// The local token number of an ex token. With no Guid, TokenNumber is a local number already.
UINTN ResolveExToken(const EFI_GUID* Guid, UINTN TokenNumber);

UINTN PcdGetSku();
void PcdSetSku(UINTN SkuId);
