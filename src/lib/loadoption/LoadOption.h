// One boot or driver option: its record in memory, and the name and value of its variable.
#pragma once

#include <optional>

#include "lib/base/DevicePath.h"
#include "lib/base/Variable.h"
#include "uefi/LoadOption.h"

enum LoadOptionKind : UINT8 { LoadOptionTypeDriver, LoadOptionTypeSysPrep, LoadOptionTypeBoot, LoadOptionTypeRecovery };

// The number of an option that has none yet. Every real number is below it.
inline constexpr UINTN kUnnumbered = 0x1'0000;

struct LoadOptionRecord {
  bool IsLegacy() const { return FilePath.First().Is<BBS_BBS_DEVICE_PATH>(); }
  bool IsOffered() const { return (Attributes & (LOAD_OPTION_ACTIVE | LOAD_OPTION_HIDDEN)) == LOAD_OPTION_ACTIVE; }

  UINTN OptionNumber = kUnnumbered;
  LoadOptionKind LoadKind = LoadOptionTypeBoot;
  UINT32 Attributes = 0;
  Text Description;
  DevicePath FilePath;
  Buffer FurtherPaths;  // The rest of the path list. Only the option's loader knows it, so it is just written back.
  Buffer OptionalData;
  EFI_GUID VariableGuid{};

  // The outcome of the latest attempt to boot it.
  EFI_STATUS BootStatus = EFI_SUCCESS;
  Buffer ReturnData;
};

// The name of an option variable, such as "Boot000A", or without a number that of the order variable, "BootOrder".
class OptionVariableName {
 public:
  OptionVariableName(LoadOptionKind Kind, UINT16 Number);
  explicit OptionVariableName(LoadOptionKind Kind);

  const CHAR16* CStr() const [[clang::lifetimebound]] { return mName; }
  TextView View() const [[clang::lifetimebound]] { return mName; }

 private:
  CHAR16 mName[sizeof "PlatformRecoveryOrder"];
};

struct OptionIdentity {
  LoadOptionKind Kind;
  UINT16 Number;
};

// The digits must be upper case.
std::optional<OptionIdentity> ParseOptionVariableName(TextView Name);

// Copies all that it is given. No path is EFI_INVALID_PARAMETER.
Result<LoadOptionRecord> FillLoadOptionRecord(UINTN Number, LoadOptionKind Kind, UINT32 Attributes,
                                              TextView Description, DevicePathView FilePath,
                                              ConstByteSpan OptionalData = {});

// From the value of a variable; a malformed one is EFI_INVALID_PARAMETER.
Result<LoadOptionRecord> DecodeLoadOption(OptionIdentity Identity, ConstByteSpan Value);

// No path, or one too long for FilePathListLength, is EFI_INVALID_PARAMETER.
Result<Buffer> EncodeLoadOption(const LoadOptionRecord& Option);

// EFI_NOT_FOUND for a missing variable, EFI_INVALID_PARAMETER for a bad name or a malformed value. Any other failure
// says nothing about the option.
Result<LoadOptionRecord> ParseLoadOptionVariable(const CHAR16* Name, const EFI_GUID& Vendor = EFI_GLOBAL_VARIABLE);
Result<LoadOptionRecord> ReadLoadOption(LoadOptionKind Kind, UINT16 Number);

// Leaves the order alone.
EFI_STATUS WriteLoadOptionVariable(const LoadOptionRecord& Option);

// The index of the first option that equals Key in all but its number and vendor.
std::optional<UINTN> LocateEqualLoadOption(const LoadOptionRecord& Key, std::span<const LoadOptionRecord> Options);

inline EFI_STATUS EraseGlobalVariable(const CHAR16* Name) { return DeleteVariable(Name, EFI_GLOBAL_VARIABLE); }
