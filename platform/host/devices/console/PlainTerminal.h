// The terminal of a redirected machine: lines of UTF-8 out, bytes as keys in.
#pragma once

#include "platform/host/devices/console/Line.h"
#include "platform/host/devices/console/TranscribedTerminal.h"

class PlainTerminal final : public TranscribedTerminal {
 public:
  PlainTerminal(int Input, int Output) : mInput(Input), mOutput(Output) {}
  ~PlainTerminal() override;

  void Flush() override;
  void OnPowerOn() override { mAnyKeyTaken = false; }
  std::optional<EFI_KEY_DATA> NextKey(KeyDemand Demand) override;
  bool OnStarved() override;
  std::optional<int> InputDescriptor() const override { return mInput.Awaited(); }

 private:
  void OnLine(std::string_view Line) override;
  void Continue(std::string_view Line);

  InputLine mInput;
  bool mAnyKeyTaken = false;
  int mOutput;
  std::string mUnsent;
  std::string mShown;  // As much of the open line as has been let out.
};
