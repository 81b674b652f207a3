// Reads and writes the block elements of configuration strings. A value is one number, so its last byte comes first.
#include "platform/services/hii/ConfigBlocks.h"

#include "lib/base/Parse.h"
#include "lib/base/Reader.h"
#include "lib/hii/Config.h"

namespace {

constexpr UINTN kDigitsPerByte = 2;
constexpr UINTN kBitsPerDigit = 4;

struct BlockElement {
  UINT64 Offset;
  UINT64 Width;
  TextView Written;  // the element as it stands in the string
  TextView Value;    // without leading zeros; in a response only
};

enum class ConfigKind { Request, Response };

// Removes Key and the hexadecimal digits after it, which must reach to the next "&" or to the end.
Result<TextView> TakeField(TextView& Config, TextView Key) {
  if (!TakePrefix(Config, Key))
    return Failure(EFI_INVALID_PARAMETER);
  const TextView Digits = Config.substr(0, Config.find(u'&'));
  if (!std::all_of(Digits.begin(), Digits.end(), [](CHAR16 Digit) { return HexDigitValue(Digit).has_value(); }))
    return Failure(EFI_INVALID_PARAMETER);
  Config.remove_prefix(Digits.size());
  return Digits;
}

Result<UINT64> TakeNumberField(TextView& Config, TextView Key) {
  TextView Digits = TRY(TakeField(Config, Key));
  const auto Number = TakeNumber(Digits, 16);
  return Number ? Number : Failure(EFI_INVALID_PARAMETER);
}

Result<BlockElement> TakeElement(TextView& Config, ConfigKind Kind) {
  BlockElement Element{.Written = Config};
  Element.Offset = TRY(TakeNumberField(Config, u"&OFFSET="));
  Element.Width = TRY(TakeNumberField(Config, u"&WIDTH="));
  if (Element.Width > MAX_UINT64 - Element.Offset)
    return Failure(EFI_INVALID_PARAMETER);
  if (Kind == ConfigKind::Response) {
    const TextView Digits = TRY(TakeField(Config, u"&VALUE="));
    Element.Value = Digits.substr(std::min(Digits.find_first_not_of(u'0'), Digits.size()));
    if ((Digits.empty() && Element.Width != 0) || (Element.Value.size() + 1) / kDigitsPerByte > Element.Width)
      return Failure(EFI_INVALID_PARAMETER);
  }
  Element.Written.remove_suffix(Config.size());
  return Element;
}

// Gives the header. Progress ends at the terminator, or at the "&" before the element that failed.
Result<TextView> ForEachElement(const CHAR16* Config, ConfigKind Kind, const CHAR16** Progress,
                                FunctionRef<EFI_STATUS(const BlockElement&)> Visit) {
  *Progress = Config;
  TextView Rest = Config;
  TRY(TakeConfigHeader(Rest));
  if (constexpr TextView kAlternative = u"&ALTCFG="; Rest.starts_with(kAlternative))
    TRY(TakeField(Rest, kAlternative));
  const TextView Header(Config, Rest.data());
  for (*Progress = Rest.data(); !Rest.empty(); *Progress = Rest.data())
    TRY(Visit(TRY(TakeElement(Rest, Kind))));
  return Header;
}

void StoreValue(TextView Digits, ByteSpan Field) {
  PlatMemZero(Field.data(), Field.size());
  for (UINTN Place = 0; Place < Digits.size(); ++Place)
    Field[Place / kDigitsPerByte] |= HexDigitValue(Digits[Digits.size() - 1 - Place]).value_or(0)
                                     << Place % kDigitsPerByte * kBitsPerDigit;
}

}  // namespace

Result<TextView> TakeConfigHeader(TextView& Config) {
  TRY(TakeField(Config, u"GUID="));
  TRY(TakeField(Config, u"&NAME="));
  return TakeField(Config, u"&PATH=");
}

EFI_STATUS HandOver(Text Config, CHAR16** Results) {
  *Results = Config.Release();
  return *Results != nullptr ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS BlockToConfig(EFI_HII_CONFIG_ROUTING_PROTOCOL*, const CHAR16* Request, const UINT8* Block, UINTN BlockSize,
                         CHAR16** Config, const CHAR16** Progress) {
  if (Progress == nullptr || Config == nullptr)
    return EFI_INVALID_PARAMETER;
  *Progress = Request;
  *Config = nullptr;
  if (Request == nullptr || Block == nullptr)
    return EFI_INVALID_PARAMETER;

  Text Response;
  const TextView Header = TRY(ForEachElement(Request, ConfigKind::Request, Progress, [&](const BlockElement& Element) {
    const auto Field = Slice(ConstByteSpan(Block, BlockSize), Element.Offset, Element.Width);
    if (!Field)
      return EFI_DEVICE_ERROR;
    Response.Append(Element.Written).Append(u"&VALUE=");
    std::for_each(Field->rbegin(), Field->rend(), [&](UINT8 Byte) { AppendConfigByte(Response, Byte); });
    return Response.Status();
  }));
  Response.Insert(0, Header);
  return HandOver(std::move(Response), Config);
}

EFI_STATUS ConfigToBlock(EFI_HII_CONFIG_ROUTING_PROTOCOL*, const CHAR16* Response, UINT8* Block, UINTN* BlockSize,
                         const CHAR16** Progress) {
  if (Progress == nullptr)
    return EFI_INVALID_PARAMETER;
  *Progress = Response;
  if (Response == nullptr || BlockSize == nullptr || (Block == nullptr && *BlockSize != 0))
    return EFI_INVALID_PARAMETER;

  UINTN Needed = 0;
  TRY(ForEachElement(Response, ConfigKind::Response, Progress, [&](const BlockElement& Element) {
    Needed = std::max(Needed, Element.Offset + Element.Width);
    return EFI_SUCCESS;
  }));
  if (Needed > *BlockSize) {
    *BlockSize = Needed;
    return EFI_BUFFER_TOO_SMALL;
  }

  *BlockSize = Needed != 0 ? Needed - 1 : 0;
  return StatusOf(ForEachElement(Response, ConfigKind::Response, Progress, [&](const BlockElement& Element) {
    StoreValue(Element.Value, ByteSpan(Block, Needed).subspan(Element.Offset, Element.Width));
    return EFI_SUCCESS;
  }));
}
