// Naming, decoding and encoding the variable of a load option.
#include "lib/loadoption/LoadOption.h"

#include "lib/base/Strings.h"

namespace {

constexpr TextView kPrefixes[] = {u"Driver", u"SysPrep", u"Boot", u"PlatformRecovery"};  // By kind.
constexpr UINTN kNumberDigits = 4;

bool IsKnown(LoadOptionKind Kind) { return Kind < std::size(kPrefixes); }

}  // namespace

OptionVariableName::OptionVariableName(LoadOptionKind Kind, UINT16 Number) {
  PlatFormatToBuffer(mName, u"%s%04x", kPrefixes[Kind], Number);
}

OptionVariableName::OptionVariableName(LoadOptionKind Kind) { PlatFormatToBuffer(mName, u"%sOrder", kPrefixes[Kind]); }

std::optional<OptionIdentity> ParseOptionVariableName(TextView Name) {
  for (UINTN Kind = 0; Kind < std::size(kPrefixes); ++Kind) {
    TextView Digits = Name;
    if (!TakePrefix(Digits, kPrefixes[Kind]) || Digits.size() != kNumberDigits)
      continue;
    UINT16 Number = 0;
    for (const CHAR16 Digit : Digits) {
      const auto Value = HexDigitValue(Digit);
      if (!Value || Digit != ToUpper(Digit))
        return std::nullopt;
      Number = Number << 4 | *Value;
    }
    return OptionIdentity{static_cast<LoadOptionKind>(Kind), Number};
  }
  return std::nullopt;
}

Result<LoadOptionRecord> FillLoadOptionRecord(UINTN Number, LoadOptionKind Kind, UINT32 Attributes,
                                              TextView Description, DevicePathView FilePath,
                                              ConstByteSpan OptionalData) {
  if (!FilePath || !IsKnown(Kind))
    return Failure(EFI_INVALID_PARAMETER);
  LoadOptionRecord Option{.OptionNumber = Number, .LoadKind = Kind, .Attributes = Attributes};
  TRY(Option.Description.Assign(Description));
  Option.FilePath = TRY(PlatDevicePathDuplicate(FilePath));
  TRY(Option.OptionalData.AppendAll(OptionalData));
  return Option;
}

Result<LoadOptionRecord> DecodeLoadOption(OptionIdentity Identity, ConstByteSpan Value) {
  Reader Fields(Value);
  const auto Header = Fields.Read<EFI_LOAD_OPTION>();
  const auto Description = Fields.TakeString<CHAR16>();
  if (!Header || !Description)
    return Failure(EFI_INVALID_PARAMETER);
  const ConstByteSpan PathList = Fields.Take(Header->FilePathListLength).value_or(ConstByteSpan());
  const DevicePathView Path = TRY(DevicePathView::FromBytes(PathList));

  LoadOptionRecord Option =
      TRY(FillLoadOptionRecord(Identity.Number, Identity.Kind, Header->Attributes, *Description, Path, Fields.Rest()));
  TRY(Option.FurtherPaths.AppendAll(PathList.subspan(Path.Bytes().size())));
  return Option;
}

Result<Buffer> EncodeLoadOption(const LoadOptionRecord& Option) {
  const UINTN PathListLength = Option.FilePath.Bytes().size() + Option.FurtherPaths.size();
  if (!Option.FilePath || PathListLength > MAX_UINT16)
    return Failure(EFI_INVALID_PARAMETER);
  TRY(Option.Description);

  // A terminator within the description would have the rest of it taken for the path.
  const UINTN DescriptionSize = (TextView(Option.Description.CStr()).size() + 1) * sizeof(CHAR16);
  const EFI_LOAD_OPTION Header{Option.Attributes, static_cast<UINT16>(PathListLength)};
  const ConstByteSpan Fields[] = {BytesOf(Header), Option.Description.BytesWithTerminator().first(DescriptionSize),
                                  Option.FilePath.Bytes(), Option.FurtherPaths, Option.OptionalData};
  Buffer Value;
  for (const ConstByteSpan Field : Fields)
    TRY(Value.AppendAll(Field));
  return Value;
}

Result<LoadOptionRecord> ParseLoadOptionVariable(const CHAR16* Name, const EFI_GUID& Vendor) {
  const auto Identity = ParseOptionVariableName(BoundedView(Name));
  if (!Identity)
    return Failure(EFI_INVALID_PARAMETER);
  const Buffer Value = TRY(PlatVariableReadAlloc(Name, Vendor));
  LoadOptionRecord Option = TRY(DecodeLoadOption(*Identity, Value));
  Option.VariableGuid = Vendor;
  return Option;
}

Result<LoadOptionRecord> ReadLoadOption(LoadOptionKind Kind, UINT16 Number) {
  return ParseLoadOptionVariable(OptionVariableName(Kind, Number).CStr());
}

EFI_STATUS WriteLoadOptionVariable(const LoadOptionRecord& Option) {
  if (Option.OptionNumber >= kUnnumbered || !IsKnown(Option.LoadKind))
    return EFI_INVALID_PARAMETER;
  const Buffer Value = TRY(EncodeLoadOption(Option));
  const OptionVariableName Name(Option.LoadKind, Option.OptionNumber);
  return WriteVariable(Name.CStr(), EFI_GLOBAL_VARIABLE, kVariableNvBsRt, Value);
}

std::optional<UINTN> LocateEqualLoadOption(const LoadOptionRecord& Key, std::span<const LoadOptionRecord> Options) {
  for (UINTN Index = 0; Index < Options.size(); ++Index) {
    const LoadOptionRecord& Option = Options[Index];
    if (Option.LoadKind == Key.LoadKind && Option.Attributes == Key.Attributes &&
        Option.Description == Key.Description && Option.FilePath == Key.FilePath &&
        SameBytes(Option.OptionalData, Key.OptionalData))
      return Index;
  }
  return std::nullopt;
}
