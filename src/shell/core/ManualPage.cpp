// Pages in memory and in files differ in how their titles and section names are written; the rest is shared.
#include "shell/core/ManualPage.h"

#include "lib/base/Strings.h"

namespace {

constexpr TextView kTitle = u".TH";
constexpr TextView kSection = u".SH";
constexpr TextView kLineEnds = u"\r\n";
constexpr TextView kBlanks = u" \t";

TextView After(TextView Rest, TextView Skipped) {
  return Rest.substr(std::min(Rest.find_first_not_of(Skipped), Rest.size()));
}

TextView Before(TextView Rest, TextView Stops) { return Rest.substr(0, Rest.find_first_of(Stops)); }

TextView LastElement(TextView Command) { return Command.substr(Command.find_last_of(u"\\/:") + 1); }

// Gathers the lines of the sections that were asked for.
class SectionCopier {
 public:
  explicit SectionCopier(const CHAR16* Sections) : mSections(Sections) {}

  // An item of the list need only end in the name, so that a list may have blanks after its commas.
  void BeginSection(TextView Name) {
    mWanted = mSections == nullptr;
    for (TextView Rest = BoundedView(mSections); !mWanted && !Rest.empty();)
      mWanted = TakeUntil(Rest, u',').ends_with(Name);
  }

  void AddLine(TextView Line) {
    if (mWanted && !Line.starts_with(u'#'))
      mCopied.Append(Line).Append(kLineEnds);
  }

  Result<Text> Finish(EFI_STATUS WhenEmpty = EFI_NOT_FOUND) {
    TRY(mCopied);
    if (mCopied.empty())
      return Failure(WhenEmpty);
    return std::move(mCopied);
  }

 private:
  const CHAR16* const mSections;
  bool mWanted = false;
  Text mCopied;
};

// Gives what follows the line `.TH Command 0 "description"`.
Result<TextView> FindManualTitle(TextView Pages, TextView Command) {
  const Text Title = TRY(Format(u"%s %s 0 ", kTitle, LastElement(Command)));
  const UINTN Start = Pages.find(Title.View());
  if (Start == TextView::npos)
    return Failure(EFI_NOT_FOUND);
  TextView Rest = After(Pages.substr(Start + Title.size()), u" \"01");
  if (!Rest.contains(u'"'))
    return Failure(EFI_DEVICE_ERROR);
  TakeUntil(Rest, u'"');
  return After(Rest.substr(Before(Rest, kLineEnds).size()), u" \r\n");
}

Result<Text> CopyManualSections(TextView Rest, const CHAR16* Sections) {
  SectionCopier Copier(Sections);
  while (!Rest.empty() && !Rest.starts_with(kTitle)) {
    TextView Line = Before(Rest, kLineEnds);
    Rest = After(Rest.substr(Line.size()), kLineEnds);
    if (TakePrefix(Line, u".SH "))
      Copier.BeginSection(Before(After(Line, u" "), u" "));
    else
      Copier.AddLine(Line);
  }
  return Copier.Finish();
}

// The command that a file's line is the title of; empty for any other line.
TextView NameInTitle(TextView Line) {
  Line = After(Line, kBlanks);
  if (!TakePrefix(Line, kTitle) || Line.empty() || !IsBlank(Line.front()))
    return {};
  return Before(After(Line, kBlanks), kBlanks);
}

EFI_STATUS AsLookupFailure(EFI_STATUS ReadStatus) { return ReadStatus == EFI_END_OF_FILE ? EFI_NOT_FOUND : ReadStatus; }

}  // namespace

Result<Text> ReadManualText(TextView Pages, TextView Command, const CHAR16* Sections) {
  return CopyManualSections(TRY(FindManualTitle(Pages, Command)), Sections);
}

Result<Text> ReadManualLines(FunctionRef<Result<TextView>()> NextLine, TextView Command, const CHAR16* Sections) {
  Result<TextView> Line = NextLine();
  while (Line && NameInTitle(*Line).empty())
    Line = NextLine();
  if (!Line)
    return Failure(AsLookupFailure(Line.error()));
  if (!EqualIgnoringCase(NameInTitle(*Line), LastElement(Command)))
    return Failure(EFI_NOT_FOUND);

  SectionCopier Copier(Sections);
  for (Line = NextLine(); Line && !Line->starts_with(kTitle); Line = NextLine()) {
    if (TakePrefix(*Line, kSection))
      Copier.BeginSection(After(*Line, u" "));
    else
      Copier.AddLine(*Line);
  }
  return Copier.Finish(Line ? EFI_NOT_FOUND : AsLookupFailure(Line.error()));
}
