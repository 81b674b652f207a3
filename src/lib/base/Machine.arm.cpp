// The Arm machine's generic timer, memory-mapped registers and PL011 debug port.
#include "lib/base/Machine.h"

namespace {

constexpr EFI_PHYSICAL_ADDRESS PcdSerialRegisterBase = 0x0900'0000;
constexpr EFI_PHYSICAL_ADDRESS kUartData = PcdSerialRegisterBase + 0x00;
constexpr EFI_PHYSICAL_ADDRESS kUartFlags = PcdSerialRegisterBase + 0x18;
constexpr EFI_PHYSICAL_ADDRESS kUartControl = PcdSerialRegisterBase + 0x30;
constexpr UINT32 kTransmitFifoFull = 1 << 5;
constexpr UINT32 kUartAndTransmitEnable = 1 << 0 | 1 << 8;

// A port held up by flow control loses characters; it does not hang the machine.
constexpr UINTN kPollsPerCharacter = 1'000'000;

template <class T>
volatile T& Register(EFI_PHYSICAL_ADDRESS Address) {
  return *reinterpret_cast<volatile T*>(Address);
}

}  // namespace

UINT64 PlatCounterFrequency() { return __builtin_arm_rsr64("cntfrq_el0"); }

UINT64 PlatCounterRead() {
  asm volatile("isb");
  return __builtin_arm_rsr64("cntpct_el0");
}

UINT64 PlatMmioRead(EFI_PHYSICAL_ADDRESS Address, UINTN Width) {
  switch (Width) {
    case 1: return Register<UINT8>(Address);
    case 2: return Register<UINT16>(Address);
    case 4: return Register<UINT32>(Address);
    default: return Register<UINT64>(Address);
  }
}

void PlatMmioWrite(EFI_PHYSICAL_ADDRESS Address, UINTN Width, UINT64 Value) {
  switch (Width) {
    case 1: Register<UINT8>(Address) = Value; break;
    case 2: Register<UINT16>(Address) = Value; break;
    case 4: Register<UINT32>(Address) = Value; break;
    default: Register<UINT64>(Address) = Value; break;
  }
}

// The line settings stay as the firmware made them: its console may be on the same port.
void PlatSerialInit() {
  const UINT32 Control = Register<UINT32>(kUartControl);
  if ((Control & kUartAndTransmitEnable) != kUartAndTransmitEnable)
    Register<UINT32>(kUartControl) = Control | kUartAndTransmitEnable;
}

void PlatSerialWrite(std::string_view Message) {
  for (const UINT8 Character : Message) {
    for (UINTN Polls = 0; Polls < kPollsPerCharacter && (Register<UINT32>(kUartFlags) & kTransmitFifoFull); ++Polls) {
    }
    Register<UINT32>(kUartData) = Character;
  }
}

void PlatHalt(std::string_view Report) {
  PlatSerialWrite(Report);
  for (;;)
    asm volatile("wfi");
}
