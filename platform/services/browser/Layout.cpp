// Reads a form set's opcodes in one pass, keeping track of the scopes that are open.
#include "platform/services/browser/Layout.h"

#include "lib/hii/Hii.h"
#include "lib/hii/OpcodeStream.h"

namespace {

constexpr UINTN kDeepestScope = 32;
constexpr UINTN kLimitsPerNumeric = 3;                           // minimum, maximum and step
constexpr UINTN kLongestText = MAX_UINT16 / sizeof(CHAR16) - 1;  // The display engine counts its bytes in 16 bits.

// Fills in what a question's kind says of its value. It is false for any other opcode.
bool DescribeQuestion(Statement& New) {
  const HiiOpcode& Opcode = New.Opcode;
  const auto Holds = [&](const auto* Fixed, UINT8 Type, UINTN Width) {
    New.Question = &Fixed->Question;
    New.Type = Type;
    New.Width = Width;
    return true;
  };
  const auto HoldsNumber = [&](const auto* Fixed, UINTN Limits) {
    const UINT8 Type = Fixed->Flags & EFI_IFR_NUMERIC_SIZE;
    New.ElementWidth = IFR_VALUE_WIDTH_TABLE[Type];
    return Opcode.Bytes.size() >= sizeof *Fixed + Limits * New.ElementWidth && Holds(Fixed, Type, New.ElementWidth);
  };

  if (const auto* Fixed = Opcode.As<EFI_IFR_NUMERIC>())
    return HoldsNumber(Fixed, kLimitsPerNumeric);
  if (const auto* Fixed = Opcode.As<EFI_IFR_ONE_OF>())
    return HoldsNumber(Fixed, 0);
  if (const auto* Fixed = Opcode.As<EFI_IFR_CHECKBOX>())
    return Holds(Fixed, EFI_IFR_TYPE_BOOLEAN, sizeof(BOOLEAN));
  if (const auto* Fixed = Opcode.As<EFI_IFR_STRING>())
    return Holds(Fixed, EFI_IFR_TYPE_STRING, Fixed->MaxSize * sizeof(CHAR16));
  if (const auto* Fixed = Opcode.As<EFI_IFR_PASSWORD>())
    return Fixed->MaxSize <= kLongestText && Holds(Fixed, EFI_IFR_TYPE_STRING, Fixed->MaxSize * sizeof(CHAR16));
  if (const auto* Fixed = Opcode.As<EFI_IFR_DATE>())
    return Holds(Fixed, EFI_IFR_TYPE_DATE, sizeof(EFI_HII_DATE));
  if (const auto* Fixed = Opcode.As<EFI_IFR_TIME>())
    return Holds(Fixed, EFI_IFR_TYPE_TIME, sizeof(EFI_HII_TIME));
  if (const auto* Fixed = Opcode.As<EFI_IFR_ORDERED_LIST>())
    return Holds(Fixed, EFI_IFR_TYPE_BUFFER, 0);  // Its first option tells the width.
  if (const auto* Fixed = Opcode.As<EFI_IFR_ACTION_1>())
    return Holds(Fixed, EFI_IFR_TYPE_ACTION, 0);
  if (const auto* Fixed = Opcode.As<EFI_IFR_REF5>())
    return Holds(Fixed, EFI_IFR_TYPE_REF, 0);
  return false;
}

template <class... Layouts>
bool IsOneOf(const HiiOpcode& Opcode) {
  return ((Opcode.As<Layouts>() != nullptr) || ...);
}

// Whether the question can hold the option's value. In an ordered list a 0 marks the end.
bool AdmitOption(Statement& Asked, const Detail& Option) {
  const UINT8 Type = Option.Opcode.As<EFI_IFR_ONE_OF_OPTION>()->Type;
  if (Type > EFI_IFR_TYPE_BOOLEAN || Option.Value().size() < IFR_VALUE_WIDTH_TABLE[Type])
    return false;
  const auto* const List = Asked.Opcode.As<EFI_IFR_ORDERED_LIST>();
  if (List == nullptr)
    return PlatMemIsZero(Option.Value().subspan(std::min(Asked.Width, Option.Value().size())));
  if (Type == EFI_IFR_TYPE_BOOLEAN || PlatMemIsZero(Option.Value()))
    return false;
  if (Asked.ElementWidth == 0) {
    Asked.ElementWidth = Option.Value().size();
    Asked.Width = Asked.ElementWidth * List->MaxContainers;
  }
  return Asked.ElementWidth == Option.Value().size();
}

class Parser {
 public:
  explicit Parser(Layout& Parsed) : mParsed(Parsed) {}

