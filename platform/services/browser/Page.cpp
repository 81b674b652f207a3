// Turns the visible statements of a form, with their values and options, into display records.
#include "platform/services/browser/Page.h"

namespace {

bool IsOffered(const Layout& Set, const Detail& Each) {
  return Each.Opcode.Code() == EFI_IFR_ONE_OF_OPTION_OP && !Set.IsHidden(Each.Condition);
}

}  // namespace

bool MatchesOptions(const Layout& Set, const Statement& Asked) {
  const bool IsList = Asked.Code() == EFI_IFR_ORDERED_LIST_OP;
  if (!IsList && Asked.Code() != EFI_IFR_ONE_OF_OP)
    return true;
  UINTN Elements = 0;
  for (ConstByteSpan Rest = Asked.Value(); !Rest.empty(); Rest = Rest.subspan(Asked.ElementWidth), ++Elements) {
    const UINT64 Number = NumberIn(Rest.first(Asked.ElementWidth));
    if (IsList && Number == 0)
      return std::count_if(Asked.Details.begin(), Asked.Details.end(),
                           [&](const Detail& Each) { return IsOffered(Set, Each); }) == static_cast<INTN>(Elements);
    if (std::none_of(Asked.Details.begin(), Asked.Details.end(),
                     [&](const Detail& Each) { return IsOffered(Set, Each) && NumberIn(Each.Value()) == Number; }))
      return false;
  }
  return true;
}

Page::Page(FormSet& Set, const EFI_SCREEN_DESCRIPTOR* Rectangle)
    : DisplayFormRecord{.Screen = Rectangle, .FormSetGuid = Set.Parsed().Guid(), .HiiHandle = Set.HiiHandle()},
      mSet(Set) {
  PlatListInit(Statements);
  PlatListInit(FormSetStatements);
  PlatListInit(HotKeys);
}

Statement* Page::SourceOf(const DisplayStatementRecord* Record) {
  return Record != nullptr ? static_cast<const Row*>(Record)->Source : nullptr;
}

Result<DisplayStatementRecord*> Page::AddRecord(const HiiOpcode& Opcode) {
  TRY(mRows.Append(TRY(Make<Row>())));
  Row& New = *mRows.back();
  New.OpCode = Opcode.Get();
  PlatListInit(New.NestedStatements);
  PlatListInit(New.Options);
  return &New;
}

EFI_STATUS Page::Fill(const Form& Shown, const Statement* Highlight, const List<HotKey>& Keys) {
  Layout& Set = mSet.Parsed();
  FormId = Shown.Id;
  Title = Shown.Title;
  Attribute = Shown.Modal ? kModal : 0;
  SettingChanged = mSet.IsChanged();
  for (const HiiOpcode& Opcode : Set.Heading)
    PlatListInsertTail(FormSetStatements, TRY(AddRecord(Opcode))->Link);

  Row* Outer = nullptr;
  for (Statement& Each : Set.StatementsOf(Shown)) {
    if (Set.IsHidden(Each.Condition))
      continue;
    Row& New = static_cast<Row&>(*TRY(AddRecord(Each.Opcode)));
    TRY(Describe(New, Each));
    PlatListInsertTail(Each.Nested && Outer != nullptr ? Outer->NestedStatements : Statements, New.Link);
    if (!Each.Nested)
      Outer = &New;
    if (&Each == Highlight && New.Attribute == 0)
      Highlighted = &New;
  }

  for (const HotKey& Each : Keys)
    TRY(mKeys.Append(
        {.Key = &Each.Key, .Action = Each.Action, .DefaultId = Each.DefaultId, .HelpText = Each.HelpText.Get()}));
  for (DisplayHotKeyRecord& Each : mKeys)
    PlatListInsertTail(HotKeys, Each.Link);
  return EFI_SUCCESS;
}

EFI_STATUS Page::Describe(Row& New, Statement& Source) {
  New.Source = &Source;
  New.SettingChanged = Source.IsChanged();
  New.Attribute = (mSet.Parsed().IsGrey(Source.Condition) || Source.IsStranded() ? Row::kGrey : 0) |
                  (Source.Locked ? Row::kLocked : 0) | (Source.Has(EFI_IFR_FLAG_READ_ONLY) ? Row::kReadOnly : 0);

  QuestionValue& Value = New.CurrentValue;
  Value.Type = Source.Type;
  if (Source.Type == EFI_IFR_TYPE_STRING || Source.Type == EFI_IFR_TYPE_BUFFER) {
    // A stored text may fill its field; the engine gets a terminator too. It never gets a password.
    TRY(New.Shown.Resize(Source.Width + (Source.Type == EFI_IFR_TYPE_STRING ? sizeof(CHAR16) : 0)));
    if (Source.Code() != EFI_IFR_PASSWORD_OP)
      AssignBytes(New.Shown, Source.Value());
    Value.Buffer = New.Shown.data();
    Value.BufferLength = New.Shown.size();
  } else {
    AssignBytes(BytesOf(Value.Value), Source.Value());
  }

  New.CheckPassword = [](DisplayFormRecord* Whole, DisplayStatementRecord* Record, const CHAR16* Password) {
    return Password != nullptr ? static_cast<Page*>(Whole)->mSet.CheckPassword(*SourceOf(Record), Password)
                               : EFI_SUCCESS;
  };
  return AddOptions(New, Source);
}

EFI_STATUS Page::AddOptions(Row& New, const Statement& Source) {
  // With options the engine would offer the same repair again and again, and the user could never leave.
  if ((Source.RepairRefused || Source.IsStranded()) && !MatchesOptions(mSet.Parsed(), Source)) {
    New.Attribute |= Row::kGrey;
    return EFI_SUCCESS;
  }
  for (const Detail& Each : Source.Details)
    if (IsOffered(mSet.Parsed(), Each))
      TRY(New.Choices.Append({.OpCode = Each.Opcode.As<EFI_IFR_ONE_OF_OPTION>()}));
  for (DisplayOptionRecord& Each : New.Choices)
    PlatListInsertTail(New.Options, Each.Link);
  return EFI_SUCCESS;
}
