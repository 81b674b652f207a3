// The machine is made and started by tools/arm-machine, as it is for ./run --arm.
#include "tests/arm/ArmTest.h"

#include <unistd.h>

#include <filesystem>

#include "platform/host/BuildDirectory.h"
#include "tests/support/PeerProcess.h"

namespace {

const std::string kBuilds = BuildDirectory::OfProgram().Path() + "/..";
const std::string kTool = kBuilds + "/../tools/arm-machine";

void MustRun(const std::vector<std::string>& Words) {
  if (PeerProcess Program(Words); Program.Wait() != 0)
    throw std::runtime_error(Words[0] + ": " + Program.Output());
}

}  // namespace

void ArmTest::TearDown() {
  if (HasFailure() && mConsole)
    std::printf("The serial console:\n%s", Screen().c_str());
}

void ArmTest::Install(const std::string& Application) { MustRun({kTool, "install", mDisk, Application}); }

void ArmTest::WriteFile(const std::string& Name, std::string_view Bytes) {
  mScratch.Write("in", Bytes);
  MustRun({"mcopy", "-i", mVolume, "-D", "o", mScratch / "in", "::" + Name});
}

std::string ArmTest::ReadFile(const std::string& Name) {
  PeerProcess Reader({"mtype", "-i", mVolume, "::" + Name});
  return Reader.Wait() == 0 ? Reader.Output() : "(missing)";
}

void ArmTest::RemoveFile(const std::string& Name) { MustRun({"mdel", "-i", mVolume, "::" + Name}); }

void ArmTest::CopyFixture(const std::string& Image) {
  MustRun({"mcopy", "-i", mVolume, kBuilds + "/arm/fixtures/" + Image + ".efi", "::"});
}

void ArmTest::PowerOn(const std::string& Application) {
  Install(Application);
  if (UBootDefaults)
    std::filesystem::remove(mDisk + ".env");
  std::vector<const char*> Words = {"arm-machine", "start", mDisk.c_str(), Network.c_str()};
  for (const std::string& Option : Options)
    Words.push_back(Option.c_str());
  Words.push_back(nullptr);
  mConsole.emplace(ScreenSize{80, 25}, [&] { return execv(kTool.c_str(), const_cast<char* const*>(Words.data())); });
}

void ArmTest::AwaitPowerOff() {
  if (mConsole->AwaitExit() != 0 || Screen().contains("ASSERT") || Screen().contains("Abort\" handler"))
    throw std::runtime_error("the machine did not power off cleanly");
}

void ArmTest::Type(std::string Keys, std::string_view Text) {
  std::ranges::replace(Keys, '\n', '\r');
  mConsole->Send(Keys);
  if (!mConsole->Await(Text))
    throw std::runtime_error("the screen never showed: " + std::string(Text));
}

std::string ArmTest::Script(const std::string& Lines) {
  WriteFile("startup.nsh", "@echo -off\nfs0:\nlines.nsh >a output.txt\n");
  WriteFile("lines.nsh", Lines);
  PowerOn("Shell -delay 0 -exit");
  AwaitPowerOff();
  std::string Output = ReadFile("output.txt");
  std::erase(Output, '\r');
  return Output;
}
