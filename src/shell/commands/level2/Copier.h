// The copying of one file or tree, for cp and for a mv from one volume to another.
#pragma once

#include "shell/library/Invocation.h"
#include "shell/library/Replacement.h"
#include "shell/library/Trees.h"

// The last word is the destination; a single word goes to the current directory.
Result<std::pair<WordList, const CHAR16*>> SourcesAndDestination(const Invocation& Call);

// Asks before a file is overwritten, until the answer is "All".
class OverwriteQuestion {
 public:
  // "No" is false; "Cancel" and Ctrl-C are EFI_ABORTED.
  Result<bool> Ask(const Invocation& Call);

 private:
  bool mAll = false;
};

// It reports its own failures. A file that fails to be copied leaves its destination as it was.
class Copier {
 public:
  enum Manner {
    kAsking,  // With progress lines, and a question before each file that is overwritten.
    kQuiet,
    kAllOrNothing,  // Quiet, and every change is undone unless Commit is called.
  };

  Copier(const Invocation& Call, Manner How) : mCall(Call), mManner(How) {}
  ~Copier();

  // Both paths are absolute, and Destination does not lie in Source.
  SHELL_STATUS CopyOneItem(const CHAR16* Source, const EFI_FILE_INFO& Info, const Text& Destination);
  void Commit();

 private:
  SHELL_STATUS CopyStep(TreeWalk& Walk, const TreeWalk::Step& Step, Text Destination, Vector<Text>& Into);
  SHELL_STATUS CreateDirectory(const Text& Destination);
  SHELL_STATUS NoMemory() const;
  SHELL_STATUS CopyFile(const CHAR16* Source, UINT64 Size, const Text& Destination);
  SHELL_STATUS MakeRoom(const Text& Destination, UINT64 Size);
  SHELL_STATUS CopyBytes(const ShellFile& From, const CHAR16* Source, UINT64 Size, const Text& Destination);
  EFI_STATUS BeginChange(const Text& Destination);

  const Invocation& mCall;
  const Manner mManner;
  OverwriteQuestion mQuestion;
  Buffer mChunk;
  Vector<Replacement> mChanges;
};
