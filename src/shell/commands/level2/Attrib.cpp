// attrib goes on after a file that fails, and ends with the last failure.
#include "shell/commands/level2/Attrib.h"

#include "shell/library/FileSearch.h"
#include "shell/library/Trees.h"

namespace {

// The order matters: each "-" option stands directly before its "+" twin, and the pairs follow the
// order of kBitOfOptionPair.
constexpr OptionSpec kOptions[] = {{u"-a"}, {u"+a"}, {u"-s"}, {u"+s"}, {u"-h"}, {u"+h"}, {u"-r"}, {u"+r"}};
constexpr UINT64 kBitOfOptionPair[] = {EFI_FILE_ARCHIVE, EFI_FILE_SYSTEM, EFI_FILE_HIDDEN, EFI_FILE_READ_ONLY};

struct AttributeChange {
  UINT64 Remove = 0;
  UINT64 Add = 0;
};

AttributeChange ReadChange(const Invocation& Call) {
  AttributeChange Change;
  // Even places remove and odd places add: "+h" is at 5, so it adds the bit at 5 / 2 = 2, which is
  // EFI_FILE_HIDDEN.
  for (UINTN Index = 0; Index < std::size(kOptions); ++Index)
    if (Call.Has(kOptions[Index].Name))
      (Index % 2 == 0 ? Change.Remove : Change.Add) |= kBitOfOptionPair[Index / 2];
  return Change;
}

void Show(const Invocation& Call, const EFI_SHELL_FILE_INFO& Entry) {
  const auto Letter = [&Entry](UINT64 Bit, CHAR16 Name) { return (Entry.Info->Attribute & Bit) != 0 ? Name : u' '; };
  Call.Print(AttribText.Line, Letter(EFI_FILE_DIRECTORY, u'D'), Letter(EFI_FILE_ARCHIVE, u'A'),
             Letter(EFI_FILE_SYSTEM, u'S'), Letter(EFI_FILE_HIDDEN, u'H'), Letter(EFI_FILE_READ_ONLY, u'R'),
             Entry.FileName);
}

EFI_STATUS Apply(const EFI_SHELL_FILE_INFO& Entry, AttributeChange Change) {
  // An entry that was found but could not be opened carries its error here, and is turned away
  // before its handle is used.
  TRY(Entry.Status);
  const auto Info = TRY(GetOpenFileInfo(Entry.Handle));
  // Some file systems accept no other change to a read-only file.
  if ((Info->Attribute & Change.Remove & EFI_FILE_READ_ONLY) != 0) {
    // This first write clears the one bit and nothing else; the rest of the change follows once
    // the file is writable.
    Info->Attribute &= ~EFI_FILE_READ_ONLY;
    TRY(SetOpenFileInfo(Entry.Handle, *Info));
  }
  // Bits named in neither mask keep their value. With "-r +h", an archived read-only file goes
  // from 0x21 to 0x20 and then to 0x22.
  Info->Attribute = (Info->Attribute & ~Change.Remove) | Change.Add;
  TRY(SetOpenFileInfo(Entry.Handle, *Info));

  // A file system that keeps no attributes may take the write and answer success all the same.
  const auto Written = TRY(GetOpenFileInfo(Entry.Handle));
  // Among the bits that were to change, exactly the added ones must now be set; differences in
  // other bits do not count.
  return (Written->Attribute & (Change.Remove | Change.Add)) == Change.Add ? EFI_SUCCESS : EFI_ACCESS_DENIED;
}

}  // namespace

SHELL_STATUS CmdAttrib(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  const Invocation Call(Level2, u"attrib", kOptions);
  if (!Call)
    return Call.Status();
  const AttributeChange Change = ReadChange(Call);
  const bool OnlyShow = (Change.Remove | Change.Add) == 0;
  // The same letter with both signs is a conflict, while "-r +h" touches two different bits and
  // passes.
  if ((Change.Remove & Change.Add) != 0)
    return Call.Fail(SHELL_INVALID_PARAMETER, Level2Text.ParametersConflict);
  if (!OnlyShow && Call.Count() == 0)
    return Call.TooFew();

  constexpr const CHAR16* kEverything[] = {u"*"};
  SHELL_STATUS Outcome = SHELL_SUCCESS;
  // The "*" is reached only when showing, because a change without a file name has been refused
  // above.
  for (const CHAR16* const Pattern : Call.Count() != 0 ? Call.Arguments() : WordList(kEverything)) {
    FileList Entries;
    if (EFI_ERROR(Entries.Add(Pattern)))
      Outcome = Call.Fail(SHELL_NOT_FOUND, Level2Text.CannotOpen, Pattern);
    for (const EFI_SHELL_FILE_INFO& Entry : Entries) {
      // Files changed before the break stay changed.
      if (IsBreakRequested())
        return SHELL_ABORTED;
      if (OnlyShow)
        Show(Call, Entry);
      else if (!IsDotEntry(Entry.FileName) && EFI_ERROR(Apply(Entry, Change)))
        Outcome = Call.Fail(SHELL_ACCESS_DENIED, Level2Text.AccessError, Pattern);
    }
  }
  return Outcome;
}
