// What Frontdesk tells the platform: status codes, failed variable writes and debug messages.
#pragma once

#include "lib/base/Debug.h"
#include "lib/base/DevicePath.h"
#include "uefi/protocol/StatusCode.h"

inline constexpr EFI_GUID kFrontdeskFileGuid = "462CAA21-7614-4503-836E-8AB6F4662331"_guid;

inline constexpr EFI_STATUS_CODE_VALUE kCodeInputWait = 0x0305'0006;
inline constexpr EFI_STATUS_CODE_VALUE kCodeUserSetup = 0x0305'0007;
inline constexpr EFI_STATUS_CODE_VALUE kCodeReadyToBoot = 0x0305'1001;
inline constexpr EFI_STATUS_CODE_VALUE kCodeBootLoadError = 0x0305'1002;
inline constexpr EFI_STATUS_CODE_VALUE kCodeBootFailed = 0x0305'1003;
inline constexpr EFI_STATUS_CODE_VALUE kCodeLoadingImage = 0x0305'8000;
inline constexpr EFI_STATUS_CODE_VALUE kCodeStartingImage = 0x0305'8001;
inline constexpr EFI_STATUS_CODE_VALUE kCodeVariableWriteFailed = 0x0305'8002;

// The debug level at which the course of a boot is told.
inline constexpr UINT32 kBootTrace = DEBUG_INFO | DEBUG_LOAD;

// EFI_UNSUPPORTED for an unknown type, or when the platform does not listen.
EFI_STATUS EmitStatusCode(EFI_STATUS_CODE_TYPE Type, EFI_STATUS_CODE_VALUE Value);

// An error code with extended data.
EFI_STATUS EmitStatusCodeWithData(EFI_STATUS_CODE_VALUE Value, ConstByteSpan Data);

// SetVariable, with a failure reported as a status code as well.
EFI_STATUS WriteVariableOrReport(const CHAR16* Name, const EFI_GUID& Vendor, UINT32 Attributes, ConstByteSpan Data);

void TraceDevicePathText(DevicePathView Path);
