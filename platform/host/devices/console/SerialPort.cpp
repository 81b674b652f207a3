// The serial port that the console's terminal hangs on (UEFI 12.8).
#include "platform/host/devices/console/SerialPort.h"

#include <utility>

#include "lib/base/Protocol.h"
#include "platform/host/Unicode.h"

namespace {

// The limits of a 16550.
constexpr UINT64 kLeastBaudRate = 50, kMostBaudRate = 115'200;
constexpr UINT32 kLeastDataBits = 5, kMostDataBits = 8;

constexpr SERIAL_IO_MODE kDefaults{.ControlMask = EFI_SERIAL_INPUT_BUFFER_EMPTY | EFI_SERIAL_OUTPUT_BUFFER_EMPTY,
                                   .Timeout = 1'000'000,
                                   .BaudRate = kMostBaudRate,
                                   .ReceiveFifoDepth = 1,
                                   .DataBits = kMostDataBits,
                                   .Parity = NoParity,
                                   .StopBits = OneStopBit};

}  // namespace

// The protocol holds a pointer to mMode. OnSetAttributes therefore overwrites mMode in place, and
// callers see the new settings through the pointer they already have.
SerialPort::SerialPort(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& Output)
    : EFI_SERIAL_IO_PROTOCOL{EFI_SERIAL_IO_PROTOCOL_REVISION,      Method<&SerialPort::OnReset>,
                             Method<&SerialPort::OnSetAttributes>, Method<&SerialPort::OnSetControl>,
                             Method<&SerialPort::OnGetControl>,    Method<&SerialPort::OnWrite>,
                             Method<&SerialPort::OnRead>,          &mMode},
      mOutput(Output),
      mMode(kDefaults) {}

void SerialPort::Adopt(const UART_DEVICE_PATH& Node) {
  // The node has no FIFO depth or timeout, so zeros ask for the defaults. The status is dropped:
  // settings that are refused leave the earlier ones in force.
  OnSetAttributes(Node.BaudRate, 0, 0, EFI_PARITY_TYPE{Node.Parity}, Node.DataBits, EFI_STOP_BITS_TYPE{Node.StopBits});
}

UART_DEVICE_PATH SerialPort::Node() const {
  // The casts lose nothing, because OnSetAttributes lets through no more than 8 data bits and no
  // parity or stop bits beyond the last known value.
  return {.BaudRate = mMode.BaudRate,
          .DataBits = static_cast<UINT8>(mMode.DataBits),
          .Parity = static_cast<UINT8>(mMode.Parity),
          .StopBits = static_cast<UINT8>(mMode.StopBits)};
}

// Zero asks for the default.
EFI_STATUS SerialPort::OnSetAttributes(UINT64 BaudRate, UINT32 ReceiveFifoDepth, UINT32 Timeout, EFI_PARITY_TYPE Parity,
                                       UINT8 DataBits, EFI_STOP_BITS_TYPE StopBits) {
  // The new mode is put together apart from mMode and checked as a whole, so a refused call
  // changes nothing.
  const SERIAL_IO_MODE New{.ControlMask = kDefaults.ControlMask,
                           .Timeout = Timeout != 0 ? Timeout : kDefaults.Timeout,
                           .BaudRate = BaudRate != 0 ? BaudRate : kDefaults.BaudRate,
                           .ReceiveFifoDepth = ReceiveFifoDepth != 0 ? ReceiveFifoDepth : kDefaults.ReceiveFifoDepth,
                           .DataBits = DataBits != 0 ? DataBits : kDefaults.DataBits,
                           .Parity = Parity != DefaultParity ? Parity : kDefaults.Parity,
                           .StopBits = StopBits != DefaultStopBits ? StopBits : kDefaults.StopBits};
  // Defaults have been filled in by now, so a baud rate of 0 passes as 115200, while 230400 or 9
  // data bits are refused. A rate between the limits is kept as given, without rounding.
  if (New.BaudRate < kLeastBaudRate || New.BaudRate > kMostBaudRate || New.DataBits < kLeastDataBits ||
      New.DataBits > kMostDataBits || New.Parity > SpaceParity || New.StopBits > TwoStopBits)
    return EFI_INVALID_PARAMETER;
  mMode = New;
  return EFI_SUCCESS;
}

// The mask does not vary: OnSetAttributes copies it from the defaults, and OnSetControl refuses to
// change it.
EFI_STATUS SerialPort::OnGetControl(UINT32* Control) {
  *Control = mMode.ControlMask;
  return EFI_SUCCESS;
}

EFI_STATUS SerialPort::OnWrite(UINTN* BufferSize, const void* Buffer) {
  std::u16string Text = ToUcs2({static_cast<const char*>(Buffer), *BufferSize});
  // OutputString stops at the first null character, so one inside the buffer would cut off the
  // text behind it.
  std::erase(Text, 0);
  // The status of the screen is not passed on. BufferSize stays as it was, which tells the caller
  // that everything was written.
  mOutput.OutputString(&mOutput, Text.c_str());
  return EFI_SUCCESS;
}

EFI_STATUS SerialPort::OnRead(UINTN* BufferSize, void*) {
  // The count is set to 0 in either case, and the buffer is left untouched. Asking for 8 bytes
  // yields 0 and a timeout; asking for none succeeds.
  return std::exchange(*BufferSize, 0) == 0 ? EFI_SUCCESS : EFI_TIMEOUT;
}
