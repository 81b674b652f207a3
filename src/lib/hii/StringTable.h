// An image's messages, declared once by name, number and text, and made into HII string packages at compile time.
//
//   struct GreeterMessages : StringTable {
//     EFI_STRING_ID Hello = Add(2, u"Hello, %s\r\n", u"Bonjour, %s\r\n");
//   };
//   inline constexpr GreeterMessages GreeterText;                                 // GreeterText.Hello is 2
//   constexpr auto kStrings = StringPackages<kEnglishAndFrench, GreeterMessages>();  // in one source file
//
// A package may be made of several tables, so that each command keeps its messages beside it. An id used twice does
// not compile. Id 1 is the language's own name and comes from the language list.
#pragma once

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "uefi/hii/Package.h"

struct HiiLanguage {
  std::string_view Code;
  std::u16string_view Name;
};

inline constexpr std::array kEnglishOnly = {HiiLanguage{"en-US", u"English"}};
inline constexpr std::array kEnglishAndFrench = {kEnglishOnly[0], HiiLanguage{"fr-FR", u"Français"}};

struct StringRow {
  EFI_STRING_ID Id;
  const CHAR16* Message;  // nullptr in a page, and where this language has no such string
  std::string_view Page;
};

// Gathers one language's rows; with no room it only counts them.
struct StringCollector {
  constexpr void Add(const StringRow& Row) {
    if (Count < Rows.size())
      Rows[Count] = Row;
    ++Count;
  }

  UINTN Language;
  std::span<StringRow> Rows;
  UINTN Count = 0;
};

struct StringTable {
  // One text for each language, in the list's order. A language without one gets the first; nullptr leaves the
  // string out of that language.
  constexpr EFI_STRING_ID Add(EFI_STRING_ID Id, const CHAR16* First, auto... Others) const {
    const CHAR16* const Texts[] = {First, Others...};
    if (Collector != nullptr)
      Collector->Add({Id, Texts[Collector->Language < std::size(Texts) ? Collector->Language : 0], {}});
    return Id;
  }

  // The content of an ASCII file, brought in with #embed. Its line ends become CR LF.
  constexpr EFI_STRING_ID AddPage(EFI_STRING_ID Id, std::span<const char> Page) const {
    if (Collector != nullptr)
      Collector->Add({Id, nullptr, {Page.data(), Page.size()}});
    return Id;
  }

  StringCollector* Collector = nullptr;  // Set only while a package is being built.
};

// Lays out string packages (UEFI 33.3.6). It runs twice: without room to measure, then to write.
class StringPackageWriter {
 public:
  constexpr explicit StringPackageWriter(UINT8* Bytes = nullptr) : mBytes(Bytes) {}

  constexpr UINTN Size() const { return mSize; }

  template <class... Tables>
  constexpr void WriteArray(std::span<const HiiLanguage> Languages) {
    Put(0, sizeof(UINT32));
    for (UINTN Index = 0; Index < Languages.size(); ++Index) {
      std::array<StringRow, 1 + Collect<Tables...>({})> Rows{};
      Collect<Tables...>({Index, Rows});
      Rows.back() = {kLanguageNameId, Languages[Index].Name.data(), {}};
      std::ranges::sort(Rows, {}, &StringRow::Id);
      WritePackage(Languages[Index].Code, Rows);
    }
    Patch(0, mSize);
  }

 private:
  static constexpr EFI_STRING_ID kLanguageNameId = 1;

  // Never defined: the compiler names the one that a faulty table reaches.
  static void StringIdIsZeroOrUsedTwice();
  static void PageIsNotPrintableAscii();

  template <class... Tables>
  static constexpr UINTN Collect(StringCollector Collector) {
    (void(Tables{{&Collector}}), ...);
    return Collector.Count;
  }

  // These characters are their own SCSU encoding, which takes half the room of UCS-2.
  static constexpr bool IsPlain(CHAR16 Character) {
    return (Character >= u' ' && Character <= u'~') || Character == u'\r' || Character == u'\n' || Character == u'\t';
  }

  constexpr void Put(UINT64 Value, UINTN Width = 1) {
    for (; Width > 0; --Width, Value >>= 8, ++mSize)
      if (mBytes != nullptr)
        mBytes[mSize] = static_cast<UINT8>(Value);
  }

  constexpr void Patch(UINTN Offset, UINT32 Value) {
    const UINTN End = mSize;
    mSize = Offset;
    Put(Value, sizeof Value);
    mSize = End;
  }

  constexpr void WritePackage(std::string_view Code, std::span<const StringRow> Rows) {
    const UINTN Start = mSize;
    const UINTN HeaderSize = sizeof(EFI_HII_STRING_PACKAGE_HDR) + Code.size() + 1;
    Put(0, sizeof(UINT32));
    Put(HeaderSize, sizeof(UINT32));
    Put(HeaderSize, sizeof(UINT32));  // The blocks follow at once.
    Put(0, sizeof(EFI_HII_STRING_PACKAGE_HDR::LanguageWindow));
    Put(kLanguageNameId, sizeof(EFI_STRING_ID));
    for (const char Character : Code)
      Put(Character);
    Put(0);

    UINTN NextId = 1;
    for (const StringRow& Row : Rows) {
      if (Row.Message == nullptr && Row.Page.empty())
        continue;
      if (Row.Id < NextId)
        StringIdIsZeroOrUsedTwice();
      if (Row.Id > NextId) {
        Put(EFI_HII_SIBT_SKIP2);
        Put(Row.Id - NextId, sizeof(UINT16));
      }
      Row.Message != nullptr ? WriteMessage(Row.Message) : WritePage(Row.Page);
      NextId = Row.Id + 1;
    }
    Put(EFI_HII_SIBT_END);
    Patch(Start, EFI_HII_PACKAGE_HEADER::Of(EFI_HII_PACKAGE_STRINGS, mSize - Start).LengthAndType);
  }

  constexpr void WriteMessage(const CHAR16* Message) {
    const CHAR16* FirstOther = Message;
    while (IsPlain(*FirstOther))
      ++FirstOther;
    const bool Plain = *FirstOther == 0;
    Put(Plain ? EFI_HII_SIBT_STRING_SCSU : EFI_HII_SIBT_STRING_UCS2);
    do
      Put(*Message, Plain ? sizeof(CHAR8) : sizeof(CHAR16));
    while (*Message++ != 0);
  }

  constexpr void WritePage(std::string_view Page) {
    Put(EFI_HII_SIBT_STRING_SCSU);
    for (const char Character : Page) {
      if (!IsPlain(Character))
        PageIsNotPrintableAscii();
      if (Character == '\n')
        Put('\r');
      Put(Character);
    }
    Put(0);
  }

  UINT8* mBytes;
  UINTN mSize = 0;
};

// The package array that PublishPackageList takes: its length in a UINT32, then one string package for each language.
template <const auto& Languages, class... Tables>
consteval auto StringPackages() {
  constexpr auto Write = [](UINT8* Bytes) {
    StringPackageWriter Writer(Bytes);
    Writer.WriteArray<Tables...>(Languages);
    return Writer.Size();
  };
  std::array<UINT8, Write(nullptr)> Array{};
  Write(Array.data());
  return Array;
}
