// Memory, events, timers and priority levels, as an image sees them.
#include "lib/base/Machine.h"
#include "tests/support/MachineTest.h"

namespace {

// Calls the boot services through gBS, as a program on the simulated machine would, and compares
// statuses, the memory map and the order of notifications with what is expected. Logging makes
// events that append a letter to the shared Log, so one string shows which notifications ran and
// in what order. MemoryMap supplies the key that ExitBootServices demands, and ExitAsALoader joins
// the two with one retry. Time is the machine's own, so waits of minutes can be checked to the
// second, and misuses are gathered by the host for the tests to read.
constexpr EFI_GUID kGroup = "0B1F6A52-33C4-4E0D-8A17-6C2D9E5B7F40"_guid;
// Timers count in units of 100 nanoseconds.
constexpr UINT64 kMillisecond = 10'000;

struct BootServices : MachineTest {
  // An event whose notification adds a letter to Log.
  EFI_EVENT Logging(char Letter, EFI_TPL Tpl, UINT32 Type = EVT_NOTIFY_SIGNAL, const EFI_GUID* Group = nullptr) {
    using Action = std::function<void()>;
    // The service takes a plain function pointer, so this lambda captures nothing and finds the
    // real action through the context.
    const auto Notify = [](EFI_EVENT, void* Context) { (*static_cast<Action*>(Context))(); };
    EFI_EVENT Made = nullptr;
    // The event holds just a pointer to the action, so Keep has to store it beyond this call. The
    // action copies the letter but writes to the fixture's Log.
    EXPECT_SUCCESS(gBS->CreateEventEx(Type, Tpl, Notify, &Keep<Action>([=, this] { Log += Letter; }), Group, &Made));
    return Made;
  }

  // Made without a notification, so that it can be waited for and checked; CheckEvent rejects
  // events of the notifying kind.
  static EFI_EVENT Timer(UINT64 Delay) {
    EFI_EVENT Made = nullptr;
    EXPECT_SUCCESS(gBS->CreateEvent(EVT_TIMER, 0, nullptr, nullptr, &Made));
    EXPECT_SUCCESS(gBS->SetTimer(Made, TimerRelative, Delay));
    return Made;
  }

  // Asks with no room first to learn the size, then fetches the map and reduces it to pairs of
  // type and page count in the map's order. Key, when given, receives the key of the second,
  // complete map.
  static std::vector<std::pair<EFI_MEMORY_TYPE, UINT64>> MemoryMap(UINTN* Key = nullptr) {
    UINTN Size = 0, Stride = 0;
    EXPECT_EQ(gBS->GetMemoryMap(&Size, nullptr, Key, &Stride, nullptr), EFI_BUFFER_TOO_SMALL);
    std::vector<UINT8> Map(Size);
    const auto At = [&](UINTN Offset) { return reinterpret_cast<EFI_MEMORY_DESCRIPTOR*>(&Map[Offset]); };
    EXPECT_SUCCESS(gBS->GetMemoryMap(&Size, At(0), Key, &Stride, nullptr));
    std::vector<std::pair<EFI_MEMORY_TYPE, UINT64>> Runs;
    // Steps by the stride that the service reports, since descriptors may be longer than the
    // declared struct.
    for (UINTN Offset = 0; Offset < Size; Offset += Stride)
      Runs.emplace_back(At(Offset)->Type, At(Offset)->NumberOfPages);
    return Runs;
  }

  // Exits boot services as an operating-system loader does: a map, then its key, and once more if the key is refused.
  static std::vector<EFI_STATUS> ExitAsALoader() {
    std::vector<EFI_STATUS> Tries;
    // Starts from the status that means a refused key, so the loop runs at least once and stops
    // after success, another error or two tries. The returned list tells a first-time success from
    // one that needed a second map.
    for (EFI_STATUS Status = EFI_INVALID_PARAMETER; Status == EFI_INVALID_PARAMETER && Tries.size() < 2;) {
      UINTN Key = 0;
      MemoryMap(&Key);
      Tries.push_back(Status = gBS->ExitBootServices(gImageHandle, Key));
    }
    return Tries;
  }

