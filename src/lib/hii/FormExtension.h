// The opcodes with which the platform extends the forms language: labels, banner lines and the form-set sub-class.
#pragma once

#include "uefi/hii/Ifr.h"

// Every extension is a GUID opcode with this GUID and then a byte that says which.
inline constexpr EFI_GUID LABEL_OPCODE_GUID = "0F0B1735-87A0-4193-B266-538C38AF48CE"_guid;

enum class ExtensionKind : UINT8 { Label = 0, Banner = 1, SubClass = 4 };

// Marks a place in a form at which opcodes are put in at run time.
struct [[gnu::packed]] LabelExtension {
  static constexpr UINT8 Code = EFI_IFR_GUID_OP;
  static constexpr ExtensionKind Extension = ExtensionKind::Label;

  EFI_IFR_OP_HEADER Header = {};
  EFI_GUID Guid = LABEL_OPCODE_GUID;
  ExtensionKind Kind = Extension;
  UINT16 Number;
};
static_assert(sizeof(LabelExtension) == 21);

// The label that usually closes the changing part of a form.
inline constexpr UINT16 kEndLabel = 0xFFFF;

enum class BannerAlignment : UINT8 { Left, Centre, Right };

// One text of the banner above a front page.
struct [[gnu::packed]] BannerExtension {
  static constexpr UINT8 Code = EFI_IFR_GUID_OP;
  static constexpr ExtensionKind Extension = ExtensionKind::Banner;

  EFI_IFR_OP_HEADER Header = {};
  EFI_GUID Guid = LABEL_OPCODE_GUID;
  ExtensionKind Kind = Extension;
  EFI_STRING_ID Title;
  UINT16 LineNumber;
  BannerAlignment Alignment;
};
static_assert(sizeof(BannerExtension) == 24);

struct [[gnu::packed]] SubClassExtension {
  static constexpr UINT8 Code = EFI_IFR_GUID_OP;
  static constexpr ExtensionKind Extension = ExtensionKind::SubClass;

  EFI_IFR_OP_HEADER Header = {};
  EFI_GUID Guid = LABEL_OPCODE_GUID;
  ExtensionKind Kind = Extension;
  UINT16 SubClass;
};
static_assert(sizeof(SubClassExtension) == 21);

// A form set is a front page when it has this sub-class, or this GUID as its own or as a class.
inline constexpr UINT16 kFrontPageSubClass = 2;
inline constexpr EFI_GUID START_SCREEN_FORMSET_GUID = "9E0C30BC-3F06-4BA6-8288-09179B855DBE"_guid;
