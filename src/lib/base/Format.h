// The formatter. A directive is % [flags] [width] [.precision] type:
//
//   flags   - left-justify   + sign   blank   0 zero-pad   , thousands   L or l a 64-bit number (else its low 32 bits)
//   width and precision      digits, or * to take them from the arguments
//   a s S   text             c  character    d u  signed, unsigned decimal    x  hexadecimal    X  the same,
//   zero-padded p       pointer          g  GUID         t    time                        r  status name    %  a
//   percent sign
//
// Any other type prints itself, and "\n" in the pattern is written as CR LF. Arguments carry their types, so a
// pattern from outside can print nonsense but cannot read memory.
#pragma once

#include <array>
#include <string_view>

#include "lib/base/Function.h"

using TextView = std::u16string_view;
using AsciiView = std::string_view;

inline constexpr UINTN PcdMaximumUnicodeStringLength = 1'000'000;

struct FormatArgument {
  enum class Kind : UINT32 { Number, Wide, Ascii, Guid, Time };
  static constexpr UINT32 kTerminated = MAX_UINT32;  // A text's length is where its NUL is.

  template <class T>
    requires std::is_integral_v<T> || std::is_enum_v<T>
  FormatArgument(T Number) : Value(static_cast<UINT64>(Number)) {}
  template <class T>  // An endian wrapper.
    requires std::is_integral_v<typename T::Number>
  FormatArgument(T Stored) : FormatArgument(static_cast<T::Number>(Stored)) {}
  template <class Return, class... Types>
  FormatArgument(Return (*Function)(Types...)) : Value(reinterpret_cast<UINTN>(Function)) {}
  FormatArgument(std::nullptr_t = nullptr) {}
  FormatArgument(const void* Pointer) : FormatArgument(Kind::Number, Pointer) {}
  FormatArgument(const CHAR16* String) : FormatArgument(Kind::Wide, String) {}
  FormatArgument(const CHAR8* String) : FormatArgument(Kind::Ascii, String) {}
  FormatArgument(TextView View) : FormatArgument(Kind::Wide, View.empty() ? u"" : View.data(), View.size()) {}
  FormatArgument(AsciiView View) : FormatArgument(Kind::Ascii, View.empty() ? "" : View.data(), View.size()) {}
  template <class T>  // A Text or an AsciiText.
    requires requires(const T& Owner) { Owner.CStr(); }
  FormatArgument(const T& Owner) : FormatArgument(Owner.View()) {}
  FormatArgument(const EFI_GUID* Guid) : FormatArgument(Kind::Guid, Guid) {}
  FormatArgument(const EFI_GUID& Guid) : FormatArgument(&Guid) {}
  FormatArgument(const EFI_TIME* Time) : FormatArgument(Kind::Time, Time) {}
  FormatArgument(const EFI_TIME& Time) : FormatArgument(&Time) {}

  UINT64 Value = 0;  // The number, or the address of anything else.
  UINT32 Length = kTerminated;
  Kind Type = Kind::Number;

 private:
  FormatArgument(Kind Type, const void* Address, UINTN Length = kTerminated)
      : Value(reinterpret_cast<UINTN>(Address)), Length(Length), Type(Type) {}
};

// Templates that take arguments only pack them and pass them on, so the work is compiled once.
using FormatArguments = std::span<const FormatArgument>;

template <class... Types>
[[gnu::always_inline]] inline std::array<FormatArgument, sizeof...(Types)> PackArguments(const Types&... Arguments) {
  return {FormatArgument(Arguments)...};
}

using CharacterSink = FunctionRef<void(CHAR16)>;
void FormatList(CharacterSink Put, TextView Pattern, FormatArguments Arguments);
void FormatList(CharacterSink Put, AsciiView Pattern, FormatArguments Arguments);

// These write as much as fits, then a terminator, and return what they wrote.
TextView FormatListToBuffer(std::span<CHAR16> Destination, TextView Pattern, FormatArguments Arguments);
AsciiView FormatListToBuffer(std::span<CHAR8> Destination, AsciiView Pattern, FormatArguments Arguments);

TextView PlatFormatToBuffer(std::span<CHAR16> Destination, TextView Pattern, const auto&... Arguments) {
  return FormatListToBuffer(Destination, Pattern, PackArguments(Arguments...));
}
AsciiView PlatAsciiFormatToBuffer(std::span<CHAR8> Destination, AsciiView Pattern, const auto&... Arguments) {
  return FormatListToBuffer(Destination, Pattern, PackArguments(Arguments...));
}
