// Gives a running Shell the input as a ".man" file and as the page of a dynamic command.
#include "lib/base/Text.h"
#include "tests/support/FuzzCheck.h"
#include "tests/support/TestMachine.h"
#include "uefi/protocol/ShellDynamicCommand.h"

namespace {

std::u16string mPage;

constexpr EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL kCommand{
    u"dyn", nullptr, [](EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL*, const CHAR8*) { return Text(mPage).Release(); }};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const UINT8* Data, size_t Size) {
  static TestMachine Firmware;
  if (!Firmware.IsRunning()) {
    Firmware.StartServices();
    Firmware.AttachVolume();
    Firmware.Install<EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL>(&kCommand);
    Firmware.Start("Shell", u"-nostartup -nomap");
  }
  Firmware.VolumeDirectory().Write("tool.man", {reinterpret_cast<const char*>(Data), Size});
  mPage.assign(Data, Data + Size);

  const TestMachine::Usage Before = Firmware.InUse();
  for (const CHAR16* Command : {u"tool", u"dyn"}) {
    for (const CHAR16* Sections : {static_cast<const CHAR16*>(nullptr), u"NAME,RETURN VALUES"}) {
      Owned<CHAR16> Help;
      Firmware.Find<EFI_SHELL_PROTOCOL>()->GetHelpText(Command, Sections, Help.Out());
    }
  }
  // The end of a command line releases what the Shell has lent, but not the list in which it kept them.
  Firmware.Type("\n");
  Firmware.Term().ForgetLines();
  Require(Firmware.InUse().PoolBlocks <= Before.PoolBlocks + 1, "a help text left pool behind");
  return 0;
}
