// The opcode builders of a stream. The layouts themselves are those of Form.h.
#include "lib/hii/OpcodeStream.h"

#include "lib/base/Debug.h"

namespace {

// A stream takes memory in multiples of this, so that a long page grows a few times and not once for each opcode.
constexpr UINTN kGrowth = 512;

constexpr UINT8 kQuestionFlags = EFI_IFR_FLAG_READ_ONLY | EFI_IFR_FLAG_CALLBACK | EFI_IFR_FLAG_RESET_REQUIRED;
constexpr UINT8 kOneOfQuestionFlags = kQuestionFlags | EFI_IFR_FLAG_OPTIONS_ONLY;

}  // namespace

void OpcodeStream::Append(ConstByteSpan Opcodes) {
  if (!EFI_ERROR(mStatus))
    mStatus = mBytes.Reserve((mBytes.size() + Opcodes.size() + kGrowth - 1) / kGrowth * kGrowth);
  if (!EFI_ERROR(mStatus))
    mStatus = mBytes.AppendAll(Opcodes);
}

void OpcodeStream::AppendOpcodeStream(const OpcodeStream& Other) {
  ASSERT(&Other != this);
  if (EFI_ERROR(Other.mStatus))
    mStatus = Other.mStatus;
  Append(Other.mBytes);
}

void OpcodeStream::AppendShortened(ByteSpan Opcode, UINTN Length) {
  UINT8& LengthAndScope = Opcode[offsetof(EFI_IFR_OP_HEADER, LengthAndScope)];
  LengthAndScope = (LengthAndScope & EFI_IFR_OP_HEADER::kScope) | Length;
  Append(Opcode.first(Length));
}

void OpcodeStream::AppendEndOpcode() { Append(Ifr::End()); }

void OpcodeStream::AppendLabelOpcode(UINT16 Number) { Append(Ifr::Label(Number)); }

void OpcodeStream::AppendSubtitleOpcode(EFI_STRING_ID Prompt, bool Scope) {
  const auto Subtitle = Ifr::Subtitle(Prompt);
  Append(Scope ? Ifr::Open(Subtitle) : Subtitle);
}

void OpcodeStream::AppendActionOpcode(EFI_QUESTION_ID Id, EFI_STRING_ID Prompt, EFI_STRING_ID Help) {
  Append(Ifr::Action({.Id = Id, .Prompt = Prompt, .Help = Help}));
}

void OpcodeStream::AppendGotoOpcode(const Ifr::Question& Asked, EFI_FORM_ID Destination) {
  ASSERT((Asked.Flags & ~kQuestionFlags) == 0);
  Append(Ifr::Goto(Asked, Destination));
}

void OpcodeStream::AppendFormsetGotoOpcode(EFI_QUESTION_ID Id, EFI_STRING_ID Prompt, EFI_STRING_ID Help,
                                           const EFI_GUID* FormSet, EFI_STRING_ID DevicePath) {
  auto Goto = Ifr::Opcode(EFI_IFR_REF4{.Question = {.Header = {Prompt, Help}, .QuestionId = Id},
                                       .FormSetId = FormSet != nullptr ? *FormSet : EFI_GUID{},
                                       .DevicePath = DevicePath});
  if (DevicePath != 0)
    Append(Goto);
  else
    AppendShortened(Goto, FormSet != nullptr ? sizeof(EFI_IFR_REF3) : sizeof(EFI_IFR_REF));
}

void OpcodeStream::AppendCheckboxOpcode(const Ifr::Question& Asked, UINT8 Flags) {
  ASSERT((Asked.Flags & ~kQuestionFlags) == 0);
  Append(Ifr::Checkbox(Asked, Flags));
}

void OpcodeStream::AppendOptionOpcode(EFI_STRING_ID Name, UINT8 Flags, UINT8 Type, UINT64 Value) {
  ASSERT(Type < IFR_VALUE_WIDTH_TABLE.size());
  Flags &= EFI_IFR_OPTION_DEFAULT | EFI_IFR_OPTION_DEFAULT_MFG;
  auto Option = Ifr::Opcode(EFI_IFR_ONE_OF_OPTION{.Option = Name, .Flags = Flags, .Type = Type}, Value);
  AppendShortened(Option, sizeof(EFI_IFR_ONE_OF_OPTION) + IFR_VALUE_WIDTH_TABLE[Type]);
}

void OpcodeStream::AppendOneOfOpcode(const Ifr::Question& Asked, UINT8 Flags, const OpcodeStream& Options) {
  ASSERT((Asked.Flags & ~kOneOfQuestionFlags) == 0);
  constexpr std::array<UINT64, 3> kNoLimits{};
  auto OneOf = Ifr::Open(Ifr::Opcode(EFI_IFR_ONE_OF{.Question = Asked.Header(), .Flags = Flags}, kNoLimits));
  AppendShortened(OneOf,
                  sizeof(EFI_IFR_ONE_OF) + kNoLimits.size() * IFR_VALUE_WIDTH_TABLE[Flags & EFI_IFR_NUMERIC_SIZE]);
  AppendOpcodeStream(Options);
  AppendEndOpcode();
}

void OpcodeStream::AppendOrderedListOpcode(const Ifr::Question& Asked, UINT8 Flags, UINT8 MaxContainers,
                                           const OpcodeStream& Options) {
  Append(Ifr::Open(Ifr::OrderedList(Asked, MaxContainers, Flags)));
  AppendOpcodeStream(Options);
  AppendEndOpcode();
}
