// The terminal of a test: keys from a script, and a screen and a transcript to read back.
#pragma once

#include <deque>
#include <string>

#include "platform/host/devices/console/KeyDecoder.h"
#include "platform/host/devices/console/TranscribedTerminal.h"

// Keys as a terminal sends them, to be put together with text: Type("ls" + Key::Left + Key::Ctrl('c') + "\n").
namespace Key {

inline const std::string Enter = "\n", Tab = "\t", Backspace = "\b", Esc = "\033";
inline const std::string Up = "\033[A", Down = "\033[B", Right = "\033[C", Left = "\033[D";
inline const std::string Home = "\033[H", End = "\033[F", Insert = "\033[2~", Delete = "\033[3~";
inline const std::string PageUp = "\033[5~", PageDown = "\033[6~";
inline const std::string F1 = "\033OP", F2 = "\033OQ", F3 = "\033OR", F4 = "\033OS", F5 = "\033[15~", F6 = "\033[17~";
inline const std::string F7 = "\033[18~", F8 = "\033[19~", F9 = "\033[20~", F10 = "\033[21~", F11 = "\033[23~";
inline const std::string F12 = "\033[24~";

inline std::string Ctrl(char Letter) { return {static_cast<char>(Letter & 0x1F)}; }

}  // namespace Key

class ScriptedTerminal final : public TranscribedTerminal {
 public:
  // Without a size of its own it starts at 80x25 and also has 80x50.
  explicit ScriptedTerminal(std::optional<ScreenSize> Size = std::nullopt) : mOwnSize(Size) {}

  // Types as a patient user does: each key when the machine waits for one. A countdown or a long command sees none.
  void Type(std::string_view Keys);

  // Strikes the keys whether or not anybody is reading: at once, or as soon as new output contains Cue.
  void Strike(std::string_view Keys, std::string_view Cue = "");
  void Strike(const EFI_KEY_DATA& Key) { mStruck.push_back(Key); }

  // Whether the machine can do nothing until another key comes.
  bool IsStarved() const { return mStarved; }
  size_t UnreadKeys() const { return mTyped.size() + mStruck.size() + mCued.size(); }

  // Everything written, as a redirected machine would give it. Take returns what is new since the last Take: the
  // finished lines, without the one still open.
  std::string Transcript() const { return mTranscript + OpenLine(); }
  std::string TakeLines();
  // For a machine that runs for ever, as a fuzzer's does: what it has written so far is dropped.
  void ForgetLines() {
    mTranscript.clear();
    mTaken = 0;
  }
  using TranscribedTerminal::OpenLine;

  // The screen in UTF-8, without the blanks at the end of each row. Screen::At has the cells with their attributes.
  std::string Row(UINTN Number) const;
  std::string Rows() const;
  std::optional<ScreenPosition> Find(std::string_view Text) const;

  // What a full-screen program must not do: each cursor move off the screen, wrap at the right edge, and scroll.
  std::vector<std::string> Overruns;

 private:
  std::optional<ScreenSize> OwnSize() const override { return mOwnSize; }
  std::optional<EFI_KEY_DATA> NextKey(KeyDemand Demand) override;
  bool OnStarved() override { return mStarved = true; }
  void OnLine(std::string_view Line) override;
  void OnCell(ScreenPosition Position) override;
  void OnNextRow(RowChange Change) override;
  void OnRefusedMove(ScreenPosition Position) override;

  std::u16string Cells(UINTN Row) const;

  std::optional<ScreenSize> mOwnSize;
  std::deque<EFI_KEY_DATA> mTyped;
  std::deque<EFI_KEY_DATA> mStruck;
  std::deque<EFI_KEY_DATA> mCued;
  std::string mCue;
  bool mStarved = false;
  std::string mTranscript;
  size_t mTaken = 0;
};