  std::string Log;
};

TEST_F(BootServices, PagesLieBelowFourGigabytesAndShowInTheMap) {
  const auto Empty = MemoryMap();
  // On input this is the highest address that the run may reach, on output its start.
  EFI_PHYSICAL_ADDRESS Run = MAX_UINT32;
  ASSERT_SUCCESS(gBS->AllocatePages(AllocateMaxAddress, EfiACPIReclaimMemory, 3, &Run));
  EXPECT_LT(Run, MAX_UINT32);
  EFI_PHYSICAL_ADDRESS Middle = Run + EFI_PAGE_SIZE;
  EXPECT_EQ(gBS->AllocatePages(AllocateAddress, EfiLoaderData, 1, &Middle), EFI_NOT_FOUND);
  // Freeing the middle of three pages splits the run, so freeing all three at once fails until the
  // gap is filled again.
  ASSERT_SUCCESS(gBS->FreePages(Middle, 1));
  EXPECT_EQ(gBS->FreePages(Run, 3), EFI_NOT_FOUND);
  ASSERT_SUCCESS(gBS->AllocatePages(AllocateAddress, EfiLoaderData, 1, &Middle));
  // The run comes off the top of the single free region, which is therefore 3 pages shorter. The
  // middle page has its own type and keeps its neighbours apart as two entries.
  const decltype(Empty) Expected = {{EfiConventionalMemory, Empty[0].second - 3},
                                    {EfiACPIReclaimMemory, 1},
                                    {EfiLoaderData, 1},
                                    {EfiACPIReclaimMemory, 1}};
  EXPECT_EQ(MemoryMap(), Expected);
  // One call may free pages that came from different allocations and have different types, and the
  // map then joins up into the region it began as.
  ASSERT_SUCCESS(gBS->FreePages(Run, 3));
  EXPECT_EQ(MemoryMap(), Empty);

  EFI_PHYSICAL_ADDRESS TooLow = 0xFFFF;
  EXPECT_EQ(gBS->AllocatePages(AllocateMaxAddress, EfiLoaderData, 1, &TooLow), EFI_OUT_OF_RESOURCES);
  // A page count this large overflows when turned into bytes and must be refused, not wrapped to a
  // small size.
  EXPECT_EQ(gBS->AllocatePages(AllocateAnyPages, EfiLoaderData, MAX_UINTN, &Run), EFI_OUT_OF_RESOURCES);
}

TEST_F(BootServices, ThePoolRunsOut) {
  void* Block = nullptr;
  EXPECT_EQ(gBS->AllocatePool(EfiBootServicesData, MAX_UINTN, &Block), EFI_OUT_OF_RESOURCES);
  // Counted from here: the first allocation works, the second fails, and the third works again.
  FailAllocation(2);
  for (const EFI_STATUS Expected : {EFI_SUCCESS, EFI_OUT_OF_RESOURCES, EFI_SUCCESS}) {
    EXPECT_EQ(gBS->AllocatePool(EfiBootServicesData, 8, &Block), Expected);
    gBS->FreePool(Block);
  }
}

TEST_F(BootServices, RegistersOutsideMemoryAreHarmless) {
  // Reading where nothing answers gives all ones, and writing there has no effect.
  for (const EFI_PHYSICAL_ADDRESS Nowhere : {UINT64{0}, UINT64{0xFFFF'FFFF'FFFF'FFF0}}) {
    PlatMmioWrite(Nowhere, 4, 1);
    EXPECT_EQ(PlatMmioRead(Nowhere, 2), 0xFFFFU);
  }
  // The system table is ordinary memory, not a register, so the write must not reach it and its
  // signature still reads back.
  PlatMmioWrite(reinterpret_cast<UINTN>(gST), 8, 0);
  EXPECT_EQ(PlatMmioRead(reinterpret_cast<UINTN>(gST), 8), EFI_SYSTEM_TABLE_SIGNATURE);
  // The window does store what is written. Bytes lie lowest first, so the two at offset 2 are the
  // upper half, 0x1234.
  PlatMmioWrite(MemoryServices::kWindowStart, 4, 0x1234'5678);
  EXPECT_EQ(PlatMmioRead(MemoryServices::kWindowStart + 2, 2), 0x1234U);
}

TEST_F(BootServices, NotificationsWaitForTheLevelAndRunHighestFirst) {
  EFI_EVENT A = Logging('a', TPL_CALLBACK), B = Logging('b', TPL_CALLBACK), N = Logging('N', TPL_NOTIFY);
  EFI_EVENT Closed = Logging('x', TPL_CALLBACK);
  gBS->RaiseTPL(TPL_NOTIFY);
  // B is signalled twice before it can run and still runs once. It comes ahead of A because it was
  // signalled first at the same level. N goes before both for its higher level, and the closed
  // event drops out although it was already signalled.
  for (EFI_EVENT Each : {B, Closed, A, B, N})
    ASSERT_SUCCESS(gBS->SignalEvent(Each));
  ASSERT_SUCCESS(gBS->CloseEvent(Closed));
  UINTN Index = 0;
  EXPECT_EQ(gBS->WaitForEvent(1, &A, &Index), EFI_UNSUPPORTED);
  EXPECT_EQ(Log, "");
  // Lowering to TPL_CALLBACK releases what lies above that level, which is N alone. The callbacks
  // wait for the next step down.
  gBS->RestoreTPL(TPL_CALLBACK);
  EXPECT_EQ(Log, "N");
  gBS->RestoreTPL(TPL_APPLICATION);
  EXPECT_EQ(Log, "Nba");
  EXPECT_EQ(gBS->CheckEvent(A), EFI_INVALID_PARAMETER);
  // Restoring may not raise the level, and doing so stops the machine.
  EXPECT_THROW(gBS->RestoreTPL(TPL_NOTIFY), MachineStop);
}

TEST_F(BootServices, GroupsAreSignalledTogether) {
  EFI_EVENT First = Logging('1', TPL_CALLBACK, EVT_NOTIFY_SIGNAL, &kGroup);
  Logging('2', TPL_CALLBACK, EVT_NOTIFY_SIGNAL, &kGroup);
  Logging('E', TPL_CALLBACK, EVT_NOTIFY_SIGNAL, &EFI_EVENT_GROUP_EXIT_BOOT_SERVICES);
  // Signalling one member runs both, which gives "12". Installing a configuration table under the
  // group's GUID signals the group again for the second "12", and the exit adds E.
  gBS->SignalEvent(First);
  ASSERT_SUCCESS(gBS->InstallConfigurationTable(&kGroup, &Log));
  EXPECT_EQ(PlatConfigTableLookup(kGroup), &Log);

  UINTN Key = 0;
  MemoryMap(&Key);
  EXPECT_EQ(gBS->ExitBootServices(gImageHandle, Key + 1), EFI_INVALID_PARAMETER);
  EXPECT_SUCCESS(gBS->ExitBootServices(gImageHandle, Key));
  EXPECT_EQ(Log, "1212E");
}

// What an exit-boot-services notification may do: stop timers, signal, look things up. Allocating or freeing
// memory, making or closing an event, installing or uninstalling a protocol or a configuration table are misuses, which
// fail a test as leaks do; a notification that changes the memory map has the loader's key refused, and is not run
// again.
TEST_F(BootServices, ExitBootServicesNotificationsMayOnlyStopAndMark) {
  // What the notifications work on, made ready before the exit so that each one can commit its
  // misuse in a single call.
  struct Held {
    void* Block = nullptr;
    EFI_PHYSICAL_ADDRESS Page = MAX_UINT32;
    EFI_EVENT Timer = nullptr;
    EFI_HANDLE Handle = nullptr;
    UINT8 Interface = 0, Other = 0;
  };
  using Act = std::function<void(Held&)>;
  // The entry without a misuse holds what is allowed. Refused marks the notifications that change
  // the memory map: page allocations do, while the small pool blocks here do not.
  const struct {
    const char* Misuse;
    Act Notify;
    bool Refused = false;
  } Cases[] = {
      {"",
       [](Held& It) {
         gBS->SetTimer(It.Timer, TimerCancel, 0);
         gBS->SignalEvent(It.Timer);
         void* Found = nullptr;
         gBS->HandleProtocol(It.Handle, &kGroup, &Found);
       }},
      {"allocated pool", [](Held& It) { gBS->AllocatePool(EfiBootServicesData, 8, &It.Block); }},
      {"freed pool", [](Held& It) { gBS->FreePool(It.Block); }},
      {"allocated pages", [](Held& It) { gBS->AllocatePages(AllocateAnyPages, EfiBootServicesData, 1, &It.Page); },
       true},
      {"freed pages", [](Held& It) { gBS->FreePages(It.Page, 1); }, true},
      {"created an event", [](Held& It) { gBS->CreateEvent(EVT_TIMER, 0, nullptr, nullptr, &It.Timer); }},
      {"created an event", [](Held& It) { gBS->CreateEventEx(EVT_TIMER, 0, nullptr, nullptr, &kGroup, &It.Timer); }},
      {"closed an event", [](Held& It) { gBS->CloseEvent(It.Timer); }},
      {"installed a protocol",
       [](Held& It) { gBS->InstallProtocolInterface(&It.Handle, &kGroup, EFI_NATIVE_INTERFACE, nullptr); }},
      {"installed a protocol",
       [](Held& It) { gBS->InstallMultipleProtocolInterfaces(&It.Handle, &kGroup, nullptr, nullptr); }},
      {"uninstalled a protocol", [](Held& It) { gBS->UninstallProtocolInterface(It.Handle, &kGroup, &It.Interface); }},
      {"uninstalled a protocol",
       [](Held& It) { gBS->UninstallMultipleProtocolInterfaces(It.Handle, &kGroup, &It.Interface, nullptr); }},
      {"reinstalled a protocol",
       [](Held& It) { gBS->ReinstallProtocolInterface(It.Handle, &kGroup, &It.Interface, &It.Other); }},
      {"changed the configuration tables", [](Held&) { gBS->InstallConfigurationTable(&kGroup, nullptr); }},
      {"allocated pool",
       [](Held&) {
         UINTN Count = 0;
         EFI_HANDLE* Handles = nullptr;
         gBS->LocateHandleBuffer(AllHandles, nullptr, nullptr, &Count, &Handles);
       }},
  };
  for (const auto& [Misuse, Notify, Refused] : Cases) {
    Held It;
    ASSERT_SUCCESS(gBS->AllocatePool(EfiBootServicesData, 8, &It.Block));
    // Page starts at the largest 32-bit value, which serves as the upper limit for this call.
    ASSERT_SUCCESS(gBS->AllocatePages(AllocateMaxAddress, EfiBootServicesData, 1, &It.Page));
    ASSERT_SUCCESS(gBS->CreateEvent(EVT_TIMER, 0, nullptr, nullptr, &It.Timer));
    ASSERT_SUCCESS(gBS->SetTimer(It.Timer, TimerPeriodic, kMillisecond));
    ASSERT_SUCCESS(gBS->InstallProtocolInterface(&It.Handle, &kGroup, EFI_NATIVE_INTERFACE, &It.Interface));
    UINTN Runs = 0;
    // Counts before acting, so a notification that ran again on the second try would show as 2.
    const std::function<void()> Run = [&] { ++Runs, Notify(It); };
    EFI_EVENT Exit = nullptr;
    ASSERT_SUCCESS(gBS->CreateEventEx(
        EVT_NOTIFY_SIGNAL, TPL_CALLBACK,
        [](EFI_EVENT, void* Context) { (*static_cast<const std::function<void()>*>(Context))(); },
        const_cast<std::function<void()>*>(&Run), &EFI_EVENT_GROUP_EXIT_BOOT_SERVICES, &Exit));

    // A changed map makes the loader's key stale, so the first try fails. The second fetches a new
    // key and succeeds because the notification does not run again and leaves the map alone.
    const auto Expected = Refused ? std::vector{EFI_INVALID_PARAMETER, EFI_SUCCESS} : std::vector{EFI_SUCCESS};
    EXPECT_EQ(ExitAsALoader(), Expected) << Misuse;
    EXPECT_EQ(Runs, 1U) << Misuse;
    const std::vector<std::string>& Misuses = Host().Misuses();
    if (*Misuse == 0)
      EXPECT_TRUE(Misuses.empty()) << Misuses.front();
    else
      EXPECT_TRUE(Misuses.size() == 1 && Misuses[0].ends_with(std::string(Misuse) + " while boot services were ending"))
          << Misuse << ": " << testing::PrintToString(Misuses);
    // The exit has ended boot services on this machine, so the next case needs a new one.
    Restart();
  }
}

// The system table is as an operating system finds it, with the runtime services alone; time stands still for the
// boot services, and a call of one is a misuse.
TEST_F(BootServices, AfterExitBootServicesOnlyTheRuntimeServicesRemain) {
  ExpectLeaks();
  EFI_EVENT Ticker = Logging('.', TPL_NOTIFY, EVT_TIMER | EVT_NOTIFY_SIGNAL);
  ASSERT_SUCCESS(gBS->SetTimer(Ticker, TimerPeriodic, kMillisecond));
  Logging('E', TPL_CALLBACK, EVT_NOTIFY_SIGNAL, &EFI_EVENT_GROUP_EXIT_BOOT_SERVICES);
  // The table is copied while complete and then stripped of its console and boot services by hand.
  // The checksum comes last and is taken with its own field at zero, so that the byte comparison
  // below covers it too.
  EFI_SYSTEM_TABLE Expected = *gST;
  Expected.ConsoleInHandle = Expected.ConsoleOutHandle = Expected.StandardErrorHandle = nullptr;
  Expected.ConIn = nullptr;
  Expected.ConOut = Expected.StdErr = nullptr;
  Expected.BootServices = nullptr;
  Expected.Hdr.CRC32 = 0;
  ASSERT_SUCCESS(gBS->CalculateCrc32(&Expected, sizeof(Expected), &Expected.Hdr.CRC32));

  UINTN Key = 0;
  MemoryMap(&Key);
  EXPECT_EQ(gBS->ExitBootServices(gImageHandle, Key + 1), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Log, "") << "a refused key tells no one";
  EXPECT_EQ(gST->BootServices, gBS);
  Log.clear();
  ASSERT_SUCCESS(gBS->ExitBootServices(gImageHandle, Key));
  EXPECT_EQ(Log, "E");
  EXPECT_EQ(__builtin_memcmp(gST, &Expected, sizeof(Expected)), 0);

  // Long enough for a thousand ticks of the one-millisecond timer, had it still been running.
  Host().Time.Spend(1s);
  EFI_TIME Now{};
  EXPECT_SUCCESS(gRT->GetTime(&Now, nullptr));
  EXPECT_EQ(Log, "E") << "no timer fires";
  EXPECT_TRUE(Host().Misuses().empty());
  void* Block = nullptr;
  gBS->AllocatePool(EfiLoaderData, 8, &Block);
  EXPECT_EQ(Host().Misuses(), std::vector<std::string>{"the program called AllocatePool after ExitBootServices"});
}

// Above TPL_APPLICATION the notifications could not run before the call returns.
TEST_F(BootServices, ExitBootServicesIsCalledFromTheApplicationLevelOnly) {
  ExpectLeaks();
  UINTN Key = 0;
  MemoryMap(&Key);
  const EFI_TPL Old = gBS->RaiseTPL(TPL_CALLBACK);
  // The wrong key gets the call refused, so boot services are still there to restore the level
  // afterwards.
  gBS->ExitBootServices(gImageHandle, Key + 1);
  const std::vector<std::string>& Misuses = Host().Misuses();
  EXPECT_TRUE(Misuses.size() == 1 && Misuses[0].ends_with(" called ExitBootServices above TPL_APPLICATION"))
      << testing::PrintToString(Misuses);
  gBS->RestoreTPL(Old);
}

TEST_F(BootServices, TimersFireInWaitsStallsAndPollingLoops) {
  EFI_EVENT Ticker = Logging('.', TPL_NOTIFY, EVT_TIMER | EVT_NOTIFY_SIGNAL);
  ASSERT_SUCCESS(gBS->SetTimer(Ticker, TimerPeriodic, 10 * kMillisecond));
  // 35,000 microseconds hold three full periods of 10 milliseconds, hence three dots.
  gBS->Stall(35'000);
  EXPECT_EQ(Log, "...");
  ASSERT_SUCCESS(gBS->SetTimer(Ticker, TimerCancel, 0));

  const Duration Start = Now();
  // The last timer is the shortest and must win at index 2. The first has the longest delay that
  // fits, which must not overflow into a time already past.
  const EFI_EVENT Timers[] = {Timer(MAX_UINT64), Timer(120'000 * kMillisecond), Timer(5'000 * kMillisecond)};
  UINTN Index = 0;
  ASSERT_SUCCESS(gBS->WaitForEvent(3, Timers, &Index));
  EXPECT_EQ(Index, 2U);
  EXPECT_EQ(Now() - Start, 5s);
  // The wait has used up the signal, so the same timer is no longer ready.
  EXPECT_EQ(gBS->CheckEvent(Timers[2]), EFI_NOT_READY);
  // The empty loop ends because checking an event itself moves the machine's time on.
  while (gBS->CheckEvent(Timers[1]) == EFI_NOT_READY) {
  }
  EXPECT_EQ((Now() - Start) / 1ms, 120'000);
  EXPECT_EQ(Log, "...");
}

TEST_F(BootServices, TheWatchdogResetsTheMachineUnlessStopped) {
  gBS->SetWatchdogTimer(300, 0, 0, nullptr);
  // A timeout of zero switches the watchdog off, so the 400 seconds that follow pass without a
  // reset.
  gBS->SetWatchdogTimer(0, 0, 0, nullptr);
  RunFor(400s);
  gBS->SetWatchdogTimer(300, 0, 0, nullptr);
  // The stall of 400 seconds outlasts the watchdog, which was set again at 400 and so strikes at
  // 700.
  Start([] { return gBS->Stall(400'000'000); });
  EXPECT_EQ(ResetType(), EfiResetCold);
  EXPECT_EQ(Now() / 1s, 700);
}

TEST_F(BootServices, Crc32IsTheStandardOne) {
  UINT32 Crc = 0;
  ASSERT_SUCCESS(gBS->CalculateCrc32("123456789", 9, &Crc));
  EXPECT_EQ(Crc, 0xCBF4'3926);
}

}  // namespace
