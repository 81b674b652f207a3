// The serial port that the console's terminal hangs on.
#pragma once

#include "uefi/DevicePath.h"
#include "uefi/protocol/SerialIo.h"
#include "uefi/protocol/SimpleTextOutput.h"

// Its settings are checked and kept, and have no effect. What is written to it appears on the screen; what arrives is
// the keyboard's, so reading always times out.
class SerialPort : public EFI_SERIAL_IO_PROTOCOL {
 public:
  explicit SerialPort(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& Output);

  // Takes on the settings in a device path node, if they are valid.
  void Adopt(const UART_DEVICE_PATH& Node);
  UART_DEVICE_PATH Node() const;

 private:
  EFI_STATUS OnReset() { return EFI_SUCCESS; }
  EFI_STATUS OnSetAttributes(UINT64 BaudRate, UINT32 ReceiveFifoDepth, UINT32 Timeout, EFI_PARITY_TYPE Parity,
                             UINT8 DataBits, EFI_STOP_BITS_TYPE StopBits);
  EFI_STATUS OnSetControl(UINT32) { return EFI_UNSUPPORTED; }
  EFI_STATUS OnGetControl(UINT32* Control);
  EFI_STATUS OnWrite(UINTN* BufferSize, const void* Buffer);
  EFI_STATUS OnRead(UINTN* BufferSize, void* Buffer);

  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& mOutput;
  SERIAL_IO_MODE mMode;
};
