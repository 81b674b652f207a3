// Completion is a wildcard search for the last word followed by "*".
#include "shell/core/Completion.h"

#include "lib/base/Strings.h"
#include "shell/core/FileLists.h"
#include "shell/core/Paths.h"
#include "shell/library/FileSearch.h"

namespace {

struct LastWord {
  UINTN Start = 0;
  UINTN NameStart = 0;        // Of its last path element.
  bool NameInQuotes = false;  // A quotation is open where that element begins.
};

LastWord FindLastWord(TextView Line) {
  LastWord Word;
  bool Quoted = false;
  for (UINTN Index = 0; Index < Line.size(); ++Index) {
    if (Line[Index] == u'"')
      Quoted = !Quoted;
    else if (Line[Index] == u' ' && !Quoted)
      Word = {Index + 1, Index + 1, false};
    else if (TextView(u":\\/").contains(Line[Index]))
      Word = {Word.Start, Index + 1, Quoted};
  }
  return Word;
}

}  // namespace

Result<Completion> CompleteFileName(TextView Line) {
  const LastWord Word = FindLastWord(Line);
  const Text Typed = TRY(CopyWithoutQuotes(Line.substr(Word.Start)));
  Text Pattern = TRY(AbsolutePath(Typed));
  TRY(Pattern.Append(u'*'));
  FileList Files;
  TRY(ShellProtoFindFiles(Pattern.CStr(), Files.Out()));

  const bool OnlyDirectories = EqualIgnoringCase(Trim(Line).substr(0, 2), u"cd");
  Completion Found;
  Found.Start = Word.NameStart;
  for (const EFI_SHELL_FILE_INFO& Entry : Files) {
    const TextView Name = Entry.FileName;
    if (IsDotEntry(Name) || (OnlyDirectories && !IsDirectory(*Entry.Info)))
      continue;
    Text Offered = TRY(Format(Word.NameInQuotes ? u"%s\"" : Name.contains(u' ') ? u"\"%s\"" : u"%s", Name));
    TRY(Found.Names.Append(std::move(Offered)));
  }
  return Found;
}
