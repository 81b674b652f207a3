// The host machine as a Linux program: it boots, and boots again after a reset, until the application ends.
#include <cstdio>

#include "platform/host/BuildDirectory.h"
#include "platform/host/Machine.h"
#include "platform/host/devices/Collation.h"
#include "platform/host/devices/PciDump.h"
#include "platform/host/devices/RandomSource.h"
#include "platform/host/devices/SmbiosTables.h"
#include "platform/host/devices/console/Console.h"
#include "platform/host/program/Options.h"
#include "platform/services/boot/Boot.h"

namespace {

constexpr int kBadUsage = 2;
constexpr int kHalted = 70;

// All that outlasts a reset.
class Computer {
 public:
  explicit Computer(const Options& Chosen) : mOptions(Chosen), mLasting{VariableStore(Chosen.VariablesDirectory)} {
    if (!Chosen.DebugFile.empty())
      mDebugFile = CreateHostFile(Chosen.DebugFile);
  }

  // Returns the exit code.
  int Run() {
    for (;; mLasting.Variables.PowerCycle()) {
      try {
        return static_cast<UINT8>(BootOnce());
      } catch (const MachineStop& Stop) {
        if (Stop.Why == MachineStop::Cause::Halt)
          throw;
        if (Stop.Why == MachineStop::Cause::Shutdown)
          return 0;
      }
    }
  }

 private:
  EFI_STATUS BootOnce() {
    // Whatever can be wrong with the options shows before the terminal is taken over.
    std::vector<std::unique_ptr<Device>> Devices;
    for (const auto& Make : mOptions.Devices)
      Devices.push_back(Make());
    Devices.push_back(mOptions.SmbiosFile.empty() ? std::make_unique<SmbiosTables>()
                                                  : std::make_unique<SmbiosTables>(mOptions.SmbiosFile));
    if (!mOptions.PciFile.empty())
      Devices.push_back(PciDump::FromFile(mOptions.PciFile));
    if (BuildDirectory::OfProgram().Image(mOptions.Application).empty())
      throw std::runtime_error("there is no " + mOptions.Application + ".efi in " + BuildDirectory::OfProgram().Path() +
                               "/images");
    if (!mTerminal)
      mTerminal = OpenStandardTerminal();

    Machine Host(mLasting, /*VirtualTime=*/false);
    if (mDebugFile)
      Host.DebugPort = [this](std::string_view Message) { WriteAll(mDebugFile, Message); };
    Host.Attach<Console>(*mTerminal);
    Host.Attach<Collation>();
    Host.Attach<RandomSource>();
    for (auto& Made : Devices)
      Host.Attach(std::move(Made));

    Boot Firmware(Host.System, Host.Images.FirmwareHandle(), BuildDirectory::OfProgram());
    return Firmware.Run(mOptions.Application, mOptions.Arguments);
  }

  const Options& mOptions;
  LastingState mLasting;
  Descriptor mDebugFile;
  std::unique_ptr<Terminal> mTerminal;
};

}  // namespace

// A report is printed only after the computer has gone, and has given the terminal back.
int main(int Count, char** Words) {
  try {
    const Options Chosen = ParseOptions({Words + 1, Words + Count});
    if (!Chosen.WantsHelp)
      return Computer(Chosen).Run();
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  } catch (const MachineStop& Stop) {
    std::fputs(Stop.what(), stderr);
    return kHalted;
  } catch (const std::runtime_error& Error) {
    std::fprintf(stderr, "brimwick: %s\n", Error.what());
    return kBadUsage;
  }
}
