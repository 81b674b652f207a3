// Making device paths from text.
#include <bit>

#include "lib/base/DevicePathForms.h"
#include "lib/base/DevicePathText.h"
#include "lib/base/Parse.h"

namespace {

using namespace DevicePathForms;

constexpr Failure kMalformed(EFI_INVALID_PARAMETER);

bool SameName(TextView Typed, AsciiView Name) { return std::ranges::equal(Typed, Name); }

bool TakeHexPrefix(TextView& Number) { return TakePrefix(Number, u"0x") || TakePrefix(Number, u"0X"); }

Result<UINT64> ParseNumber(TextView Number, UINT8 Radix = 10) {
  if (Number.empty())
    return 0;
  if (TakeHexPrefix(Number))
    Radix = 16;
  const UINT64 Value = TRY(TakeNumber(Number, Radix));
  return Number.empty() ? Result<UINT64>(Value) : kMalformed;
}

Result<UINT64> ParseKeyword(const Field& Field, TextView Argument) {
  for (const Keyword& Word : Keywords())
    if (Word.Set == static_cast<Vocabulary>(Field.Argument) && (Argument.empty() || SameName(Argument, Word.Name)))
      return Word.Value;
  return ParseNumber(Argument);
}

Result<UINT64> ParseEisaId(TextView Id) {
  if (Id.empty() || IsDigit(Id.front()))
    return ParseNumber(Id);
  UINT64 Vendor = 0;
  for (const int Shift : kEisaLetterShifts) {
    const CHAR16 Letter = Id.empty() ? 0 : ToUpper(Id.front());
    if (Letter < u'A' || Letter > u'Z')
      return kMalformed;
    Vendor |= (Letter - u'A' + 1) << Shift;
    Id.remove_prefix(1);
  }
  const UINT64 Product = TRY(ParseNumber(Id, 16));
  return Product <= MAX_UINT16 ? Result<UINT64>(Product << 16 | Vendor) : kMalformed;
}

Result<UINT64> ParseDashedEui64(TextView Bytes) {
  UINT64 Value = 0;
  for (UINTN Index = 0; Index < sizeof Value; ++Index) {
    const UINT64 Byte = TRY(ParseNumber(TakeUntil(Bytes, u'-'), 16));
    if (Byte > MAX_UINT8)
      return kMalformed;
    Value = Value << 8 | Byte;
  }
  return Bytes.empty() ? Result<UINT64>(Value) : kMalformed;
}

Result<UINT64> ParseValue(const Field& Field, TextView Argument) {
  switch (Field.Kind) {
    case Style::Word:
    case Style::WordOrDecimal: return ParseKeyword(Field, Argument);
    case Style::DriveBay: return TRY(ParseNumber(Argument)) - 1;
    case Style::Eui64: return ParseNumber(Argument, 16);
    case Style::DashedEui64: return ParseDashedEui64(Argument);
    case Style::EisaId: return ParseEisaId(Argument);
    default: return ParseNumber(Argument);
  }
}

// Fewer bytes than the field holds fill its beginning.
EFI_STATUS ParseBytes(TextView Digits, ByteSpan Field) {
  TakeHexPrefix(Digits);
  return PlatStrHexToBytes(Digits, TRY(Slice(Field, 0, Digits.size() / 2)));
}

EFI_STATUS ParseGuid(TextView Registry, ByteSpan Field) {
  constexpr UINTN kRegistryLength = 36;
  return Registry.size() == kRegistryLength ? WriteAt(Field, 0, TRY(PlatStrToGuid(Registry))) : kMalformed;
}

EFI_STATUS ParseIp(TextView Address, bool Version6, ByteSpan Field) {
  const auto Store = [Field](const auto& Parsed) -> EFI_STATUS {
    return Parsed && Parsed->Rest.empty() && !Parsed->PrefixLength ? WriteAt(Field, 0, Parsed->Address) : kMalformed;
  };
  if (Address.empty())
    return EFI_SUCCESS;
  return Version6 ? Store(PlatStrToIpv6(Address)) : Store(PlatStrToIpv4(Address));
}

// Builds a node of one form from its arguments.
class NodeParser {
 public:
  NodeParser(const Form& Chosen, TextView Arguments) : mForm(Chosen), mRest(Arguments) {}

  Result<Buffer> Parse() {
    TRY(mNode.Resize(mForm.Kind.Size));
    Header() = {mForm.Kind.Type, mForm.Kind.SubType, 0};
    for (const Field& Field : mForm.Fields)
      TRY(ParseField(Field));
    // An argument may have contradicted what the form fixes. No text makes an end node, which would cut the path short.
    if (!mRest.empty() || mNode.size() > MAX_UINT16 || !mForm.Fits(mNode) || Header().Type == END_DEVICE_PATH_TYPE)
      return kMalformed;
    Header().Length = mNode.size();
    return std::move(mNode);
  }

 private:
  EFI_DEVICE_PATH_PROTOCOL& Header() { return *reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(mNode.data()); }
  TextView Next() { return Trim(TakeUntil(mRest, u',')); }
  TextView All() { return std::exchange(mRest, {}); }

  Result<ByteSpan> Grow(UINTN Size) {
    TRY(mNode.Resize(mNode.size() + Size));
    return ByteSpan(mNode).last(Size);
  }

  EFI_STATUS Store(const Field& Field, UINT64 Value) {
    return Field.Write(mNode.data(), Value) ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
  }

