// Shows the input as a form set, and presses keys on it. The input is a byte that picks the screen, a count of keys,
// one byte for each key, and then opcodes.
#include "lib/hii/Packages.h"
#include "tests/support/forms/FormOwner.h"
#include "tests/support/forms/FormPilot.h"

namespace {

const std::string kKeys[] = {Key::Up,     Key::Down, Key::Left, Key::Right, Key::PageUp, Key::PageDown, Key::Esc,
                             Key::F9,     Key::F10,  "\n",      " ",        "+",         "-",           Key::Backspace,
                             Key::Delete, "y",       "n",       "d",        "g",         "u",           "1",
                             "9",         "a"};

// The whole console, a small part of it, and the smallest that the display engine accepts.
constexpr EFI_SCREEN_DESCRIPTOR kScreens[] = {{0, 80, 0, 25}, {20, 50, 4, 21}, {40, 43, 5, 20}};

[[noreturn]] void Fail(TestMachine& Firmware, const std::string& Why) {
  std::fprintf(stderr, "%s\n%s\n", Why.c_str(), Firmware.Term().Rows().c_str());
  std::abort();
}

void CheckBounds(TestMachine& Firmware, const EFI_SCREEN_DESCRIPTOR& Screen) {
  if (const auto Overruns = FormPilot(Firmware).Overruns(); !Overruns.empty())
    Fail(Firmware, Overruns.front());
  const auto [Columns, Rows] = Firmware.Term().Size();
  for (UINTN Row = 0; Row < Rows; ++Row) {
    for (UINTN Column = 0; Column < Columns; ++Column) {
      const bool Inside =
          Row >= Screen.TopRow && Row < Screen.BottomRow && Column >= Screen.LeftColumn && Column < Screen.RightColumn;
      if (!Inside && Firmware.Term().At(Column, Row).Character != u' ')
        Fail(Firmware, "there is text outside the rectangle");
    }
  }
}

// Strings 3 to 8.
void AddAwkwardTexts(FormOwner& Owner) {
  std::u16string Long, Wide{kWideMarker};
  for (int Count = 0; Count < 40; ++Count) {
    Long += u"many words ";
    Wide += u"\u4E00\u4E01";
  }
  for (const std::u16string& Each : {std::u16string(u"Plain"), std::u16string(), Long, Wide,
                                     std::u16string(u" a\r\n\n\tb\uFFF0\r\uFFF1%s\b"), std::u16string(200, u'x')})
    Owner.Say(Each);
}

// A question's id says how its owner answers: the second digit is the action request, and the third a refusal.
EFI_STATUS Answer(const FormOwner::Call& Made) {
  Made.Request = Made.Id >> 4 & 0xF;
  return (Made.Id >> 8 & 0xF) == Made.Action + 1 ? EFI_DEVICE_ERROR : EFI_SUCCESS;
}

void Browse(TestMachine& Firmware, const EFI_SCREEN_DESCRIPTOR& Screen, ConstByteSpan Keys, ConstByteSpan Opcodes) {
  std::array<UINT8, 512> Settings{};
  FormOwner Owner(Settings);
  Owner.OnCallback = Answer;
  AddAwkwardTexts(Owner);
  UINTN Whole = 0;
  for (const HiiOpcode Opcode : Records<HiiOpcode>(Opcodes))
    Whole += Opcode.Bytes.size();
  Owner.Publish(Opcodes.first(Whole));

  FormPilot Form(Firmware);
  Form.Send(Owner.Handle(), 0, &Screen);
  CheckBounds(Firmware, Screen);
  for (const UINT8 Each : Keys) {
    if (Firmware.IsRunning())
      Firmware.Type(kKeys[Each % std::size(kKeys)]);
    CheckBounds(Firmware, Screen);
  }

  // Esc leaves no modal form and no front page, but every form ends with its package list.
  Owner.Withdraw();
  const std::string Answers[] = {Key::Esc, Key::Enter, "n", "d"};
  for (UINTN Turn = 0; Firmware.IsRunning(); ++Turn) {
    if (Turn == 100)
      Fail(Firmware, "there is no way out");
    Firmware.Type(Answers[Turn % std::size(Answers)]);
  }
}

}  // namespace

// Each input runs on a new thread, and setting up that check for one costs more than the run itself.
extern "C" const char* __asan_default_options() { return "detect_stack_use_after_return=0"; }

extern "C" int LLVMFuzzerTestOneInput(const UINT8* Data, size_t Size) {
  static TestMachine Firmware;
  static const UINTN Blocks = [] {
    for (const char* Image : {"CoreServices", "HiiServices", "FormBrowser", "Formwright"})
      Firmware.StartDriver(Image);
    return Firmware.InUse().PoolBlocks;
  }();

  Reader Input({Data, Size});
  const UINT8 Screen = Input.Read<UINT8>().value_or(0);
  const ConstByteSpan Keys = Input.Take(Input.Read<UINT8>().value_or(0)).value_or(ConstByteSpan());
  Browse(Firmware, kScreens[Screen % std::size(kScreens)], Keys, Input.Rest());

  Firmware.Term().ForgetLines();
  constexpr UINTN kKeptBetweenForms = 4;  // the display engine's memory of the highlight
  if (Firmware.InUse().PoolBlocks > Blocks + kKeptBetweenForms)
    Fail(Firmware, "pool is left over");
  return 0;
}
