// A form set taken apart into its forms, statements and conditions.
#pragma once

#include "lib/hii/Packages.h"
#include "platform/services/browser/Store.h"

// Stands where a statement or a condition has none around it.
inline constexpr UINTN kNone = MAX_UINTN;

// The scope of a suppress-if, disable-if or gray-out-if.
struct Condition {
  UINTN Outer;
  bool Hides;
  ConstByteSpan Expression;  // and all that follows it

  // With those around it, as last evaluated.
  bool Hidden = false;
  bool Grey = false;
};

// An option, a default or a check in the scope of a question.
struct Detail {
  // What follows an option's or a default's fixed part.
  ConstByteSpan Value() const;

  HiiOpcode Opcode;
  UINTN Condition;
  ConstByteSpan Expression;  // of a check, and all that follows it
};

struct Statement {
  UINT8 Code() const { return Opcode.Code(); }
  EFI_QUESTION_ID Id() const { return Question != nullptr ? Question->QuestionId : 0; }
  bool Has(UINT8 Flag) const { return Question != nullptr && (Question->Flags & Flag) != 0; }

  // Whether the value's place is out of reach. Such a question is shown grey, since an edit would be lost.
  bool IsStranded() const { return Question != nullptr && Question->VarStoreId != 0 && !Own.empty(); }

  ConstByteSpan Value() const { return Edited; }
  bool IsChanged() const { return !SameBytes(Edited, Saved); }

  HiiOpcode Opcode;
  const EFI_IFR_QUESTION_HEADER* Question = nullptr;
  UINTN Condition = kNone;
  bool Nested = false;
  bool Locked = false;
  UINT8 RefreshSeconds = 0;
  Vector<Detail> Details;

  UINT8 Type = EFI_IFR_TYPE_OTHER;
  UINTN Width = 0;
  UINTN ElementWidth = 0;  // of a number, or of each one in an ordered list

  // Places in a store, or else both in Own.
  ByteSpan Edited;
  ByteSpan Saved;
  ValueBuffer Own;

  bool RepairRefused = false;
};

struct Form {
  EFI_FORM_ID Id;
  EFI_STRING_ID Title;
  UINTN Condition;
  UINTN First;  // of its statements
  UINTN Count = 0;
  bool Modal = false;
};

struct Layout {
  // The first form set of the package list that has Wanted as its GUID or as a class, or for nullptr the first of all.
  // Opcodes that are unknown or too short are passed over.
  static Result<Layout> Parse(EFI_HII_HANDLE HiiHandle, const EFI_GUID* Wanted);

  const EFI_GUID& Guid() const { return Heading.front().As<EFI_IFR_FORM_SET>()->Guid; }

  // These give nullptr where there is none. Form 0 is the first.
  Form* FindForm(EFI_FORM_ID Id);
  Statement* FindQuestion(EFI_QUESTION_ID Id);

  std::span<Statement> StatementsOf(const Form& Shown) {
    return std::span(Statements).subspan(Shown.First, Shown.Count);
  }
  bool IsHidden(UINTN Index) const { return Index != kNone && Conditions[Index].Hidden; }
  bool IsGrey(UINTN Index) const { return Index != kNone && Conditions[Index].Grey; }

  Buffer PackageList;         // Every opcode below lies in here.
  Vector<HiiOpcode> Heading;  // The form set's own opcode, then the GUID opcodes outside its forms.
  Vector<HiiOpcode> Stores;
  Vector<Form> Forms;
  Vector<Statement> Statements;
  Vector<Condition> Conditions;  // Each comes after those around it.
  Vector<Statement*> QuestionsById;
};

// A number of any width up to 64 bits.
UINT64 NumberIn(ConstByteSpan Bytes);
