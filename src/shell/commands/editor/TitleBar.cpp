// The title bar keeps the file name to a fixed width, so that the fields after it stay in their columns.
#include "shell/commands/editor/TitleBar.h"

namespace {

// Builds the whole title row as one text and then draws it in reversed colours. The title set by
// SetTitleBarTitle comes first, then the name, the type fields and the mark for changes. A failure
// while the text is built returns before the screen is touched.
constexpr UINTN kNameWidth = 20;
// With the three dots this makes 20, so a cut name takes as many cells as a padded one.
constexpr UINTN kCutNameLength = 17;

constinit Text mTitle;

void AppendName(Text& Title, TextView Path) {
  // Without a backslash the search gives the largest value, and adding 1 wraps to 0: the whole
  // path is the name.
  const TextView Name = Path.substr(Path.find_last_of(u'\\') + 1);
  if (Name.size() <= kNameWidth)
    Title.AppendFormat(u"%-20s   ", Name);
  else
    Title.Append(Name.substr(0, kCutNameLength)).Append(u"...   ");
}

void AppendType(Text& Title, const TitleFields& Fields) {
  switch (Fields.Type) {
    case EditorFileType::Ascii:
    case EditorFileType::Ucs2:
      Title.Append(Fields.Type == EditorFileType::Ascii ? u"     ASCII     " : u"     UNICODE   ");
      Title.Append(Fields.ReadOnly ? u"ReadOnly   " : u"           ");
      break;
    case EditorFileType::DiskBuffer:
    case EditorFileType::MemoryBuffer: Title.AppendFormat(u"Offset %LX | Size %LX", Fields.Offset, Fields.Size); break;
    case EditorFileType::FileBuffer: break;
  }
}

}  // namespace

EFI_STATUS SetTitleBarTitle(TextView Title) { return StatusOf(mTitle.Assign(Title)); }

void FreeTitleBar() { mTitle = {}; }

EFI_STATUS DrawTitleBar(const TitleFields& Fields, const FrameSize& Size) {
  Text Title = Format(u"%s ", mTitle);
  if (Fields.FileName != nullptr)
    AppendName(Title, Fields.FileName);
  AppendType(Title, Fields);
  if (Fields.Modified)
    Title.Append(u"Modified");
  TRY(Title);

  const ReversedColours Reversed;
  BlankScreenRow(0, Size);
  PutTextAt(0, 0, Title, Size);
  return EFI_SUCCESS;
}