  EFI_STATUS ParseField(const Field& Field) {
    const ByteSpan Own = ByteSpan(mNode).subspan(Field.Offset, Field.Size);
    switch (Field.Kind) {
      case Style::Fixed:
      case Style::Implied: return Store(Field, Field.Argument);
      case Style::FixedPnpId: return Store(Field, EISA_PNP_ID(Field.Argument));
      case Style::FixedGuid: return WriteAt(Own, 0, Field.FixedGuid());
      case Style::BigEndian: return WriteAt(Own, 0, std::byteswap(TRY(ParseNumber(Next()))));
      case Style::Bytes:
      case Style::MacAddress: return ParseBytes(Next(), Own);
      case Style::Guid: return ParseGuid(Next(), Own);
      case Style::Ipv4:
      case Style::Ipv6: return ParseIp(Next(), Field.Kind == Style::Ipv6, Own);
      case Style::PaddedAscii: return CopyAscii(All(), Own);
      case Style::Data: return ParseData(Next());
      case Style::Ascii: return InsertString(Field, Next());
      case Style::Uri: return AppendUri(All());
      case Style::QuotedText: return AppendQuoted(Trim(All()));
      case Style::Addresses:
      case Style::Servers: return ParseList(Field.Kind);
      default: return Store(Field, TRY(ParseValue(Field, Next())));
    }
  }

  static EFI_STATUS CopyAscii(TextView Characters, ByteSpan Field) {
    if (Characters.size() > Field.size() || std::ranges::any_of(Characters, [](CHAR16 One) { return One > MAX_UINT8; }))
      return kMalformed;
    std::ranges::copy(Characters, Field.begin());
    return EFI_SUCCESS;
  }

  EFI_STATUS ParseData(TextView Digits) { return PlatStrHexToBytes(Digits, TRY(Grow(Digits.size() / 2))); }
  EFI_STATUS AppendUri(TextView Uri) { return CopyAscii(Uri, TRY(Grow(Uri.size()))); }

  // The strings of a node are not in the order of its arguments, so each goes in before its terminator.
  EFI_STATUS InsertString(const Field& Field, TextView String) {
    const UINTN Start = FindString(mNode, Field.Offset, Field.Argument);
    if (Start == mNode.size())
      TRY(Grow(1));
    const ByteSpan Added = TRY(Grow(String.size()));
    PlatMemCopy(mNode.data() + Start + Added.size(), mNode.data() + Start, mNode.size() - Added.size() - Start);
    return CopyAscii(String, ByteSpan(mNode).subspan(Start, Added.size()));
  }

  EFI_STATUS AppendQuoted(TextView Quoted) {
    if (TakePrefix(Quoted, u"\"") && Quoted.ends_with(u'"'))
      Quoted.remove_suffix(1);
    return mNode.AppendAll(BytesOfElements(Quoted));
  }

  EFI_STATUS ParseList(Style Kind) {
    const bool Version6 = mRest.contains(u':');
    if (Kind == Style::Servers)
      mNode[offsetof(DNS_DEVICE_PATH, IsIPv6)] = Version6;
    while (!mRest.empty()) {
      if (Kind == Style::Servers) {
        TRY(ParseIp(Next(), Version6, TRY(Grow(sizeof(EFI_IP_ADDRESS)))));
        continue;
      }
      constexpr Field kAddress{.Kind = Style::Hex, .Size = sizeof(UINT32)};
      if (!kAddress.Write(TRY(Grow(kAddress.Size)).data(), TRY(ParseNumber(Next()))))
        return kMalformed;
    }
    return EFI_SUCCESS;
  }

  const Form& mForm;
  TextView mRest;
  Buffer mNode;
};

// Several forms may share a name; the first that takes the arguments is the one.
Result<DevicePath> AppendParsedNode(DevicePathView Path, TextView Node) {
  TextView Arguments = Node;
  const TextView Name = TakeUntil(Arguments, u'(');
  bool Known = false;
  for (const Form& Candidate : Forms()) {
    if (Name.size() == Node.size() || !SameName(Name, Candidate.Name))
      continue;
    Known = true;
    if (!Arguments.ends_with(u')'))
      break;
    const auto Parsed = NodeParser(Candidate, Arguments.substr(0, Arguments.size() - 1)).Parse();
    if (Parsed)
      return DevicePath::Join({Path.NodeBytes(), *Parsed});
    if (Parsed.error() == EFI_OUT_OF_RESOURCES)
      return Failure(EFI_OUT_OF_RESOURCES);
  }
  return Known ? kMalformed : AppendFileName(Path, Node);
}

// A node's text goes up to the first "/" or "," outside parentheses.
TextView TakeNodeText(TextView& Rest) {
  UINTN Length = 0;
  for (UINTN Depth = 0; Length < Rest.size(); ++Length) {
    const CHAR16 Character = Rest[Length];
    if (Depth == 0 && (Character == u'/' || Character == u','))
      break;
    Depth += Character == u'(';
    Depth -= Character == u')' && Depth > 0;
  }
  const TextView Node = Rest.substr(0, Length);
  Rest.remove_prefix(Length);
  return Node;
}

}  // namespace

Result<DevicePath> PlatDevicePathNodeFromText(TextView Node) {
  return Node.empty() ? kMalformed : AppendParsedNode({}, Node);
}

Result<DevicePath> PlatDevicePathFromText(TextView Rest) {
  DevicePath Path;
  while (!Rest.empty()) {
    if (TakePrefix(Rest, u","))
      Path = TRY(PlatDevicePathAppendNode(Path, END_DEVICE_PATH_TYPE, END_INSTANCE_DEVICE_PATH_SUBTYPE, {}));
    else if (!TakePrefix(Rest, u"/"))
      Path = TRY(AppendParsedNode(Path, TakeNodeText(Rest)));
  }
  if (!Path)
    return kMalformed;
  return Path;
}
