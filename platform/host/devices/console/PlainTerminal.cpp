// The terminal of a redirected machine: lines of UTF-8 out, bytes as keys in.
#include "platform/host/devices/console/PlainTerminal.h"

#include <utility>

namespace {

// Ctrl-C breaks and Ctrl-S holds the output the moment they are struck, as they do on a keyboard, whether or not
// anybody reads.
bool ActsWhenStruck(const EFI_KEY_DATA& Key) {
  const CHAR16 Letter = Key.Key.UnicodeChar;
  return (Letter == u'c' || Letter == u's') && (Key.KeyState.KeyShiftState & EFI_LEFT_CONTROL_PRESSED) != 0;
}

}  // namespace

PlainTerminal::~PlainTerminal() {
  const std::string Line = OpenLine();
  if (!Line.empty() || !mShown.empty())
    OnLine(Line);
  Flush();
}

void PlainTerminal::Flush() {
  SendAll(mOutput, mUnsent);
  mUnsent.clear();
}

std::optional<EFI_KEY_DATA> PlainTerminal::NextKey(KeyDemand Demand) {
  const auto Key = mInput.Peek();
  if (!Key)
    return std::nullopt;

  // The machine's first glance is the start-up countdown's, which takes the first key as it would from a keyboard.
  const bool IsFirstGlance = Demand == KeyDemand::Glance && !mAnyKeyTaken;
  if (Demand != KeyDemand::Waiting && !IsFirstGlance && !ActsWhenStruck(*Key))
    return std::nullopt;
  mAnyKeyTaken = true;
  return mInput.Take();
}

// Whoever feeds the input may want to see the prompt first.
bool PlainTerminal::OnStarved() {
  Continue(OpenLine());
  Flush();
  return !mInput.Ended();
}

void PlainTerminal::OnLine(std::string_view Line) {
  Continue(Line);
  mUnsent += '\n';
  mShown.clear();
}

// What has been let out cannot be taken back: if it has changed since, the line is given again.
void PlainTerminal::Continue(std::string_view Line) {
  if (Line.starts_with(mShown))
    mUnsent += Line.substr(mShown.size());
  else
    mUnsent.append("\n").append(Line);
  mShown = Line;
}
