// The record of open files. A wildcard list may hold ten thousand of them, so they are hashed by handle.
#include "shell/library/OpenFiles.h"

#include "lib/base/Text.h"

namespace {

struct OpenFileRecord {
  SHELL_FILE_HANDLE FileHandle;
  Text Path;
  Owned<OpenFileRecord> Next;
};

// A prime, so that handles spread over the chains however they are aligned.
constexpr UINTN kChainCount = 1021;
constinit Owned<OpenFileRecord> mChains[kChainCount];

Owned<OpenFileRecord>& ChainOf(SHELL_FILE_HANDLE Handle) {
  return mChains[reinterpret_cast<UINTN>(Handle) % kChainCount];
}

// The link that holds the handle's record, or the empty one that ends its chain.
Owned<OpenFileRecord>& LinkTo(SHELL_FILE_HANDLE Handle) {
  Owned<OpenFileRecord>* Link = &ChainOf(Handle);
  while (*Link && (*Link)->FileHandle != Handle)
    Link = &(*Link)->Next;
  return *Link;
}

void Unlink(Owned<OpenFileRecord>& Link) { Link.Reset(Link->Next.Release()); }

}  // namespace

EFI_STATUS RememberOpenFile(SHELL_FILE_HANDLE Handle, TextView Path) {
  Owned<OpenFileRecord> Record = TRY(Make<OpenFileRecord>());
  Record->FileHandle = Handle;
  TRY(Record->Path.Assign(Path));
  Record->Next = std::move(ChainOf(Handle));
  ChainOf(Handle) = std::move(Record);
  return EFI_SUCCESS;
}

const CHAR16* GetOpenFilePath(SHELL_FILE_HANDLE Handle) {
  const Owned<OpenFileRecord>& Record = LinkTo(Handle);
  return Record ? Record->Path.CStr() : nullptr;
}

bool ForgetOpenFile(SHELL_FILE_HANDLE Handle) {
  Owned<OpenFileRecord>& Link = LinkTo(Handle);
  if (!Link)
    return false;
  Unlink(Link);
  return true;
}

void ForgetAllOpenFiles() {
  for (Owned<OpenFileRecord>& Chain : mChains)
    while (Chain)
      Unlink(Chain);
}
