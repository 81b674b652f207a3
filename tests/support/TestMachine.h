// A host machine inside a test, a fuzz target or a benchmark.
//
// The program's own thread may call the services and our libraries directly: gBS and its kin are bound. Whatever has
// to wait for the test, such as an application for its keys, is started with Start and runs by turns with the test.
// A failed assertion, or a wait that outlasts the patience, throws a MachineStop that carries the report.
#pragma once

#include "lib/base/Services.h"
#include "platform/host/Machine.h"
#include "platform/host/Unicode.h"
#include "platform/services/boot/Boot.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/ScriptedTerminal.h"

using namespace std::chrono_literals;

class Fibre;
class Volume;

struct TestMachineOptions {
  // For peers outside the process, and for benchmarks that wait.
  bool RealTime = false;

  // Keeps the non-volatile variables as files in VariablesDirectory(). They survive Restart in any case.
  bool VariablesOnDisk = false;

  // The terminal's own size, if it is to have one besides 80x25 and 80x50.
  std::optional<ScreenSize> Screen;
};

class TestMachine {
 public:
  explicit TestMachine(TestMachineOptions Options = {});
  ~TestMachine();

  Machine& Host() { return *mHost; }

  // Powers off and on. Non-volatile variables, the date and the scratch directories stay; images and devices do not.
  void Restart();

  // --- Devices and doubles

  template <class Kind, class... Arguments>
  Kind& Attach(Arguments&&... Given) {
    return mHost->Attach<Kind>(std::forward<Arguments>(Given)...);
  }

  // Makes any object, such as a double, that lasts until the machine is powered off and so outlives its drivers.
  template <class Kind, class... Arguments>
  Kind& Keep(Arguments&&... Given) {
    const auto Kept = std::make_shared<Kind>(std::forward<Arguments>(Given)...);
    mKept.push_back(Kept);
    return *Kept;
  }

  // Installs an interface on Handle, or on a new handle, and returns the handle.
  EFI_HANDLE Install(const EFI_GUID& Guid, const void* Interface, EFI_HANDLE Handle = nullptr);
  template <class Protocol>
  EFI_HANDLE Install(const std::type_identity_t<Protocol>* Interface, EFI_HANDLE Handle = nullptr) {
    return Install(Protocol::Guid, Interface, Handle);
  }

  // The protocol on Handle, or its first instance anywhere; nullptr when there is none.
  template <class Protocol>
  Protocol* Find(EFI_HANDLE Handle = nullptr) {
    void* Interface = nullptr;
    if (Handle)
      gBS->HandleProtocol(Handle, &Protocol::Guid, &Interface);
    else
      gBS->LocateProtocol(&Protocol::Guid, nullptr, &Interface);
    return static_cast<Protocol*>(Interface);
  }

  // The console, Unicode collation and random numbers are always there.
  ScriptedTerminal& Term() { return mTerminal; }

  // Attaches VolumeDirectory() as a file system, unless that has been done since power-on.
  Volume& AttachVolume();

  const ScratchDirectory& VolumeDirectory();
  const ScratchDirectory& VariablesDirectory();

  // --- Images, by the name of their target. One that cannot be loaded or started throws.

  // The load options are "NAME.efi", then a blank and the arguments if there are any.
  EFI_HANDLE Load(std::string_view Name, std::u16string_view Arguments = {});
  EFI_HANDLE StartDriver(std::string_view Name);

  // The firmware volume, installed at the first call, and the steps of booting from it.
  Boot& Firmware();

  // Starts all of the platform's services.
  void StartServices();

  // What the real machine does before it starts an application: the services, the drivers, the connections.
  void StartEverything();

  // --- Running by turns. Start, Resume and the Run functions return as soon as the run has ended.

  // Runs Body, or an application, until it waits for a key.
  void Start(std::function<EFI_STATUS()> Body);
  void Start(std::string_view Application, std::u16string_view Arguments = {});

  // Goes on until the run has taken the keys typed and waits for another.
  void Resume();

  // Types the keys, then resumes.
  void Type(std::string_view Keys);

  // Lets time pass, for the run if there is one and for the timers in any case.
  void RunFor(Duration Span);

  // The same until Condition holds, which it tells. Condition must not call the services.
  bool RunUntil(const std::function<bool()>& Condition, Duration Limit = 60s);

  // Goes on, through waits for a key as well, until the run ends, and returns its status.
  EFI_STATUS Finish();

  // Runs an application from start to end.
  EFI_STATUS Run(std::string_view Application, std::u16string_view Arguments = {});

  bool IsRunning() const;

  // The status of the run that has ended. That of one ended by ResetSystem is EFI_ABORTED.
  std::optional<EFI_STATUS> ExitStatus() const { return mExitStatus; }
  std::optional<EFI_RESET_TYPE> ResetType() const { return mHost->ResetType(); }

  Duration Now() const { return mHost->Time.Now(); }

  // How much of the machine's time may pass, from now or from a later call above, before it counts as a hang.
  void SetPatience(Duration Patience);

  // --- Faults and findings

  // See MemoryServices::FailAllocation and VariableStore::FailWrite.
  void FailAllocation(UINT64 Nth, UINT64 Count = 1) { mHost->Memory.FailAllocation(Nth, Count); }
  UINT64 AllocationCount() const { return mHost->Memory.AllocationCount(); }
  void FailVariableWrite(UINT64 Nth, UINT64 Count = 1, EFI_STATUS Status = EFI_DEVICE_ERROR) {
    mLasting.Variables.FailWrite(Nth, Count, Status);
  }

  // How much there is of each, to compare before and after an operation.
  struct Usage {
    UINTN PoolBlocks, Events, Handles;
    bool operator==(const Usage&) const = default;
  };
  Usage InUse() const;

  // All that was written to the debug port.
  const std::string& DebugOutput() const { return mDebugOutput; }

  // Gives up a run still in progress; otherwise unloads every image that can be unloaded, the latest first.
  void UnloadImages();

  // Unloads the images and reports what is left over and who left it; empty when nothing is.
  std::string Leaks();

 private:
  void PowerOn();
  void PowerOff();
  Duration Pause();
  void Continue(bool UntilKeyWait, Duration Deadline, std::function<bool()> Condition = {});
  void RenewPatience(Duration From) { mGiveUpAt = After(From, mPatience.count(), 1ns); }

  TestMachineOptions mOptions;
  std::optional<ScratchDirectory> mVolumeDirectory;
  std::optional<ScratchDirectory> mVariablesDirectory;
  LastingState mLasting;
  ScriptedTerminal mTerminal;
  Volume* mVolume = nullptr;
  std::unique_ptr<Machine> mHost;
  std::unique_ptr<Boot> mBoot;
  std::vector<std::shared_ptr<void>> mKept;
  std::string mDebugOutput;
  std::string mUnloadFailures;
  bool mUnloaded = false;

  std::unique_ptr<Fibre> mRun;
  std::optional<EFI_STATUS> mExitStatus;
  bool mUntilKeyWait = false;
  Duration mDeadline = kNever;
  std::function<bool()> mCondition;
  Duration mPatience = 20min;
  Duration mGiveUpAt{};
};
