// Forms as constant expressions. Each function gives the bytes of one opcode and of all that lies in its scope, so a
// form set is declared in the shape that it has on the screen:
//
//   constexpr auto kForms = Ifr::FormPackage(Ifr::FormSet(
//       {kFormSetGuid, Title, Help}, Ifr::Classes(EFI_HII_PLATFORM_SETUP_FORMSET_GUID),
//       Ifr::VarStore<Settings>(kStore, kFormSetGuid, "Settings"),
//       Ifr::Form(kMainForm, Title,
//           Ifr::Checkbox({.Id = kEnable, .Prompt = Enable, .Store = kStore, .Offset = offsetof(Settings, Enable)}),
//           Ifr::SuppressIf(Ifr::Equals(kEnable, FALSE), Ifr::Label(kListLabel), Ifr::Label(kEndLabel)))));
//
// They work at run time too: OpcodeStream::Append takes what they give.
#pragma once

#include <array>
#include <bit>
#include <concepts>

#include "lib/hii/FormExtension.h"
#include "uefi/hii/Package.h"

namespace Ifr {

template <std::size_t Size>
using Bytes = std::array<UINT8, Size>;

// The bytes of the parts, one after another.
template <class... Parts>
constexpr auto Join(const Parts&... Part) {
  Bytes<(sizeof(Parts) + ...)> Whole{};
  UINTN Used = 0;
  const auto Put = [&](const auto& Piece) {
    for (const UINT8 Byte : Piece)
      Whole[Used++] = Byte;
  };
  (Put(std::bit_cast<Bytes<sizeof(Parts)>>(Part)), ...);
  return Whole;
}

// An opcode from its fixed part and whatever follows that. The header is filled in here.
template <class Layout, class... Extras>
constexpr auto Opcode(Layout Fixed, const Extras&... Extra) {
  constexpr UINTN kLength = (sizeof(Layout) + ... + sizeof(Extras));
  static_assert(kLength <= EFI_IFR_OP_HEADER::kMaxLength);
  Fixed.Header = {Layout::Code, kLength};
  return Join(Fixed, Extra...);
}

// An opcode that is nothing but its header.
constexpr Bytes<2> Bare(UINT8 Code) { return {Code, sizeof(EFI_IFR_OP_HEADER)}; }

constexpr auto End() { return Bare(EFI_IFR_END_OP); }

// Sets the scope bit of the first opcode; an End() must follow.
template <std::size_t Size>
constexpr Bytes<Size> Open(Bytes<Size> Head) {
  Head[offsetof(EFI_IFR_OP_HEADER, LengthAndScope)] |= EFI_IFR_OP_HEADER::kScope;
  return Head;
}

constexpr auto Scope(const auto& Head, const auto&... Content) { return Join(Open(Head), Content..., End()); }

// A statement has a scope only when there is something to put in it.
constexpr auto Statement(const auto& Head, const auto&... Content) {
  if constexpr (sizeof...(Content) == 0)
    return Head;
  else
    return Scope(Head, Content...);
}

// Values. The C++ type of a value decides its width in the form: write UINT8{1}, not 1.

// A value that is a string, as opposed to a 16-bit number.
struct StringValue {
  EFI_STRING_ID Id;
};

template <class Value>
consteval UINT8 TypeOf() {
  if constexpr (std::same_as<Value, bool>)
    return EFI_IFR_TYPE_BOOLEAN;
  else if constexpr (std::same_as<Value, EFI_HII_TIME>)
    return EFI_IFR_TYPE_TIME;
  else if constexpr (std::same_as<Value, EFI_HII_DATE>)
    return EFI_IFR_TYPE_DATE;
  else if constexpr (std::same_as<Value, StringValue>)
    return EFI_IFR_TYPE_STRING;
  else {
    static_assert(!std::same_as<Value, int> && sizeof(Value) <= sizeof(UINT64), "say how wide the number is");
    return EFI_IFR_TYPE_NUM_SIZE_8 + std::countr_zero(sizeof(Value));
  }
}

// Form sets and forms.

struct FormSetTitle {
  EFI_GUID Guid;
  EFI_STRING_ID Title;
  EFI_STRING_ID Help;
};

constexpr auto Classes(const std::same_as<EFI_GUID> auto&... Class) {
  return std::array<EFI_GUID, sizeof...(Class)>{Class...};
}

template <std::size_t ClassCount>
constexpr auto FormSet(const FormSetTitle& Set, const std::array<EFI_GUID, ClassCount>& Class, const auto&... Content) {
  static_assert(ClassCount <= EFI_IFR_FORM_SET_CLASS_COUNT_MASK);
  const EFI_IFR_FORM_SET Fixed{.Guid = Set.Guid, .FormSetTitle = Set.Title, .Help = Set.Help, .Flags = ClassCount};
  if constexpr (ClassCount == 0)
    return Scope(Opcode(Fixed), Content...);
  else
    return Scope(Opcode(Fixed, Class), Content...);
}

// A package array that holds one form package, for PublishPackageList.
constexpr auto FormPackage(const auto&... FormSets) {
  constexpr UINT32 kLength = (sizeof(EFI_HII_PACKAGE_HEADER) + ... + sizeof(FormSets));
  return Join(UINT32{sizeof(UINT32) + kLength}, EFI_HII_PACKAGE_HEADER::Of(EFI_HII_PACKAGE_FORMS, kLength),
              FormSets...);
}

constexpr auto DefaultStore(EFI_DEFAULT_ID Id, EFI_STRING_ID Name = 0) {
  return Opcode(EFI_IFR_DEFAULTSTORE{.DefaultName = Name, .DefaultId = Id});
}

// A buffer variable store with the layout of `Data`.
template <class Data, std::size_t NameSize>
constexpr auto VarStore(EFI_VARSTORE_ID Id, const EFI_GUID& Guid, const CHAR8 (&Name)[NameSize]) {
  return Opcode(EFI_IFR_VARSTORE{.Guid = Guid, .VarStoreId = Id, .Size = sizeof(Data)}, std::to_array(Name));
}

constexpr auto Form(EFI_FORM_ID Id, EFI_STRING_ID Title, const auto&... Content) {
  return Scope(Opcode(EFI_IFR_FORM{.FormId = Id, .FormTitle = Title}), Content...);
}

constexpr auto Label(UINT16 Number) { return Opcode(LabelExtension{.Number = Number}); }

constexpr auto Banner(EFI_STRING_ID Title, UINT16 Line, BannerAlignment Alignment) {
  return Opcode(BannerExtension{.Title = Title, .LineNumber = Line, .Alignment = Alignment});
}

constexpr auto SubClass(UINT16 Number) { return Opcode(SubClassExtension{.SubClass = Number}); }

// Statements.

constexpr auto Subtitle(EFI_STRING_ID Prompt, const auto&... Content) {
  return Statement(Opcode(EFI_IFR_SUBTITLE{.Statement = {.Prompt = Prompt}}), Content...);
}

constexpr auto Text(EFI_STRING_ID Prompt, EFI_STRING_ID Help, EFI_STRING_ID Second = 0) {
  return Opcode(EFI_IFR_TEXT{.Statement = {Prompt, Help}, .TextTwo = Second});
}

// Questions. `Content` is what belongs to the question: options, defaults, checks.

struct Question {
  EFI_QUESTION_ID Id = 0;
  EFI_STRING_ID Prompt = 0;
  EFI_STRING_ID Help = 0;
  EFI_VARSTORE_ID Store = 0;
  UINT16 Offset = 0;
  UINT8 Flags = 0;

