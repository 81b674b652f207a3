// A serial port (UEFI 12.8).
#pragma once

#include "uefi/Status.h"

inline constexpr UINT32 EFI_SERIAL_IO_PROTOCOL_REVISION = 0x1'0000;

enum EFI_PARITY_TYPE : UINT32 { DefaultParity, NoParity, EvenParity, OddParity, MarkParity, SpaceParity };
enum EFI_STOP_BITS_TYPE : UINT32 { DefaultStopBits, OneStopBit, OneFiveStopBits, TwoStopBits };

inline constexpr UINT32 EFI_SERIAL_DATA_TERMINAL_READY = 0x0001;
inline constexpr UINT32 EFI_SERIAL_REQUEST_TO_SEND = 0x0002;
inline constexpr UINT32 EFI_SERIAL_CLEAR_TO_SEND = 0x0010;
inline constexpr UINT32 EFI_SERIAL_DATA_SET_READY = 0x0020;
inline constexpr UINT32 EFI_SERIAL_RING_INDICATE = 0x0040;
inline constexpr UINT32 EFI_SERIAL_CARRIER_DETECT = 0x0080;
inline constexpr UINT32 EFI_SERIAL_INPUT_BUFFER_EMPTY = 0x0100;
inline constexpr UINT32 EFI_SERIAL_OUTPUT_BUFFER_EMPTY = 0x0200;
inline constexpr UINT32 EFI_SERIAL_HARDWARE_LOOPBACK_ENABLE = 0x1000;
inline constexpr UINT32 EFI_SERIAL_SOFTWARE_LOOPBACK_ENABLE = 0x2000;
inline constexpr UINT32 EFI_SERIAL_HARDWARE_FLOW_CONTROL_ENABLE = 0x4000;

struct SERIAL_IO_MODE {
  UINT32 ControlMask;
  UINT32 Timeout;
  UINT64 BaudRate;
  UINT32 ReceiveFifoDepth;
  UINT32 DataBits;
  EFI_PARITY_TYPE Parity;
  EFI_STOP_BITS_TYPE StopBits;
};
static_assert(sizeof(SERIAL_IO_MODE) == 32);

struct EFI_SERIAL_IO_PROTOCOL {
  static constexpr EFI_GUID Guid = "BB25CF6F-F1D4-11D2-9A0C-0090273FC1FD"_guid;

  UINT32 Revision;
  EFI_STATUS (*Reset)(EFI_SERIAL_IO_PROTOCOL* This);
  EFI_STATUS (*SetAttributes)(EFI_SERIAL_IO_PROTOCOL* This, UINT64 BaudRate, UINT32 ReceiveFifoDepth, UINT32 Timeout,
                              EFI_PARITY_TYPE Parity, UINT8 DataBits, EFI_STOP_BITS_TYPE StopBits);
  EFI_STATUS (*SetControl)(EFI_SERIAL_IO_PROTOCOL* This, UINT32 Control);
  EFI_STATUS (*GetControl)(EFI_SERIAL_IO_PROTOCOL* This, UINT32* Control);
  EFI_STATUS (*Write)(EFI_SERIAL_IO_PROTOCOL* This, UINTN* BufferSize, const void* Buffer);
  EFI_STATUS (*Read)(EFI_SERIAL_IO_PROTOCOL* This, UINTN* BufferSize, void* Buffer);
  SERIAL_IO_MODE* Mode;
};
static_assert(sizeof(EFI_SERIAL_IO_PROTOCOL) == 64);
