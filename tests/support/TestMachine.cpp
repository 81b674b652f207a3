// A host machine inside a test, a fuzz target or a benchmark.
#include "tests/support/TestMachine.h"

#include <algorithm>

#include "platform/host/BuildDirectory.h"
#include "platform/host/devices/Collation.h"
#include "platform/host/devices/RandomSource.h"
#include "platform/host/devices/console/Console.h"
#include "platform/host/devices/storage/Volume.h"
#include "tests/support/Fibre.h"
#include "tests/support/Leaks.h"
#include "tests/support/Printers.h"
#include "uefi/DevicePath.h"

namespace {

// Runs a host machine and a test by turns on one thread. Start puts the body on a fibre and
// Continue resumes it; whenever the machine pauses, Pause decides whether the test gets its turn
// back, going by the deadline, the condition and the key wait that Continue has stored. PowerOn
// builds a machine and PowerOff takes it down, while the lasting state, the terminal and the
// scratch directories stay with the object. Failures of the services come out as exceptions that
// name the action.
void Require(EFI_STATUS Status, std::string_view Action, std::string_view Name = {}) {
  if (EFI_ERROR(Status))
    throw std::runtime_error(std::string(Action) + std::string(Name) + ": " + StatusText(Status));
}

// A path of one file node, which gives the image its name.
std::vector<UINT8> FilePathOf(std::u16string_view Name) {
  // The node holds the name and its terminator: "a.efi" takes (5 + 1) * 2 = 12 bytes after the
  // fixed part. The vector starts zeroed, so the copy below can leave the terminator out.
  const UINTN NodeSize = sizeof(FILEPATH_DEVICE_PATH) + (Name.size() + 1) * sizeof(CHAR16);
  std::vector<UINT8> Path(NodeSize + sizeof(END_DEVICE_PATH));
  (new (Path.data()) FILEPATH_DEVICE_PATH)->Header.Length = NodeSize;
  __builtin_memcpy(&Path[sizeof(FILEPATH_DEVICE_PATH)], Name.data(), Name.size() * sizeof(CHAR16));
  new (&Path[NodeSize]) END_DEVICE_PATH;
  return Path;
}

}  // namespace

// VariablesDirectory() fills mVariablesDirectory while mLasting is being initialised, so that
// member must stay declared before mLasting.
TestMachine::TestMachine(TestMachineOptions Options)
    : mOptions(Options),
      mLasting{VariableStore(Options.VariablesOnDisk ? VariablesDirectory().Path() : "")},
      mTerminal(Options.Screen) {
  PowerOn();
}

TestMachine::~TestMachine() { PowerOff(); }

void TestMachine::PowerOn() {
  mHost = std::make_unique<Machine>(mLasting, !mOptions.RealTime);
  mHost->DebugPort = [this](std::string_view Message) { mDebugOutput += Message; };
  mHost->Events.OnPause = [this] { return Pause(); };
  BindServices(mHost->Images.FirmwareHandle(), &mHost->System, "Test");
  // Now() reads the clock of mHost, so the limit can be set only once the new machine exists.
  RenewPatience(Now());
  Attach<Console>(mTerminal);
  Attach<Collation>();
  Attach<RandomSource>();
}

void TestMachine::PowerOff() {
  // Freezing comes first, so that events stay quiet while the run and the kept objects go. The run
  // is destroyed while the machine still exists.
  mHost->Events.Freeze();
  mRun.reset();
  // Popping from the back destroys the latest object first, an order that clear() does not
  // promise.
  while (!mKept.empty())
    mKept.pop_back();
  mHost.reset();
  mBoot.reset();
  // The volume belonged to the machine just destroyed. Without this, AttachVolume would return a
  // dangling reference after a restart.
  mVolume = nullptr;
  mExitStatus.reset();
  mUnloadFailures.clear();
  mUnloaded = false;
}

void TestMachine::Restart() {
  // The terminal's transcript and unread keys and the debug output are not reset here; they carry
  // on into the next machine.
  PowerOff();
  mLasting.Variables.PowerCycle();
  PowerOn();
}

EFI_HANDLE TestMachine::Install(const EFI_GUID& Guid, const void* Interface, EFI_HANDLE Handle) {
  // Handle is this function's own copy. If it is null, the service writes the new handle into it.
  Require(gBS->InstallProtocolInterface(&Handle, &Guid, EFI_NATIVE_INTERFACE, Interface), "installing ",
          GuidText(Guid));
  return Handle;
}

Volume& TestMachine::AttachVolume() {
  if (!mVolume)
    mVolume = &Attach<Volume>(VolumeDirectory().Path());
  return *mVolume;
}

