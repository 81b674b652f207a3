// Finding files: by wildcard, along the search path, or just whether they are there.
#pragma once

#include "lib/base/List.h"
#include "shell/library/Files.h"

// Owns a list of files and their open handles: `for (EFI_SHELL_FILE_INFO& File : Files)`. Whoever closes or deletes
// an entry's handle sets it to nullptr.
class FileList {
 public:
  constexpr FileList() = default;
  FileList(FileList&& Other) noexcept : mHead(std::exchange(Other.mHead, nullptr)) {}
  FileList& operator=(FileList&& Other) noexcept {
    std::swap(mHead, Other.mHead);
    Other.Clear();
    return *this;
  }
  ~FileList() { Clear(); }

  // Adds the files that match, each once. Double quotes in the pattern are dropped.
  EFI_STATUS Add(const CHAR16* Pattern, UINT64 OpenMode = kOpenToRead);
  void Clear();

  using Iterator = ListOf<EFI_SHELL_FILE_INFO>::Iterator;
  Iterator begin() const { return mHead != nullptr ? ListOf<EFI_SHELL_FILE_INFO>(mHead->Link).begin() : Iterator{}; }
  Iterator end() const { return mHead != nullptr ? ListOf<EFI_SHELL_FILE_INFO>(mHead->Link).end() : Iterator{}; }
  bool empty() const { return begin() == end(); }
  bool HasSeveral() const { return !empty() && ++begin() != end(); }
  EFI_SHELL_FILE_INFO& front() const { return *begin(); }

  // Visits every entry, whatever becomes of the others, and gives the first failure. Ctrl-C ends it with SHELL_ABORTED.
  SHELL_STATUS ForEach(FunctionRef<SHELL_STATUS(EFI_SHELL_FILE_INFO&)> Visit) const;

  // For a member of the shell protocol that makes a list.
  EFI_SHELL_FILE_INFO** Out() {
    Clear();
    return &mHead;
  }

 private:
  EFI_SHELL_FILE_INFO* mHead = nullptr;
};

// Never empty: no match is EFI_NOT_FOUND.
Result<FileList> OpenWildcardFileList(const CHAR16* Pattern, UINT64 OpenMode = kOpenToRead);

// Whether this is the "." or the ".." of a directory.
inline bool IsDotEntry(TextView FileName) { return FileName == u"." || FileName == u".."; }

bool DoesAnyFileMatch(const CHAR16* Pattern);
bool IsExistingFile(const CHAR16* Name);
bool IsExistingDirectory(const CHAR16* Name);  // A bare map name counts.

// Looks for a file as it is named, then in the current directory, then along "path".
Result<Text> LocateFileViaPath(const CHAR16* FileName);

// The same, and then again with ".NSH" and with ".EFI" appended.
Result<Text> LocateFileTryingExtensions(const CHAR16* FileName);

[[nodiscard]] Text CopyWithoutQuotes(TextView Quoted);