  // Opcodes begins with the form set's own.
  EFI_STATUS Read(ConstByteSpan Opcodes) {
    for (auto Position = Records<HiiOpcode>(Opcodes).begin(); Position != std::default_sentinel; ++Position) {
      const HiiOpcode Opcode = *Position;
      if (Opcode.Code() == EFI_IFR_END_OP) {
        --mDepth;
      } else {
        const Scope Inner = TRY(Take(Opcode, Position.Rest().subspan(Opcode.Bytes.size())));
        if (Opcode.Scope() && ++mDepth == kDeepestScope)
          return EFI_UNSUPPORTED;
        if (Opcode.Scope())
          mScopes[mDepth] = Inner;
      }
      if (mDepth == 0)
        break;
    }
    return EFI_SUCCESS;
  }

 private:
  struct Scope {
    bool InForm = false;
    UINTN Statement = kNone;
    UINTN Condition = kNone;
  };

  // Gives the scope that the opcode opens, should it open one.
  Result<Scope> Take(const HiiOpcode& Opcode, ConstByteSpan Following) {
    Scope Here = mScopes[mDepth];
    const UINT8 Code = Opcode.Code();
    if (Code == EFI_IFR_SUPPRESS_IF_OP || Code == EFI_IFR_DISABLE_IF_OP || Code == EFI_IFR_GRAY_OUT_IF_OP) {
      TRY(mParsed.Conditions.Append({Here.Condition, Code != EFI_IFR_GRAY_OUT_IF_OP, Following}));
      Here.Condition = mParsed.Conditions.size() - 1;
    } else if (!Here.InForm) {
      TRY(TakeOutsideForms(Opcode, Here));
    } else if (Code == EFI_IFR_MODAL_TAG_OP) {
      mParsed.Forms.back().Modal = true;
    } else if (Statement New{.Opcode = Opcode, .Condition = Here.Condition, .Nested = Here.Statement != kNone};
               DescribeQuestion(New) ||
               IsOneOf<EFI_IFR_SUBTITLE, EFI_IFR_TEXT, EFI_IFR_RESET_BUTTON, EFI_IFR_GUID>(Opcode)) {
      TRY(mParsed.Statements.Append(std::move(New)));
      ++mParsed.Forms.back().Count;
      if (Code != EFI_IFR_GUID_OP)
        Here.Statement = mParsed.Statements.size() - 1;
    } else if (Here.Statement != kNone) {
      TRY(TakeDetail(mParsed.Statements[Here.Statement], {Opcode, Here.Condition, Following}));
    }
    return Here;
  }

  EFI_STATUS TakeOutsideForms(const HiiOpcode& Opcode, Scope& Here) {
    if (mDepth == 0 || IsOneOf<EFI_IFR_GUID>(Opcode))
      return mParsed.Heading.Append(Opcode);
    if (IsOneOf<EFI_IFR_VARSTORE>(Opcode))
      return mParsed.Stores.Append(Opcode);
    if (const auto* Fixed = Opcode.As<EFI_IFR_FORM>()) {
      Here.InForm = true;
      return mParsed.Forms.Append({Fixed->FormId, Fixed->FormTitle, Here.Condition, mParsed.Statements.size()});
    }
    return EFI_SUCCESS;
  }

