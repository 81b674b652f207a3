// The terminal of a test: keys from a script, and a screen and a transcript to read back.
#include "tests/support/ScriptedTerminal.h"

#include <utility>

#include "platform/host/Unicode.h"

namespace {

// Turns scripted text into key events and records what the machine writes. Keys wait in three
// queues: typed ones go out when the machine waits for a key and no struck one is left, struck
// ones at any demand, and cued ones join the struck ones once the open line contains the cue. Each
// call decodes its text with a decoder of its own, so an escape sequence cannot be split over two
// calls. Finished lines gather in the transcript, where a mark separates those already taken from
// the new ones.
void AppendKeys(std::deque<EFI_KEY_DATA>& Queue, std::string_view Bytes) {
  KeyDecoder Decoder;
  Decoder.Feed(Bytes);
  Decoder.OnSilence();
  Queue.insert(Queue.end(), Decoder.Keys.begin(), Decoder.Keys.end());
}

}  // namespace

void ScriptedTerminal::Type(std::string_view Keys) {
  AppendKeys(mTyped, Keys);
  mStarved = false;
}

void ScriptedTerminal::Strike(std::string_view Keys, std::string_view Cue) {
  // There is one cue for all cued keys: a second cued Strike before the first has fired replaces
  // the cue, and both sets of keys then wait for the new one.
  AppendKeys(Cue.empty() ? mStruck : mCued, Keys);
  if (Cue.empty())
    mStarved = false;
  else
    mCue = Cue;
}

// The exchange yields the old mark and moves it to the end. With "a\nb\n" written and the mark at
// 2, this returns "b\n" and leaves the mark at 4.
std::string ScriptedTerminal::TakeLines() { return mTranscript.substr(std::exchange(mTaken, mTranscript.size())); }

std::string ScriptedTerminal::Row(UINTN Number) const {
  std::u16string Text = Cells(Number);
  std::erase(Text, kWideMarker);
  // On a blank row the search gives npos, and npos + 1 wraps to 0, so the result is empty.
  return ToUtf8(Text.substr(0, Text.find_last_not_of(u' ') + 1));
}

std::string ScriptedTerminal::Rows() const {
  std::string Text;
  for (UINTN Number = 0; Number < Size().Rows; ++Number)
    Text += Row(Number) + '\n';
  return Text;
}

std::optional<ScreenPosition> ScriptedTerminal::Find(std::string_view Text) const {
  const std::u16string Wanted = ToUcs2(Text);
  for (UINTN Row = 0; Row < Size().Rows; ++Row) {
    // Searches the raw cells, wide markers included, so that the column found is that of the
    // screen. A match must lie within one row.
    if (const size_t Column = Cells(Row).find(Wanted); Column != Wanted.npos)
      return ScreenPosition{Column, Row};
  }
  return std::nullopt;
}

std::u16string ScriptedTerminal::Cells(UINTN Row) const {
  std::u16string Text;
  for (UINTN Column = 0; Column < Size().Columns; ++Column)
    Text += At(Column, Row).Character;
  return Text;
}

std::optional<EFI_KEY_DATA> ScriptedTerminal::NextKey(KeyDemand Demand) {
  // When the machine merely polls, mStruck is chosen even if it is empty, so typed keys stay
  // hidden from it.
  auto& Queue = mStruck.empty() && Demand == KeyDemand::Waiting ? mTyped : mStruck;
  if (Queue.empty())
    return std::nullopt;
  const EFI_KEY_DATA Next = Queue.front();
  Queue.pop_front();
  mStarved = false;
  return Next;
}

void ScriptedTerminal::OnLine(std::string_view Line) { mTranscript.append(Line).append("\n"); }

void ScriptedTerminal::OnCell(ScreenPosition Position) {
  TranscribedTerminal::OnCell(Position);
  if (!mCued.empty() && OpenLine().contains(mCue)) {
    mStruck.insert(mStruck.end(), mCued.begin(), mCued.end());
    mCued.clear();
  }
}

void ScriptedTerminal::OnNextRow(RowChange Change) {
  // The cursor is already on the new row, so the text that overran stands one row above. A plain
  // line feed is no overrun.
  if (Change.Wrapped || Change.Scrolled)
    Overruns.push_back((Change.Scrolled ? "scrolled after: " : "wrapped after: ") + Row(Cursor().Row - 1));
  TranscribedTerminal::OnNextRow(Change);
}

void ScriptedTerminal::OnRefusedMove(ScreenPosition Position) {
  Overruns.push_back("cursor to column " + std::to_string(Position.Column) + ", row " + std::to_string(Position.Row));
}