  constexpr EFI_IFR_QUESTION_HEADER Header() const { return {{Prompt, Help}, Id, Store, Offset, Flags}; }
};

constexpr auto Goto(const Question& Asked, EFI_FORM_ID Destination) {
  return Opcode(EFI_IFR_REF{.Question = Asked.Header(), .FormId = Destination});
}

// An action has no effect but its callback, so it always asks for one.
constexpr auto Action(Question Asked) {
  Asked.Flags |= EFI_IFR_FLAG_CALLBACK;
  return Opcode(EFI_IFR_ACTION{.Question = Asked.Header()});
}

constexpr auto Checkbox(const Question& Asked, UINT8 Flags = 0, const auto&... Content) {
  return Statement(Opcode(EFI_IFR_CHECKBOX{.Question = Asked.Header(), .Flags = Flags}), Content...);
}

template <class Number>
struct Limits {
  Number Minimum = 0;
  Number Maximum = 0;
  Number Step = 0;
  UINT8 Display = EFI_IFR_DISPLAY_UINT_DEC;
};

// The head that a numeric and a one-of share.
template <class Layout, class Number>
constexpr auto NumberOpcode(const Question& Asked, const Limits<Number>& Range) {
  const UINT8 Flags = Range.Display | TypeOf<Number>();
  return Opcode(Layout{.Question = Asked.Header(), .Flags = Flags}, Range.Minimum, Range.Maximum, Range.Step);
}

template <class Number>
constexpr auto Numeric(const Question& Asked, const Limits<Number>& Range, const auto&... Content) {
  return Statement(NumberOpcode<EFI_IFR_NUMERIC>(Asked, Range), Content...);
}

template <class Number>
constexpr auto OneOf(const Question& Asked, const auto&... Content) {
  return Scope(NumberOpcode<EFI_IFR_ONE_OF>(Asked, Limits<Number>{}), Content...);
}

template <class Value>
constexpr auto Option(EFI_STRING_ID Name, const Value& Chosen, UINT8 Flags = 0) {
  return Opcode(EFI_IFR_ONE_OF_OPTION{.Option = Name, .Flags = Flags, .Type = TypeOf<Value>()}, Chosen);
}

constexpr auto OrderedList(const Question& Asked, UINT8 MaxContainers, UINT8 Flags, const auto&... Content) {
  return Statement(
      Opcode(EFI_IFR_ORDERED_LIST{.Question = Asked.Header(), .MaxContainers = MaxContainers, .Flags = Flags}),
      Content...);
}

// The sizes are in characters.
constexpr auto String(const Question& Asked, UINT8 MinSize, UINT8 MaxSize, const auto&... Content) {
  return Statement(Opcode(EFI_IFR_STRING{.Question = Asked.Header(), .MinSize = MinSize, .MaxSize = MaxSize}),
                   Content...);
}

constexpr auto Password(const Question& Asked, UINT16 MinSize, UINT16 MaxSize, const auto&... Content) {
  return Statement(Opcode(EFI_IFR_PASSWORD{.Question = Asked.Header(), .MinSize = MinSize, .MaxSize = MaxSize}),
                   Content...);
}

constexpr auto Date(const Question& Asked, UINT8 Flags = 0, const auto&... Content) {
  return Statement(Opcode(EFI_IFR_DATE{.Question = Asked.Header(), .Flags = Flags}), Content...);
}

constexpr auto Time(const Question& Asked, UINT8 Flags = 0, const auto&... Content) {
  return Statement(Opcode(EFI_IFR_TIME{.Question = Asked.Header(), .Flags = Flags}), Content...);
}

template <class Value>
constexpr auto Default(const Value& Initial, EFI_DEFAULT_ID Store = EFI_HII_DEFAULT_CLASS_STANDARD) {
  return Opcode(EFI_IFR_DEFAULT{.DefaultId = Store, .Type = TypeOf<Value>()}, Initial);
}

// Conditions, combined with !, && and ||.

template <std::size_t Size>
struct Condition {
  Bytes<Size> Postfix;
};

template <std::size_t Size>
Condition(std::array<UINT8, Size>) -> Condition<Size>;

inline constexpr Condition kAlways{Bare(EFI_IFR_TRUE_OP)};

constexpr auto Equals(EFI_QUESTION_ID Id, UINT16 Value) {
  return Condition{Opcode(EFI_IFR_EQ_ID_VAL{.QuestionId = Id, .Value = Value})};
}

template <std::size_t Size>
constexpr auto operator!(const Condition<Size>& Operand) {
  return Condition{Join(Operand.Postfix, Bare(EFI_IFR_NOT_OP))};
}

template <std::size_t LeftSize, std::size_t RightSize>
constexpr auto operator&&(const Condition<LeftSize>& Left, const Condition<RightSize>& Right) {
  return Condition{Join(Left.Postfix, Right.Postfix, Bare(EFI_IFR_AND_OP))};
}

template <std::size_t LeftSize, std::size_t RightSize>
constexpr auto operator||(const Condition<LeftSize>& Left, const Condition<RightSize>& Right) {
  return Condition{Join(Left.Postfix, Right.Postfix, Bare(EFI_IFR_OR_OP))};
}

constexpr auto SuppressIf(const auto& When, const auto&... Content) {
  return Scope(Bare(EFI_IFR_SUPPRESS_IF_OP), When.Postfix, Content...);
}

constexpr auto GrayOutIf(const auto& When, const auto&... Content) {
  return Scope(Bare(EFI_IFR_GRAY_OUT_IF_OP), When.Postfix, Content...);
}

// Checks on the question in whose scope they stand.

constexpr auto InconsistentIf(const auto& When, EFI_STRING_ID Error) {
  return Scope(Opcode(EFI_IFR_INCONSISTENT_IF{.Error = Error}), When.Postfix);
}

constexpr auto NoSubmitIf(const auto& When, EFI_STRING_ID Error) {
  return Scope(Opcode(EFI_IFR_NO_SUBMIT_IF{.Error = Error}), When.Postfix);
}

constexpr auto WarningIf(const auto& When, EFI_STRING_ID Warning, UINT8 Seconds = 0) {
  return Scope(Opcode(EFI_IFR_WARNING_IF{.Warning = Warning, .TimeOut = Seconds}), When.Postfix);
}

}  // namespace Ifr
