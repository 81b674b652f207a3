// Opens an arbitrary file in edit and types arbitrary keys at it. The editor must neither crash, hang nor leak, and a
// file that it opens and saves under another name without an edit must come out as it went in.
//
// The input is the file's length in two bytes, lowest first, then the file, then the keys as a terminal sends them.
#include "tests/support/FuzzCheck.h"
#include "tests/support/TestMachine.h"

extern "C" int LLVMFuzzerTestOneInput(const UINT8* Data, size_t Size) {
  const std::string Input(Data, Data + Size);
  const size_t Length = Size >= 2 ? std::min<size_t>(Data[0] | Data[1] << 8, Size - 2) : 0;
  const std::string Content = Input.substr(std::min<size_t>(2, Size), Length);
  const std::string Keys = Input.substr(std::min<size_t>(2, Size) + Length);

  TestMachine Machine;
  Machine.StartServices();
  Machine.VolumeDirectory().Write("in.txt", Content);
  Machine.AttachVolume();
  Machine.Start("Shell", u"-nostartup -noversion -nomap -exit edit fs0:\\in.txt");

  if (Machine.IsRunning()) {
    Machine.Type(Key::F2 + "fs0:\\copy.txt\n");
    Require(Machine.VolumeDirectory().Read("copy.txt") == Content, "the copy differs from the file\n");
    Machine.Type(Keys);
    // Whatever the keys left open is closed, and the editor is left without saving.
    Machine.Type(Key::Esc + Key::Ctrl('w') + Key::Esc + Key::Ctrl('q'));
    if (Machine.IsRunning())
      Machine.Type("n");
  }
  Require(!Machine.IsRunning(), "the editor is still running\n" + Machine.Term().Rows());
  const std::string Leaks = Machine.Leaks();
  Require(Leaks.empty(), Leaks);
  return 0;
}
