// The status bar's message and when it is drawn.
#include "shell/commands/editor/StatusBar.h"

namespace {

// Where the insert mode and the help field begin, counted back from the right edge.
constexpr UINTN kModeFieldFromRight = 21;

constinit Text mMessage;
constinit bool mNeedsRefresh = false;
constinit bool mMessageChanged = false;

}  // namespace

EFI_STATUS SetStatusText(TextView Message) {
  TRY(mMessage.Assign(Message));
  mMessageChanged = true;
  return EFI_SUCCESS;
}

TextView StatusText() { return mMessage; }

void FreeStatusText() {
  mMessage = {};
  mNeedsRefresh = mMessageChanged = false;
}

// The message of the key before goes at once, so that whoever handles this key can tell whether it left one.
void RequestStatusRefresh() {
  if (!mMessageChanged)
    mMessage.Clear();
  mNeedsRefresh = true;
}

void DrawStatusBar(const FrameSize& Size, UINTN FileRow, UINTN FileColumn, bool InsertMode) {
  if (mNeedsRefresh && !mMessageChanged)
    mMessage.Clear();
  if (!mNeedsRefresh && !mMessageChanged)
    return;

  const Text Left = FileRow == kNoPosition || FileColumn == kNoPosition
                        ? Format(u"  %s", mMessage)
                        : Format(u" %d,%d       %s", FileRow, FileColumn, mMessage);
  const Text Right = Format(u"|%s|   Help: Ctrl-E", InsertMode ? u"INS" : u"OVR");
  {
    const HiddenCursor Hidden;
    const ReversedColours Reversed;
    BlankScreenRow(Size.LastRow(), Size);
    PutTextAt(0, Size.LastRow(), Left, Size);
    PutTextAt(Size.Columns - kModeFieldFromRight, Size.LastRow(), Right, Size);
  }
  mNeedsRefresh = mMessageChanged = false;
}
