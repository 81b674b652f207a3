// Reading the value of "-opt", and storing what it asks for.
#include "shell/commands/bcfg/OptionData.h"

#include "shell/commands/bcfg/Bcfg.h"
#include "shell/library/FileSearch.h"
#include "uefi/protocol/SimpleTextInput.h"

namespace {

constexpr CHAR16 kQuote = u'"';

// Removes a number and the blanks after it. Rest stays as it is when the number is bad, or is the last word although
// more must follow.
Result<UINT32> TakeValue(TextView& Rest, UINT32 Largest, bool MoreMustFollow) {
  TextView After = Rest;
  const TextView Word = TakeUntil(After, u' ');
  const UINT64 Value = TRY(ParseUint64Text(Word, kDecimalUnlessPrefixed));
  if (Value > Largest || Word.starts_with(u'-') || (MoreMustFollow && Word.size() == Rest.size()))
    return Failure(EFI_INVALID_PARAMETER);
  SkipSpaces(Rest = After);
  return Value;
}

// On failure Rest begins with the value at fault.
Result<Buffer> ReadKeyOption(TextView& Rest, UINT16 BootNumber) {
  EFI_KEY_OPTION Header{.KeyData = TRY(TakeValue(Rest, MAX_UINT32, true)), .BootOption = BootNumber};
  UINT32 Crc = 0;
  if (const auto Option = PlatGlobalVariableReadAlloc(OptionVariableName(LoadOptionTypeBoot, BootNumber).CStr()))
    gBS->CalculateCrc32(Option->data(), Option->size(), &Crc);
  Header.BootOptionCrc = Crc;

  Buffer Record = TRY(Buffer::CopyOf(BytesOf(Header)));
  for (UINT32 Left = Header.KeyData >> kInputKeyCountShift; Left > 0; --Left) {
    EFI_INPUT_KEY Key;
    Key.ScanCode = TRY(TakeValue(Rest, MAX_UINT16, true));
    Key.UnicodeChar = TRY(TakeValue(Rest, MAX_UINT16, false));
    TRY(Record.AppendAll(BytesOf(Key)));
  }
  return Record;
}

SHELL_STATUS AddHotKey(const Invocation& Call, OptionIdentity Option, TextView Numbers) {
  if (Option.Kind != LoadOptionTypeBoot)
    return Call.Fail(SHELL_INVALID_PARAMETER, BcfgText.HotKeyNeedsBoot);
  const Result<Buffer> Record = ReadKeyOption(Numbers, Option.Number);
  if (StatusOf(Record) == EFI_OUT_OF_RESOURCES)
    return Call.Fail(SHELL_OUT_OF_RESOURCES, BcfgText.NoMemory);
  if (!Record)
    return Call.Fail(SHELL_INVALID_PARAMETER, BcfgSetText.InvalidArgument, Numbers);

  for (UINTN Number = 0; Number <= MAX_UINT16; ++Number) {
    CHAR16 Name[sizeof "Key####"];
    PlatFormatToBuffer(Name, u"Key%04X", Number);
    if (UINTN Size = 0; gRT->GetVariable(Name, &EFI_GLOBAL_VARIABLE, nullptr, &Size, nullptr) != EFI_NOT_FOUND)
      continue;
    if (EFI_ERROR(WriteVariable(Name, EFI_GLOBAL_VARIABLE, kVariableNvBsRt, *Record)))
      return Call.Fail(SHELL_INVALID_PARAMETER, BcfgText.CannotSet, Name);
    return SHELL_SUCCESS;
  }
  return Call.Fail(SHELL_INVALID_PARAMETER, BcfgText.NoFreeKeyNumber);
}

Result<Buffer> ReadDataFile(const CHAR16* Name) {
  const ShellFile Source = TRY(OpenFileByPath(Name));
  if (IsDirectory(*TRY(GetOpenFileInfo(Source.Get()))))
    return Failure(EFI_INVALID_PARAMETER);
  return ReadRestOfFile(Source.Get());
}

SHELL_STATUS StoreOptionalData(const Invocation& Call, OptionIdentity Identity, Result<Buffer> Data) {
  if (StatusOf(Data) == EFI_OUT_OF_RESOURCES)
    return Call.Fail(SHELL_OUT_OF_RESOURCES, BcfgText.NoMemory);
  const OptionVariableName Name(Identity.Kind, Identity.Number);
  Result<LoadOptionRecord> Option = ReadLoadOption(Identity.Kind, Identity.Number);
  if (StatusOf(Option) == EFI_INVALID_PARAMETER)
    return Call.Fail(SHELL_INVALID_PARAMETER, BcfgText.Corrupt, Name);
  if (Option && Data) {
    Option->OptionalData = *std::move(Data);
    if (!EFI_ERROR(WriteLoadOptionVariable(*Option)))
      return SHELL_SUCCESS;
  }
  return Call.Fail(SHELL_INVALID_PARAMETER, BcfgText.CannotSet, Name);
}

}  // namespace

SHELL_STATUS AttachToOption(const Invocation& Call, LoadOptionKind Kind, const OptionOrder& Order, TextView Request) {
  SkipSpaces(Request);
  const Result<UINT32> Position = TakeValue(Request, MAX_UINT16, true);
  if (!Position || *Position >= Order.size())
    return Call.InvalidArgument(u"Option Index");
  const OptionIdentity Option{Kind, Order[*Position]};

  const bool Quoted = Request.starts_with(kQuote);
  if (!Quoted && Request.contains(u' '))
    return AddHotKey(Call, Option, Request);
  if (Quoted && Request.find(kQuote, 1) != Request.size() - 1)
    return Call.Fail(SHELL_INVALID_PARAMETER, BcfgSetText.InvalidArgument, Request);

  const Text Word(Quoted ? Request.substr(1, Request.size() - 2) : Request);
  if (EFI_ERROR(Word.Status()))
    return Call.Fail(SHELL_OUT_OF_RESOURCES, BcfgText.AllocationFailed);
  if (!Word.empty() && DoesAnyFileMatch(Word.CStr()))
    return StoreOptionalData(Call, Option, ReadDataFile(Word.CStr()));
  if (!Quoted)
    return Call.Fail(SHELL_INVALID_PARAMETER, BcfgText.FileNotFound, Word);
  return StoreOptionalData(Call, Option, Buffer::CopyOf(Word.BytesWithTerminator()));
}
