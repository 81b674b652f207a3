// Reads a pattern's directives and lays out each argument.
#include "lib/base/Format.h"

#include <algorithm>

namespace {

using Kind = FormatArgument::Kind;

constexpr const CHAR8* kWarningNames[] = {
    "Success",
    "Warning Unknown Glyph",
    "Warning Delete Failure",
    "Warning Write Failure",
    "Warning Buffer Too Small",
    "Warning Stale Data",
};

// From error 1 on.
constexpr const CHAR8* kErrorNames[] = {
    "Load Error",           "Invalid Parameter",  "Unsupported",
    "Bad Buffer Size",      "Buffer Too Small",   "Not Ready",
    "Device Error",         "Write Protected",    "Out of Resources",
    "Volume Corrupt",       "Volume Full",        "No Media",
    "Media changed",        "Not Found",          "Access Denied",
    "No Response",          "No mapping",         "Time out",
    "Not started",          "Already started",    "Aborted",
    "ICMP Error",           "TFTP Error",         "Protocol Error",
    "Incompatible Version", "Security Violation", "CRC Error",
    "End of Media",         "Reserved (29)",      "Reserved (30)",
    "End of File",          "Invalid Language",   "Compromised Data",
};

// Characters of either width, so that one formatter serves both.
struct Characters {
  Characters(TextView View) : Data(View.data()), Size(View.size()), Wide(true) {}
  Characters(AsciiView View) : Data(View.data()), Size(View.size()), Wide(false) {}

  // NUL beyond the end.
  CHAR16 operator[](UINTN Index) const {
    if (Index >= Size)
      return 0;
    return Wide ? static_cast<const CHAR16*>(Data)[Index] : static_cast<const UINT8*>(Data)[Index];
  }

  const void* Data;
  UINTN Size;
  bool Wide;
};

struct Directive {
  bool LeftJustify, ZeroPad, Thousands, Long, HasPrecision;
  CHAR16 PositiveSign;
  UINTN Width, Precision;
};

class Formatter {
 public:
  Formatter(CharacterSink Put, Characters Pattern, FormatArguments Arguments)
      : mPut(Put), mPattern(Pattern), mArguments(Arguments) {}

  void Run() {
    while (const CHAR16 Character = mPattern[mPosition++]) {
      if (Character == u'%')
        PutDirective();
      else
        PutLiteral(Character);
    }
  }

 private:
  bool Accept(CHAR16 Expected) { return mPattern[mPosition] == Expected && ++mPosition; }

  FormatArgument NextArgument() { return mUsed < mArguments.size() ? mArguments[mUsed++] : FormatArgument(); }

  // "\n", "\r\n" and "\n\r" are all one line end.
  void PutLiteral(CHAR16 Character) {
    if (Character == u'\n')
      Accept(u'\r');
    else if (Character != u'\r' || !Accept(u'\n'))
      return mPut(Character);
    mPut(u'\r');
    mPut(u'\n');
  }

  // Reads up to the type. Flags may stand anywhere before it, as in "%016Lx".
  Directive ReadDirective() {
    Directive Form{};
    for (;; ++mPosition) {
      const CHAR16 Character = mPattern[mPosition];
      UINTN& Count = Form.HasPrecision ? Form.Precision : Form.Width;
      switch (Character) {
        case u'-': Form.LeftJustify = true; break;
        case u'+': Form.PositiveSign = u'+'; break;
        case u' ': Form.PositiveSign = std::max(Form.PositiveSign, u' '); break;
        case u',': Form.Thousands = true; break;
        case u'.': Form.HasPrecision = true; break;
        case u'L':
        case u'l': Form.Long = true; break;
        case u'*': Count = std::min(NextArgument().Value, PcdMaximumUnicodeStringLength); break;
        default:
          if (Character < u'0' || Character > u'9')
            return Form;
          Form.ZeroPad |= Character == u'0' && Count == 0 && !Form.HasPrecision;
          Count = std::min(Count * 10 + (Character - u'0'), PcdMaximumUnicodeStringLength);
      }
    }
  }

  void PutDirective() {
    Directive Form = ReadDirective();
    const CHAR16 Type = mPattern[mPosition];
    mPosition += Type != 0;
    switch (Type) {
      case 0: return;
      case u'a':
      case u's':
      case u'S': return PutString(Form, NextArgument());
      case u'c': return PutCharacter(Form, NextArgument().Value);
      case u'p': Form.Long = true; [[fallthrough]];
      case u'X': Form.ZeroPad = true; [[fallthrough]];
      case u'x':
      case u'd':
      case u'u': return PutNumber(Form, Type, NextArgument().Value);
      case u'g': return PutGuid(Form, NextArgument());
      case u't': return PutTime(Form, NextArgument());
      case u'r': return PutStatus(Form, NextArgument().Value);
      case u'\r':
      case u'\n': return PutLiteral(Type);
      default: return PutCharacter(Form, Type);
    }
  }

  void Repeat(CHAR16 Character, UINTN Count) {
    while (Count-- > 0)
      mPut(Character);
  }

  // A text ends at its NUL, its size or the precision; one shorter than the precision is filled with blanks.
  void PutField(const Directive& Form, Characters Field) {
    const UINTN Limit = Form.HasPrecision ? Form.Precision : PcdMaximumUnicodeStringLength;
    UINTN Length = 0;
    while (Length < Limit && Field[Length] != 0)
      ++Length;
    const UINTN Columns = std::max(Length, Form.Precision);
    const UINTN Padding = std::max(Form.Width, Columns) - Columns;
    Repeat(u' ', (Form.LeftJustify ? 0 : Padding) + Columns - Length);
    for (UINTN Index = 0; Index < Length; ++Index)
      mPut(Field[Index]);
    Repeat(u' ', Form.LeftJustify ? Padding : 0);
  }