const ScratchDirectory& TestMachine::VolumeDirectory() {
  return mVolumeDirectory ? *mVolumeDirectory : mVolumeDirectory.emplace();
}

const ScratchDirectory& TestMachine::VariablesDirectory() {
  return mVariablesDirectory ? *mVariablesDirectory : mVariablesDirectory.emplace();
}

Boot& TestMachine::Firmware() {
  if (!mBoot) {
    mBoot = std::make_unique<Boot>(*gST, mHost->Images.FirmwareHandle(), BuildDirectory::OfProgram());
    Require(mBoot->InstallVolume(), "installing the firmware volume");
  }
  return *mBoot;
}

void TestMachine::StartServices() { Require(Firmware().StartAll(FileKind::Service), "starting the services"); }

void TestMachine::StartEverything() {
  StartServices();
  // Connecting comes last, when the drivers that are to be connected have been started.
  Require(Firmware().StartAll(FileKind::Driver), "starting the drivers");
  Firmware().ConnectAll();
}

EFI_HANDLE TestMachine::Load(std::string_view Name, std::u16string_view Arguments) {
  const auto Bytes = BuildDirectory::OfProgram().Image(Name);
  if (Bytes.empty())
    throw std::runtime_error(std::string(Name) + " is not built: list it under IMAGES");
  const std::u16string File = ToUcs2(Name) + u".efi";

  EFI_HANDLE Image = nullptr;
  const std::vector<UINT8> Path = FilePathOf(File);
  // A name listed in kFirmwareFiles is loaded through the firmware volume, which this installs if
  // need be. Any other image is loaded from memory under a made-up path.
  const EFI_STATUS Status = std::ranges::count(kFirmwareFiles, Name, &FirmwareFile::Name) != 0
                                ? Firmware().Load(Name, Image)
                                : gBS->LoadImage(FALSE, mHost->Images.FirmwareHandle(),
                                                 reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(Path.data()),
                                                 Bytes.data(), Bytes.size(), &Image);
  if (EFI_ERROR(Status))
    throw std::runtime_error("loading " + std::string(Name) + ": " + StatusText(Status) + '\n' + mDebugOutput);

  // The loaded image stores just a pointer to its options, so the string must live as long as the
  // machine does.
  auto& Options = Keep<std::u16string>(Arguments.empty() ? File : File + u' ' + std::u16string(Arguments));
  auto& Loaded = *Find<EFI_LOADED_IMAGE_PROTOCOL>(Image);
  Loaded.LoadOptions = Options.data();
  // The size is in bytes and includes the terminator: "a.efi -v" has 8 characters and gives (8 +
  // 1) * 2 = 18.
  Loaded.LoadOptionsSize = (Options.size() + 1) * sizeof(CHAR16);
  return Image;
}

EFI_HANDLE TestMachine::StartDriver(std::string_view Name) {
  EFI_HANDLE Image = Load(Name);
  // The entry point runs directly on the caller's stack and not as a run, so Pause never hands the
  // turn back while it waits.
  Require(gBS->StartImage(Image, nullptr, nullptr), "starting ", Name);
  return Image;
}

// The test gets its turn only at the lowest priority level, where it may call any service.
Duration TestMachine::Pause() {
  if (Now() >= mGiveUpAt)
    mHost->Halt("the machine hangs: it has waited for " + std::to_string(mPatience / 1s) + " seconds\n");
  // No turn is given when there is no run, when the test itself called the service that pauses, or
  // when the priority level is raised.
  if (!IsRunning() || !mRun->IsCurrent() || mHost->Events.Tpl() != TPL_APPLICATION)
    return mGiveUpAt;
  // The run keeps going while the deadline lies ahead, the condition is unmet and no awaited key
  // wait has come. The earlier of the two limits is then returned, so that neither is overslept.
  if (Now() < mDeadline && !(mCondition && mCondition()) && !(mUntilKeyWait && mTerminal.IsStarved()))
    return std::min(mDeadline, mGiveUpAt);
  // The test runs during this call, which returns at the next Continue. The test may have typed
  // keys or changed devices meanwhile, so the current time is returned and not a later one.
  mRun->Yield();
  mHost->Events.NoteProgress();
  return Now();
}

