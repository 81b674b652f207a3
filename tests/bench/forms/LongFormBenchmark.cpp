// The cost of opening a long form and paging to its end.
#include <stdexcept>

#include "tests/support/Benchmark.h"
#include "tests/support/forms/FormOwner.h"
#include "tests/support/forms/FormPilot.h"

namespace {

Figure TimeOfForm(UINT16 Options) {
  constexpr int kRuns = 100;
  constexpr int kOptionsPerPage = 15;
  TestMachine Firmware;
  Firmware.StartServices();
  Firmware.StartDriver("Formwright");

  std::vector<UINT8> Settings(Options);
  FormOwner Owner(Settings);
  OpcodeStream Content;
  Content.Append(Ifr::Open(Ifr::Opcode(EFI_IFR_FORM{.FormId = 1, .FormTitle = Owner.Say(u"Options")})));
  // Question numbers start at 1 because 0 is not a valid one in UEFI forms. Each checkbox owns the
  // byte of Settings at its index.
  for (UINT16 Index = 0; Index < Options; ++Index)
    Content.AppendCheckboxOpcode({.Id = static_cast<EFI_QUESTION_ID>(Index + 1),
                                  .Prompt = Owner.Say(Format(u"Option %d", Index + 1)),
                                  .Store = FormOwner::kStore,
                                  .Offset = Index});
  Content.AppendEndOpcode();
  Owner.Publish(Content.Bytes());

  std::string Keys;
  // The count is rounded up to reach the end: 1,000 options give 67 presses, enough for 1,005
  // rows, and 100 give 7, enough for 105.
  for (int Page = 0; Page <= Options / kOptionsPerPage; ++Page)
    Keys += Key::PageDown;
  FormPilot Form(Firmware);
  return BestTime(
      [&] {
        Firmware.Term().Overruns.clear();
        // The keys are typed before the form is sent, so that they are waiting when it opens.
        Firmware.Term().Type(Keys);
        Form.Send(Owner.Handle());
        if (!Form.Shows("Option " + std::to_string(Options)))
          throw std::runtime_error("the end of the form was not reached");
        // Leaves the form, so that the next pass opens it again from the start.
        Form.Back();
      },
      kRuns);
}

}  // namespace

int main() {
  Scoreboard Board;
  Board.Compare("form of 1,000 options", TimeOfForm(1'000), "one of 100", TimeOfForm(100), AtMost(15));
  return Board.ExitCode();
}
