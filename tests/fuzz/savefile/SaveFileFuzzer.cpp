// Gives a running Shell the input as a file to load variables from. A file with any damaged record sets nothing.
#include <map>

#include "lib/base/Variable.h"
#include "shell/core/Aliases.h"
#include "shell/core/Environment.h"
#include "tests/support/FuzzCheck.h"
#include "tests/support/TestMachine.h"

namespace {

using Store = std::map<std::pair<std::u16string, std::string>, std::vector<UINT8>>;

Store Snapshot() {
  Store Variables;
  for (VariableWalk Walk; !EFI_ERROR(Walk.Next());) {
    // The Shell keeps its own variables, such as "lasterror", and its aliases apart.
    if (Walk.Vendor() == kShellVariableGuid || Walk.Vendor() == kShellAliasGuid)
      continue;
    const std::string Vendor(reinterpret_cast<const char*>(&Walk.Vendor()), sizeof(EFI_GUID));
    const auto Data = PlatVariableReadAlloc(Walk.Name(), Walk.Vendor()).value();
    Variables[{Walk.Name(), Vendor}] = {Data.begin(), Data.end()};
  }
  return Variables;
}

UINT32 Crc32(const UINT8* Bytes, size_t Size) {
  UINT32 Crc = ~0u;
  for (size_t Index = 0; Index < Size; ++Index) {
    Crc ^= Bytes[Index];
    for (int Bit = 0; Bit < 8; ++Bit)
      Crc = Crc >> 1 ^ (Crc & 1 ? 0xEDB8'8320u : 0);
  }
  return ~Crc;
}

UINT32 Word(const UINT8* Bytes) { return Bytes[0] | Bytes[1] << 8 | Bytes[2] << 16 | UINT32{Bytes[3]} << 24; }

// Every record whole, with a terminated name and a matching CRC-32, and nothing after the last.
bool IsSound(const UINT8* Data, size_t Size) {
  constexpr size_t kFrame = 32;
  while (Size > 0) {
    if (Size < 8)
      return false;
    const UINT64 NameSize = Word(Data), DataSize = Word(Data + 4), Length = NameSize + DataSize + kFrame;
    if (Length > Size || NameSize < 2 || NameSize % 2 != 0 || Data[8 + NameSize - 2] != 0 ||
        Data[8 + NameSize - 1] != 0 || Crc32(Data, Length - 4) != Word(Data + Length - 4))
      return false;
    Data += Length;
    Size -= Length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const UINT8* Data, size_t Size) {
  TestMachine Machine;
  Machine.VolumeDirectory().Write("vars.bin", {reinterpret_cast<const char*>(Data), Size});
  Machine.StartServices();
  Machine.AttachVolume();
  Machine.Start("Shell", u"-nostartup -noversion -nomap");
  const Store Before = Snapshot();
  Machine.Type("fs0:\ndmpstore -all -l vars.bin\n");
  Require(IsSound(Data, Size) || Snapshot() == Before, "a damaged file set variables");
  Machine.Type("exit\n");
  const std::string Leaks = Machine.Leaks();
  Require(Leaks.empty(), Leaks);
  return 0;
}