void TestMachine::Continue(bool UntilKeyWait, Duration Deadline, std::function<bool()> Condition) {
  // Patience counts from a finite deadline: with 20 minutes of it, a RunFor of one hour gives up
  // after 1 h 20 min and is not taken for a hang on the way.
  RenewPatience(Deadline == kNever ? Now() : Deadline);
  if (!IsRunning())
    return;
  // Pause reads these three inside Resume, so they must be set before it.
  mUntilKeyWait = UntilKeyWait;
  mDeadline = Deadline;
  mCondition = std::move(Condition);
  try {
    mRun->Resume();
  } catch (const MachineStop& Stop) {
    mExitStatus = EFI_ABORTED;
    // A halt carries a report and must fail the test. Other stops, such as a reset, just end the
    // run with EFI_ABORTED.
    if (Stop.Why == MachineStop::Cause::Halt)
      throw;
  }
}

bool TestMachine::IsRunning() const { return mRun && !mRun->IsFinished(); }

void TestMachine::Start(std::function<EFI_STATUS()> Body) {
  if (IsRunning())
    throw std::logic_error("the last run has not ended");
  mExitStatus.reset();
  mRun = std::make_unique<Fibre>([this, Body = std::move(Body)] { mExitStatus = Body(); });
  Resume();
}

void TestMachine::Start(std::string_view Application, std::u16string_view Arguments) {
  Start([Image = Load(Application, Arguments)] { return gBS->StartImage(Image, nullptr, nullptr); });
}

// Typing nothing still clears the terminal's starved mark. If it stayed set, Pause would yield
// again at once, before the run had looked for a key.
void TestMachine::Resume() { Type(""); }

void TestMachine::Type(std::string_view Keys) {
  mTerminal.Type(Keys);
  Continue(true, kNever);
}

EFI_STATUS TestMachine::Finish() {
  Continue(false, kNever);
  // A run that has already ended gives its status again; if none was ever started, value() throws.
  // A run left waiting for a key that never comes ends in the halt for lost patience.
  return mExitStatus.value();
}

EFI_STATUS TestMachine::Run(std::string_view Application, std::u16string_view Arguments) {
  Start(Application, Arguments);
  return Finish();
}

void TestMachine::RunFor(Duration Span) {
  RunUntil([] { return false; }, Span);
}

bool TestMachine::RunUntil(const std::function<bool()>& Condition, Duration Limit) {
  const Duration Deadline = Now() + Limit;
  if (IsRunning()) {
    Continue(false, Deadline, Condition);
    // Asked afresh, because the run may also have come back by ending or by reaching the deadline.
    return Condition();
  }
  RenewPatience(Deadline);
  // Gives timers that are already due their chance before the condition is first tested.
  mHost->Events.Sleep(Now());
  while (!Condition()) {
    if (Now() >= Deadline)
      return false;
    mHost->Events.Sleep(Deadline);
  }
  return true;
}

void TestMachine::SetPatience(Duration Patience) {
  mPatience = Patience;
  RenewPatience(Now());
}

TestMachine::Usage TestMachine::InUse() const {
  return {mHost->Memory.Pool().size(), mHost->Events.Records().size(), mHost->Handles.Records().size()};
}

void TestMachine::UnloadImages() {
  // Works once per power-on, so Leaks can follow an explicit call without unloading twice.
  if (std::exchange(mUnloaded, true))
    return;
  // Injected faults are called off, lest they strike while the drivers clean up.
  FailAllocation(0);
  FailVariableWrite(0);
  RenewPatience(Now());
  // An application that never returned still has its hold on the drivers, and once an operating system has been told
  // that boot services end, nothing of theirs may run again: the machine is powered off as it stands.
  if (IsRunning() || mHost->Stage() != Machine::BootStage::Running)
    mHost->Events.Freeze();
  mRun.reset();
  if (mHost->Events.IsFrozen())
    return;

  // The images are listed before any is unloaded, since unloading changes the records being
  // walked. Inserting at the front reverses them: A, B, C become C, B, A.
  std::vector<std::pair<EFI_HANDLE, Owner>> Unloadable;
  for (const auto& Image : mHost->Images.Records())
    if (Image.Loaded.Unload)
      Unloadable.insert(Unloadable.begin(), {Image.Handle, Image.Id});
  // An error counts only if the handle still exists; an image that is gone all the same has not
  // refused.
  for (const auto& [Image, Id] : Unloadable)
    if (const EFI_STATUS Status = gBS->UnloadImage(Image); EFI_ERROR(Status) && mHost->Handles.Exists(Image))
      mUnloadFailures += mHost->Images.NameOf(Id) + " would not unload: " + StatusText(Status) + '\n';
}

std::string TestMachine::Leaks() {
  UnloadImages();
  // Kept objects go after the drivers that may use them and before the search, so that what they
  // still hold is not reported as a leak.
  while (!mKept.empty())
    mKept.pop_back();
  return mUnloadFailures + FindLeaks(*mHost, !mHost->Events.IsFrozen());
}
