// Writing device paths as text.
#include "lib/base/DevicePathForms.h"
#include "lib/base/DevicePathText.h"

namespace {

using namespace DevicePathForms;

constexpr UINTN kEthernetAddressSize = 6;
constexpr UINT8 kEthernetType = 1;  // 0 is taken for Ethernet too.

// Text in a node lies at any alignment and may lack its terminator.
void AppendUcs2(Text& Output, ConstByteSpan Bytes) {
  Reader Characters(Bytes);
  while (const CHAR16 Character = Characters.Read<CHAR16>().value_or(0))
    Output.Append(Character);
}

// Writes the arguments of one node, whose form is known to fit it.
class ArgumentWriter {
 public:
  ArgumentWriter(Text& Output, ConstByteSpan Node) : mOutput(Output), mNode(Node) {}

  void Write(const Field& Field) {
    const ConstByteSpan Rest = mNode.subspan(Field.Offset);
    switch (Field.Kind) {
      case Style::Addresses:
        for (UINTN Offset = 0; const auto Address = ReadAt<UINT32>(Rest, Offset); Offset += sizeof(UINT32))
          Next().AppendFormat(u"0x%x", *Address);
        break;
      case Style::Servers:
        for (UINTN Offset = 0; Offset + sizeof(EFI_IP_ADDRESS) <= Rest.size(); Offset += sizeof(EFI_IP_ADDRESS)) {
          Next();
          WriteIp(Rest.subspan(Offset), ViewAt<DNS_DEVICE_PATH>(mNode)->IsIPv6);
        }
        break;
      default:
        if (Field.Kind != Style::Data || !Rest.empty()) {
          Next();
          WriteOne(Field, Rest);
        }
    }
  }

 private:
  Text& Next() { return std::exchange(mStarted, true) ? mOutput.Append(u',') : mOutput; }

  void WriteOne(const Field& Field, ConstByteSpan Rest) {
    const ConstByteSpan Own = Rest.first(Field.Size);
    switch (Field.Kind) {
      case Style::BigEndian: mOutput.Append(u"0x"); [[fallthrough]];
      case Style::Bytes: return WriteBytes(Own);
      case Style::MacAddress:
        return WriteBytes(Rest[Field.Size] <= kEthernetType ? Own.first(kEthernetAddressSize) : Own);
      case Style::Data: return WriteBytes(Rest);
      case Style::Guid: return Print(u"%g", ViewAt<EFI_GUID>(Own));
      case Style::Ipv4:
      case Style::Ipv6: return WriteIp(Own, Field.Kind == Style::Ipv6);
      case Style::PaddedAscii: return WriteAscii(Own);
      case Style::Ascii:
      case Style::Uri: return WriteAscii(mNode.subspan(FindString(mNode, Field.Offset, Field.Argument)));
      case Style::QuotedText:
        mOutput.Append(u'"');
        AppendUcs2(mOutput, Rest);
        return Print(u"\"");
      default: return WriteNumber(Field, Field.Read(mNode.data()));
    }
  }

  void WriteNumber(const Field& Field, UINT64 Value) {
    if (Field.Kind == Style::Word || Field.Kind == Style::WordOrDecimal) {
      for (const Keyword& Word : Keywords())
        if (Word.Set == static_cast<Vocabulary>(Field.Argument) && Word.Value == Value)
          return Print(u"%a", Word.Name);
    }
    switch (Field.Kind) {
      case Style::Zero:
      case Style::Decimal:
      case Style::WordOrDecimal: return Print(u"%Lu", Value);
      case Style::DriveBay: return Print(u"%Lu", Value + 1);
      case Style::Signature: return Print(u"0x%08Lx", Value);
      case Style::Eui64: return Print(u"%016Lx", Value);
      case Style::DashedEui64:
        for (int Shift = 56; Shift >= 0; Shift -= 8)
          Print(Shift > 0 ? u"%02Lx-" : u"%02Lx", Value >> Shift & MAX_UINT8);
        return;
      case Style::EisaId: return WriteEisaId(Value);
      default: return Print(u"0x%Lx", Value);
    }
  }

  // An id that is not made of three letters is written as a number.
  void WriteEisaId(UINT32 Id) {
    constexpr UINT32 kReservedBit = 0x8000;
    CHAR16 Vendor[std::size(kEisaLetterShifts) + 1] = {};
    bool Letters = (Id & kReservedBit) == 0;
    for (CHAR16* Letter = Vendor; const int Shift : kEisaLetterShifts) {
      *Letter = u'A' - 1 + (Id >> Shift & kEisaLetterMask);
      Letters &= *Letter >= u'A' && *Letter <= u'Z';
      ++Letter;
    }
    if (Letters)
      Print(u"%s%04x", Vendor, Id >> 16);
    else
      Print(Id != 0 ? u"0x%08x" : u"0", Id);
  }

  void WriteIp(ConstByteSpan Address, bool Version6) {
    if (!Version6)
      return Print(u"%d.%d.%d.%d", Address[0], Address[1], Address[2], Address[3]);
    for (UINTN Index = 0; Index < sizeof(EFI_IPv6_ADDRESS); Index += 2)
      Print(Index > 0 ? u":%02x%02x" : u"%02x%02x", Address[Index], Address[Index + 1]);
  }

  void WriteBytes(ConstByteSpan Bytes) {
    for (const UINT8 Byte : Bytes)
      Print(u"%02x", Byte);
  }

  void WriteAscii(ConstByteSpan Bytes) {
    for (UINTN Index = 0; Index < Bytes.size() && Bytes[Index] != 0; ++Index)
      mOutput.Append(Bytes[Index]);
  }

  void Print(TextView Pattern, const auto&... Arguments) { mOutput.AppendFormat(Pattern, Arguments...); }

  Text& mOutput;
  ConstByteSpan mNode;
  bool mStarted = false;
};

void AppendNode(Text& Output, DevicePathNode Node, DevicePathStyle Style) {
  if (Node.Is<FILEPATH_DEVICE_PATH>())
    return AppendUcs2(Output, Node.Tail<FILEPATH_DEVICE_PATH>());

  const Form& Chosen = *std::ranges::find_if(Forms(), [&](const Form& Candidate) {
    return (Style.AllowShortcuts || !Candidate.Kind.Shortcut) && Candidate.Fits(Node.Bytes());
  });
  Output.AppendFormat(u"%a(", Chosen.Name);
  ArgumentWriter Arguments(Output, Node.Bytes());
  for (const Field& Field : Chosen.Fields)
    if (Field.IsWritten() && !(Style.DisplayOnly && Field.Detail))
      Arguments.Write(Field);
  Output.Append(u')');
}

}  // namespace

Text PlatDevicePathNodeToText(DevicePathNode Node, DevicePathStyle Style) {
  Text Output;
  AppendNode(Output, Node, Style);
  return Output;
}

Text PlatDevicePathToText(DevicePathView Path, DevicePathStyle Style) {
  Text Output;
  bool WithinInstance = false;
  for (const DevicePathNode Node : Path) {
    if (Node.EndsInstance()) {
      Output.Append(u',');
    } else {
      if (WithinInstance)
        Output.Append(u'/');
      AppendNode(Output, Node, Style);
    }
    WithinInstance = !Node.EndsInstance();
  }
  return Output;
}