  void PutCharacter(const Directive& Form, CHAR16 Character) { PutField(Form, TextView(&Character, 1)); }

  void PutString(const Directive& Form, const FormatArgument& String) {
    if (String.Value != 0 && String.Type == Kind::Wide)
      PutField(Form, TextView(reinterpret_cast<const CHAR16*>(String.Value), String.Length));
    else if (String.Value != 0 && String.Type == Kind::Ascii)
      PutField(Form, AsciiView(reinterpret_cast<const CHAR8*>(String.Value), String.Length));
    else
      PutField(Form, AsciiView("<null string>"));
  }

  void PutNumber(const Directive& Form, CHAR16 Type, UINT64 Value) {
    const bool Signed = Type == u'd';
    const UINT64 Radix = Signed || Type == u'u' ? 10 : 16;
    const bool Grouped = Form.Thousands && Radix == 10;
    if (!Form.Long)
      Value = Signed ? static_cast<UINT64>(static_cast<INT32>(Value)) : static_cast<UINT32>(Value);
    CHAR16 Sign = Type == u'u' ? 0 : Form.PositiveSign;
    if (Signed && static_cast<INT64>(Value) < 0) {
      Sign = u'-';
      Value = -Value;
    }

    CHAR8 Reversed[sizeof "18,446,744,073,709,551,615"];
    UINTN Length = 0;
    do {
      if (Grouped && Length % 4 == 3)
        Reversed[Length++] = ',';
      Reversed[Length++] = "0123456789ABCDEF"[Value % Radix];
    } while ((Value /= Radix) != 0);

    const UINTN Room = Form.Width - std::min<UINTN>(Form.Width, Sign != 0);
    const bool FillsWidth = Form.ZeroPad && !Form.LeftJustify && !Form.HasPrecision;
    const UINTN Digits = Grouped ? Length : std::max(Length, FillsWidth ? Room : Form.Precision);
    const UINTN Padding = std::max(Room, Digits) - Digits;
    Repeat(u' ', Form.LeftJustify ? 0 : Padding);
    Repeat(Sign, Sign != 0);
    Repeat(u'0', Digits - Length);
    while (Length > 0)
      mPut(Reversed[--Length]);
    Repeat(u' ', Form.LeftJustify ? Padding : 0);
  }

  void PutComposed(const Directive& Form, AsciiView Pattern, FormatArguments Parts) {
    CHAR8 Field[sizeof "8BE4DF61-93CA-11D2-AA0D-00E098032B8C"];
    PutField(Form, FormatListToBuffer(Field, Pattern, Parts));
  }

  void PutGuid(const Directive& Form, const FormatArgument& Argument) {
    if (Argument.Value == 0 || Argument.Type != Kind::Guid)
      return PutField(Form, AsciiView("<null guid>"));
    const auto& [First, Second, Third, Last] = *reinterpret_cast<const EFI_GUID*>(Argument.Value);
    PutComposed(
        Form, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
        PackArguments(First, Second, Third, Last[0], Last[1], Last[2], Last[3], Last[4], Last[5], Last[6], Last[7]));
  }

  void PutTime(const Directive& Form, const FormatArgument& Argument) {
    if (Argument.Value == 0 || Argument.Type != Kind::Time)
      return PutField(Form, AsciiView("<null time>"));
    const auto& Time = *reinterpret_cast<const EFI_TIME*>(Argument.Value);
    PutComposed(Form, "%02d/%02d/%04d  %02d:%02d",
                PackArguments(Time.Month, Time.Day, Time.Year, Time.Hour, Time.Minute));
  }

  void PutStatus(const Directive& Form, UINT64 Status) {
    const UINTN ErrorIndex = Status - (EFI_ERROR_BIT + 1);
    if (Status < std::size(kWarningNames))
      PutField(Form, AsciiView(kWarningNames[Status]));
    else if (ErrorIndex < std::size(kErrorNames))
      PutField(Form, AsciiView(kErrorNames[ErrorIndex]));
    else
      PutComposed(Form, "%08X", PackArguments(Status));
  }

  const CharacterSink mPut;
  const Characters mPattern;
  const FormatArguments mArguments;
  UINTN mPosition = 0;
  UINTN mUsed = 0;
};

template <class Char>
std::basic_string_view<Char> FormatBounded(std::span<Char> Destination, Characters Pattern, FormatArguments Arguments) {
  if (Destination.empty())
    return {};
  UINTN Length = 0;
  const auto Put = [&](CHAR16 Character) {
    if (Length + 1 < Destination.size())
      Destination[Length++] = static_cast<Char>(Character);
  };
  Formatter(Put, Pattern, Arguments).Run();
  Destination[Length] = 0;
  return {Destination.data(), Length};
}

}  // namespace

void FormatList(CharacterSink Put, TextView Pattern, FormatArguments Arguments) {
  Formatter(Put, Pattern, Arguments).Run();
}
void FormatList(CharacterSink Put, AsciiView Pattern, FormatArguments Arguments) {
  Formatter(Put, Pattern, Arguments).Run();
}

TextView FormatListToBuffer(std::span<CHAR16> Destination, TextView Pattern, FormatArguments Arguments) {
  return FormatBounded(Destination, Pattern, Arguments);
}
AsciiView FormatListToBuffer(std::span<CHAR8> Destination, AsciiView Pattern, FormatArguments Arguments) {
  return FormatBounded(Destination, Pattern, Arguments);
}