  static EFI_STATUS TakeDetail(Statement& Owner, const Detail& New) {
    if (New.Opcode.Code() == EFI_IFR_LOCKED_OP)
      Owner.Locked = true;
    if (const auto* Refresh = New.Opcode.As<EFI_IFR_REFRESH>())
      Owner.RefreshSeconds = Refresh->RefreshInterval;
    const bool Belongs =
        IsOneOf<EFI_IFR_ONE_OF_OPTION>(New.Opcode)
            ? AdmitOption(Owner, New)
            : IsOneOf<EFI_IFR_DEFAULT, EFI_IFR_INCONSISTENT_IF, EFI_IFR_NO_SUBMIT_IF, EFI_IFR_WARNING_IF>(New.Opcode);
    return Belongs ? Owner.Details.Append(New) : EFI_SUCCESS;
  }

  Layout& mParsed;
  std::array<Scope, kDeepestScope> mScopes;
  UINTN mDepth = 0;
};

// The opcodes from the wanted form set's own to the end of its package.
Result<ConstByteSpan> FindFormSet(ConstByteSpan List, const EFI_GUID* Wanted) {
  for (const HiiPackage Package : TRY(PackagesOf(List))) {
    if (Package.Type() != EFI_HII_PACKAGE_FORMS)
      continue;
    for (const HiiOpcode Opcode : TRY(OpcodesOf(Package.Data()))) {
      const auto* const Set = Opcode.As<EFI_IFR_FORM_SET>();
      if (Set != nullptr && (Wanted == nullptr || Set->Guid == *Wanted || Opcode.HasClass(*Wanted)))
        return Package.Data().subspan(Opcode.Bytes.data() - Package.Data().data());
    }
  }
  return Failure(EFI_NOT_FOUND);
}

}  // namespace

UINT64 NumberIn(ConstByteSpan Bytes) {
  UINT64 Number = 0;
  AssignBytes(BytesOf(Number), Bytes);
  return Number;
}

ConstByteSpan Detail::Value() const {
  const auto* const Option = Opcode.As<EFI_IFR_ONE_OF_OPTION>();
  const UINT8 Type = Option != nullptr ? Option->Type : Opcode.As<EFI_IFR_DEFAULT>()->Type;
  const ConstByteSpan Rest =
      Option != nullptr ? Opcode.After<EFI_IFR_ONE_OF_OPTION>() : Opcode.After<EFI_IFR_DEFAULT>();
  // Some forms give every value the room of the widest.
  return Type < IFR_VALUE_WIDTH_TABLE.size() ? Rest.first(std::min<UINTN>(IFR_VALUE_WIDTH_TABLE[Type], Rest.size()))
                                             : Rest;
}

Result<Layout> Layout::Parse(EFI_HII_HANDLE HiiHandle, const EFI_GUID* Wanted) {
  Layout New;
  New.PackageList = TRY(ExportPackageList(HiiHandle));
  TRY(Parser(New).Read(TRY(FindFormSet(New.PackageList, Wanted))));
  for (Statement& Each : New.Statements)
    if (Each.Id() != 0)
      TRY(New.QuestionsById.Append(&Each));
  std::sort(New.QuestionsById.begin(), New.QuestionsById.end(), [](const Statement* First, const Statement* Second) {
    return First->Id() != Second->Id() ? First->Id() < Second->Id() : First < Second;
  });
  return New;
}

Form* Layout::FindForm(EFI_FORM_ID Id) {
  for (Form& Each : Forms)
    if (Id == 0 || Each.Id == Id)
      return &Each;
  return nullptr;
}

Statement* Layout::FindQuestion(EFI_QUESTION_ID Id) {
  Statement** const Found = std::partition_point(QuestionsById.begin(), QuestionsById.end(),
                                                 [Id](const Statement* Each) { return Each->Id() < Id; });
  return Found != QuestionsById.end() && (*Found)->Id() == Id ? *Found : nullptr;
}
