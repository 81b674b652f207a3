// The host machine: a system table and everything behind it. A process has one at a time.
#pragma once

#include <memory>
#include <stdexcept>

#include "lib/base/Function.h"
#include "platform/host/Calendar.h"
#include "platform/host/Device.h"
#include "platform/host/Drivers.h"
#include "platform/host/Events.h"
#include "platform/host/Handles.h"
#include "platform/host/Images.h"
#include "platform/host/Memory.h"
#include "platform/host/Variables.h"

// What a reset does not wipe.
struct LastingState {
  VariableStore Variables;
  Calendar Date;
  UINT32 HighMonotonicCount = 0;
};

// ResetSystem and a failed assertion do not return: they throw this, through the frames of any images, to whoever
// set the firmware going.
struct MachineStop : std::runtime_error {
  enum class Cause { Reset, Shutdown, Halt };

  MachineStop(Cause Why, const std::string& Report) : std::runtime_error(Report), Why(Why) {}

  Cause Why;
};

class Machine {
  struct LiveMark {
    explicit LiveMark(Machine* Owner);
    ~LiveMark();
  };

  // These come first because the services below use them while they are constructed.
  LiveMark mLive{this};
  Owner mCaller = Owner::Firmware;
  bool mActing = false;

 public:
  Machine(LastingState& Lasting, bool VirtualTime);
  Machine(const Machine&) = delete;
  ~Machine();

  static Machine& Live() { return *mLiveMachine; }
  static bool IsLive() { return mLiveMachine != nullptr; }

  // Makes a device and attaches it. The machine owns it.
  template <class Kind, class... Arguments>
  Kind& Attach(Arguments&&... Given) {
    return static_cast<Kind&>(Attach(std::make_unique<Kind>(std::forward<Arguments>(Given)...)));
  }
  Device& Attach(std::unique_ptr<Device> New);
  const std::vector<std::unique_ptr<Device>>& Devices() const { return mDevices; }

  EFI_STATUS InstallConfigurationTable(const EFI_GUID* Guid, const void* Table);
  EFI_STATUS ExitBootServices(EFI_HANDLE Image, UINTN MapKey);
  EFI_STATUS GetNextMonotonicCount(UINT64* Count);
  EFI_STATUS GetNextHighMonotonicCount(UINT32* Count);
  EFI_STATUS GetTime(EFI_TIME* Now, EFI_TIME_CAPABILITIES* Capabilities);
  EFI_STATUS SetTime(const EFI_TIME* Now);
  [[noreturn]] void ResetSystem(EFI_RESET_TYPE Type, EFI_STATUS Status, UINTN DataSize, const void* Data);
  [[noreturn]] void Halt(const std::string& Report);

  // How ResetSystem was called, if it was.
  std::optional<EFI_RESET_TYPE> ResetType() const { return mResetType; }

  // Whose code called the service in progress. The tables work it out from the address that the call returns to.
  Owner Caller() const { return mCaller; }
  void NoteCall(const void* ReturnAddress) {
    const Owner Image = Images.OwnerOf(ReturnAddress);
    mCaller = Image == Owner::Program && mActing ? Owner::Firmware : Image;
  }

  // For a scope, what code outside the images obtains is the firmware's own.
  [[nodiscard]] ScopedValue<bool> ActAsFirmware() {
    mCaller = Owner::Firmware;
    return {mActing, true};
  }

  // Mistakes that a service forgave, and that on other firmware corrupt memory.
  void NoteMisuse(std::string_view What);
  const std::vector<std::string>& Misuses() const { return mMisuses; }

  // How far ExitBootServices has gone. Its group is signalled while Exiting; a call that the notifications made fail,
  // by changing the memory map, leaves the boot services PartlyExited, as UEFI allows, and one that succeeds Exited.
  enum class BootStage { Running, Exiting, PartlyExited, Exited };
  BootStage Stage() const { return mStage; }

  // Notes What, such as "freed pool", if the exit-boot-services notifications are running, where UEFI forbids it.
  void NoteIfExiting(std::string_view What) {
    if (mStage == BootStage::Exiting) [[unlikely]]
      NoteMisuse(std::string(What) + " while boot services were ending");
  }

  // Notes a boot service called after ExitBootServices, unless the machine is being taken apart, or the memory
  // services and ExitBootServices are called again after a refusal. Finds the caller from the address it returns to.
  void NoteLateCall(const void* ReturnAddress, std::string_view Service);

  EFI_SYSTEM_TABLE System;
  LastingState& Lasting;
  Clock Time;
  EventServices Events{*this};
  MemoryServices Memory{*this};
  HandleDatabase Handles{*this};
  DriverServices Drivers{*this};
  ImageServices Images{*this};

  std::function<void(std::string_view)> DebugPort;

  // A register outside the machine's memory ignores writes, and reads as all ones unless this is set and answers.
  std::function<std::optional<UINT64>(EFI_PHYSICAL_ADDRESS Address, UINTN Width)> OnMmioRead;

 private:
  static inline Machine* mLiveMachine = nullptr;

  EFI_BOOT_SERVICES mBootServices;
  EFI_RUNTIME_SERVICES mRuntimeServices;
  std::vector<EFI_CONFIGURATION_TABLE> mConfiguration;
  std::vector<std::unique_ptr<Device>> mDevices;
  std::vector<std::string> mMisuses;
  std::optional<EFI_RESET_TYPE> mResetType;
  BootStage mStage = BootStage::Running;
  UINT64 mMonotonicCount;
};
