// The part of a form that is made at run time, and its way into the published form:
//
//   OpcodeStream Page;
//   Page.AppendLabelOpcode(kListLabel);
//   for (const Entry& Each : Entries)
//     Page.AppendActionOpcode(Each.QuestionId, Each.Prompt, Each.Help);
//   TRY(UpdateFormBetweenLabels(HiiHandle, &kFormSetGuid, kListForm, Page));
#pragma once

#include <optional>

#include "lib/base/Vector.h"
#include "lib/hii/Form.h"

// The width of a value in an opcode, by its EFI_IFR_TYPE.
inline constexpr std::array<UINT8, 8> IFR_VALUE_WIDTH_TABLE = {1, 2, 4, 8, 1, 3, 4, 2};

// A stream that once failed to grow stays failed, and passes that on to whatever it is put into. So a page is built
// without checks, and a half-built one is never shown.
class OpcodeStream {
 public:
  EFI_STATUS Status() const { return mStatus; }
  ConstByteSpan Bytes() const { return mBytes; }

  // Whole opcodes, such as the functions of Form.h give.
  void Append(ConstByteSpan Opcodes);
  void AppendOpcodeStream(const OpcodeStream& Other);

  void AppendEndOpcode();
  void AppendLabelOpcode(UINT16 Number);
  void AppendSubtitleOpcode(EFI_STRING_ID Prompt, bool Scope = false);
  void AppendActionOpcode(EFI_QUESTION_ID Id, EFI_STRING_ID Prompt, EFI_STRING_ID Help);
  void AppendGotoOpcode(const Ifr::Question& Asked, EFI_FORM_ID Destination);
  // To the first form of another form set. FormSet may be nullptr, and DevicePath 0.
  void AppendFormsetGotoOpcode(EFI_QUESTION_ID Id, EFI_STRING_ID Prompt, EFI_STRING_ID Help, const EFI_GUID* FormSet,
                               EFI_STRING_ID DevicePath);
  void AppendCheckboxOpcode(const Ifr::Question& Asked, UINT8 Flags = 0);
  void AppendOptionOpcode(EFI_STRING_ID Name, UINT8 Flags, UINT8 Type, UINT64 Value);
  void AppendOneOfOpcode(const Ifr::Question& Asked, UINT8 Flags, const OpcodeStream& Options);
  void AppendOrderedListOpcode(const Ifr::Question& Asked, UINT8 Flags, UINT8 MaxContainers,
                               const OpcodeStream& Options);

 private:
  // Appends an opcode that was laid out at its widest, cut down to Length.
  void AppendShortened(ByteSpan Opcode, UINTN Length);

  Buffer mBytes;
  EFI_STATUS mStatus = EFI_SUCCESS;
};

// Content begins with a label. The rest of it replaces what lies between that label and EndLabel in the form, or
// without an EndLabel is put in after it. A FormSet of nullptr stands for any. A missing form or label is
// EFI_NOT_FOUND, and any failure leaves the form as it was.
EFI_STATUS UpdateFormBetweenLabels(EFI_HII_HANDLE HiiHandle, const EFI_GUID* FormSet, EFI_FORM_ID FormId,
                                   const OpcodeStream& Content, std::optional<UINT16> EndLabel = kEndLabel);

// The first FORM_SET opcode of each form package of the list, one after another; EFI_NOT_FOUND when there is none.
Result<Buffer> CollectFormsetOpcodes(EFI_HII_HANDLE HiiHandle);
