// setvar builds the whole value before it writes, so a bad item leaves the variable as it was.
#include "shell/commands/debug1/Setvar.h"

#include "lib/base/DevicePathText.h"
#include "lib/base/Parse.h"
#include "lib/base/Variable.h"

namespace {

constexpr UINTN kMostNumberDigits = 16;

bool IsHexDigits(TextView Digits) { return std::ranges::all_of(Digits, IsHexDigitChar); }

EFI_STATUS AppendHexBytes(TextView Digits, Buffer& Data) {
  if (Digits.size() % 2 != 0 || !IsHexDigits(Digits))
    return EFI_INVALID_PARAMETER;
  const UINTN Start = Data.size();
  TRY(Data.Resize(Start + Digits.size() / 2));
  return PlatStrHexToBytes(Digits, ByteSpan(Data).subspan(Start));
}

// Stored little-endian in the smallest of 1, 2, 4 and 8 bytes that holds as many digits.
EFI_STATUS AppendNumber(TextView Digits, Buffer& Data) {
  if (Digits.size() > kMostNumberDigits || !IsHexDigits(Digits))
    return EFI_INVALID_PARAMETER;
  if (Digits.empty())
    return EFI_SUCCESS;
  UINT64 Value = PlatStrHexToUint64(Digits);
  const UINTN Width = std::bit_ceil((Digits.size() + 1) / 2);
  for (UINTN Byte = 0; Byte < Width; ++Byte, Value >>= 8)
    TRY(Data.Append(static_cast<UINT8>(Value)));
  return EFI_SUCCESS;
}

EFI_STATUS AppendAscii(TextView Characters, Buffer& Data) {
  const AsciiText Narrow = TRY(PlatStrToAscii(Characters));
  return Data.AppendAll(BytesOfElements(Narrow.View()));
}

// The whole path, with its end node.
EFI_STATUS AppendDevicePath(const Invocation& Call, TextView PathText, Buffer& Data) {
  const Result<DevicePath> Path = PlatDevicePathFromText(PathText);
  if (PathText.empty() || !Path)
    return Call.Fail(SHELL_INVALID_PARAMETER, SetvarText.BadPath);
  return Data.AppendAll(Path->Bytes());
}

// One typed item, which must begin with "="; the characters after it tell its form.
EFI_STATUS ParseSetvarItem(const Invocation& Call, const CHAR16* Word, Buffer& Data) {
  const TextView Typed = BoundedView(Word);
  if (!Typed.starts_with(u'='))
    return Call.InvalidArgument(Word);
  const TextView Item = Typed.substr(1);
  EFI_STATUS Status;
  if (Item.starts_with(u"0x") || Item.starts_with(u"0X"))
    Status = AppendNumber(Item.substr(2), Data);
  else if (Item.starts_with(u'S'))
    Status = AppendAscii(Item.substr(1), Data);
  else if (Item.starts_with(u'L'))
    Status = Data.AppendAll(BytesOfElements(Item.substr(1)));
  else if (Item.starts_with(u'H'))
    Status = AppendHexBytes(Item.substr(1), Data);
  else if (Item.starts_with(u'P'))
    return AppendDevicePath(Call, Item.substr(1), Data);
  else if (Item.starts_with(u"--"))
    return AppendDevicePath(Call, Item.substr(2), Data);
  else if (Item.size() % 2 == 0 && IsHexDigits(Item))
    Status = AppendHexBytes(Item, Data);
  else
    Status = AppendAscii(Item, Data);
  return Status == EFI_INVALID_PARAMETER ? Call.InvalidArgument(Word) : Status;
}

SHELL_STATUS ShowVariable(const Invocation& Call, const CHAR16* Name, const EFI_GUID& Vendor) {
  const Result<Buffer> Data = PlatVariableReadAlloc(Name, Vendor);
  if (!Data)
    return Call.Fail(SHELL_ACCESS_DENIED, SetvarText.CannotGet, Vendor, Name);
  Text Bytes;
  for (const UINT8 Byte : *Data)
    Bytes.AppendFormat(u"%02x ", Byte);
  TRY(Bytes);
  Call.Print(SetvarText.Heading, Vendor, Name, Data->size());
  Call.Print(SetvarText.Bytes, Bytes);
  return SHELL_SUCCESS;
}

// A variable that exists keeps its attributes; a new one takes them from the flags.
UINT32 AttributesFor(const Invocation& Call, const CHAR16* Name, const EFI_GUID& Vendor) {
  UINT32 Attributes = 0;
  if (PlatVariableReadAlloc(Name, Vendor, &Attributes))
    return Attributes;
  constexpr struct {
    const CHAR16* Flag;
    UINT32 Attributes;
  } kFlags[] = {{u"-bs", kVariableBs}, {u"-rt", kVariableBsRt}, {u"-nv", EFI_VARIABLE_NON_VOLATILE}};
  for (const auto& [Flag, Bits] : kFlags)
    if (Call.Has(Flag))
      Attributes |= Bits;
  return Attributes;
}

SHELL_STATUS WriteItems(const Invocation& Call, const CHAR16* Name, const EFI_GUID& Vendor) {
  const UINT32 Attributes = AttributesFor(Call, Name, Vendor);
  Buffer Data;
  EFI_STATUS Status = EFI_SUCCESS;
  for (const CHAR16* const Item : Call.Arguments().subspan(1))
    if (EFI_ERROR(Status = ParseSetvarItem(Call, Item, Data)))
      break;
  if (EFI_ERROR(Status) || EFI_ERROR(WriteVariable(Name, Vendor, Attributes, Data)))
    return Call.Fail(SHELL_ACCESS_DENIED, SetvarText.CannotSet, Vendor, Name);
  return SHELL_SUCCESS;
}

}  // namespace

SHELL_STATUS CmdSetvar(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  static constexpr OptionSpec kOptions[] = {{u"-guid", OPTION_VALUE}, {u"-bs"}, {u"-rt"}, {u"-nv"}};
  const Invocation Call(Debug1, u"setvar", kOptions);
  if (!Call)
    return Call.Status();
  if (const CHAR16* const Twice = Call.DuplicateOption())
    return Call.Fail(SHELL_INVALID_PARAMETER, Debug1Text.DuplicateFlag, Twice);
  if (Call.Count() == 0)
    return Call.TooFew();

  const EFI_GUID Vendor = TRY(GuidOption(Call)).value_or(EFI_GLOBAL_VARIABLE);
  const CHAR16* const Name = Call[1];
  return Call.Count() == 1 ? ShowVariable(Call, Name, Vendor) : WriteItems(Call, Name, Vendor);
}
