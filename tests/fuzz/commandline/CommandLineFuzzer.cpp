// Gives a real Shell arbitrary text: typed at its prompt if it begins with ">", and otherwise as a script.

#include "tests/support/FuzzCheck.h"
#include "tests/support/TestMachine.h"
#include "uefi/protocol/ShellDynamicCommand.h"

namespace {

// It is the very job of these to wait, to write to any address or to take the machine apart. A dynamic command that
// is there first keeps the built-in one of its name out.
constexpr const CHAR16* kDisarmed[] = {u"stall", u"reset",  u"mm",         u"dmem",      u"hexedit",
                                       u"edit",  u"unload", u"disconnect", u"reconnect", u"ping"};

// A script may well loop for ever. The user presses Ctrl-C after the shell has looked for it this often.
constexpr UINTN kPatience = 500;

UINTN mLooks;
EFI_STATUS (*mCheckEvent)(EFI_EVENT);

EFI_STATUS CheckEventImpatiently(EFI_EVENT Event) {
  void* Shell = nullptr;
  gBS->LocateProtocol(&EFI_SHELL_PROTOCOL::Guid, nullptr, &Shell);
  if (Shell != nullptr && Event == static_cast<EFI_SHELL_PROTOCOL*>(Shell)->ExecutionBreak && ++mLooks > kPatience)
    return EFI_SUCCESS;
  return mCheckEvent(Event);
}

void Prepare(TestMachine& Machine) {
  Machine.StartServices();
  Machine.VolumeDirectory().Write("dir/a.txt", "one\r\ntwo\r\n");
  Machine.AttachVolume();
  for (const CHAR16* const Name : kDisarmed) {
    auto& Command = Machine.Keep<EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL>();
    Command = {Name, [](auto...) { return SHELL_UNSUPPORTED; }, [](auto...) -> CHAR16* { return nullptr; }};
    Machine.Install<EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL>(&Command);
  }
  mLooks = 0;
  mCheckEvent = std::exchange(gBS->CheckEvent, CheckEventImpatiently);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const UINT8* Data, size_t Size) {
  const std::string Input(Data, Data + Size);
  TestMachine Machine;
  Machine.VolumeDirectory().Write("s.nsh", Input);
  Prepare(Machine);

  Machine.Start("Shell", u"-nostartup -noversion -nomap");
  Machine.Type("fs0:\n" + (Input.starts_with('>') ? Input.substr(1) : "s one \"2 2\" %3") + '\n');
  Machine.Type("q\nq\nexit\n");  // The first two answer whatever may be asking.
  const std::string Leaks = Machine.Leaks();
  Require(Leaks.empty(), Leaks);
  return 0;
}
