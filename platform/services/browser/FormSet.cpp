// Binds questions to their stores, calls their owner back, and saves or discards what has changed.
#include "platform/services/browser/FormSet.h"

#include "lib/base/Function.h"
#include "lib/base/Protocol.h"
#include "lib/base/Strings.h"
#include "lib/hii/Hii.h"
#include "uefi/protocol/FormDisplay.h"

bool gResetRequired;

namespace {

constinit LIST_ENTRY mOpenSets{&mOpenSets, &mOpenSets};  // the latest first

EFI_STATUS AssignString(ByteSpan Field, EFI_HII_HANDLE HiiHandle, EFI_STRING_ID Id) {
  if (Id == 0)
    return EFI_NOT_FOUND;
  Text String = TRY(LookupHiiString(HiiHandle, Id));
  AssignBytes(Field, BytesOfElements(String));
  WipeBytes(BytesOfElements(std::span(String.begin(), String.size())));
  return EFI_SUCCESS;
}

TextView TextIn(ConstByteSpan Field) {
  const auto Characters = ViewAsArray<CHAR16>(Field);
  return BoundedView(Characters.data(), Characters.size());
}

}  // namespace

FormSet::FormSet(EFI_HII_HANDLE HiiHandle, const Event& Updated) : mHiiHandle(HiiHandle), mUpdated(Updated) {
  PlatListInsertHead(mOpenSets, Link);
}

Result<Owned<FormSet>> FormSet::Open(EFI_HII_HANDLE HiiHandle, const EFI_GUID* Guid, const Event& Updated) {
  Owned<FormSet> New = TRY(Make<FormSet>(HiiHandle, Updated));
  TRY(New->Load(Guid));
  return New;
}

void FormSet::NoteUpdate(EFI_HII_HANDLE HiiHandle) {
  for (FormSet& Set : ListOf<FormSet>(mOpenSets)) {
    if (Set.mHiiHandle == HiiHandle) {
      Set.mStale = true;
      Set.mUpdated.Signal();
    }
  }
}

EFI_STATUS FormSet::Exchange(UINTN* Size, CHAR16* Data, bool Retrieve, const EFI_GUID* Guid, const CHAR16* Name) {
  for (const FormSet& Set : ListOf<FormSet>(mOpenSets))
    for (const Owned<Store>& Each : Set.mStores)
      if ((Guid == nullptr || Each->Guid == *Guid) && (Name == nullptr || Each->Name == Name))
        return Retrieve ? Each->Read(Size, Data) : Each->Write(Data, Set.mEditing);
  return EFI_NOT_FOUND;
}

EFI_HANDLE FormSet::Driver() const {
  EFI_HANDLE Handle = nullptr;
  return EFI_ERROR(gHiiDatabase->GetPackageListHandle(gHiiDatabase, mHiiHandle, &Handle)) ? nullptr : Handle;
}

// It is looked up for each use, since any callback may stop the driver.
Result<EFI_HII_CONFIG_ACCESS_PROTOCOL*> FormSet::Owner() const {
  const auto Access = HandleProtocol<EFI_HII_CONFIG_ACCESS_PROTOCOL>(Driver());
  return Access ? Access : Failure(EFI_UNSUPPORTED);
}

EFI_STATUS FormSet::Refresh() { return mStale ? Load(&mParsed.Guid()) : EFI_SUCCESS; }

EFI_STATUS FormSet::Load(const EFI_GUID* Guid) {
  mStale = false;  // The owner may update the forms again while it is asked for its values.
  Finally TryAgain([this] { mStale = true; });
  Layout New = TRY(Layout::Parse(mHiiHandle, Guid));
  TRY(Bind(New));
  mParsed = std::move(New);
  TryAgain.Dismiss();
  return EFI_SUCCESS;
}

// A store outlives the layout that declared it, so edits survive an update of the forms.
Result<Store*> FormSet::StoreFor(const HiiOpcode& Declaration) {
  const auto* const Fixed = Declaration.As<EFI_IFR_VARSTORE>();
  const auto Letters = ViewAsArray<CHAR8>(Declaration.After<EFI_IFR_VARSTORE>());
  Text Name = TRY(PlatAsciiToStr(BoundedView(Letters.data(), Letters.size())));
  for (const Owned<Store>& Each : mStores)
    if (Each->Guid == Fixed->Guid && Each->Name == Name && Each->Saved.size() == Fixed->Size)
      return Each.Get();

  TRY(mStores.Append(TRY(Store::Create(Fixed->Guid, std::move(Name), Fixed->Size, Driver()))));
  Store* const New = mStores.back().Get();
  if (const auto Access = Owner(); Access && New->Extract(**Access) == EFI_OUT_OF_RESOURCES)
    return Failure(EFI_OUT_OF_RESOURCES);
  return New;
}

EFI_STATUS FormSet::Bind(Layout& New) {
  for (const HiiOpcode& Declaration : New.Stores) {
    Store* const Home = TRY(StoreFor(Declaration));
    const EFI_VARSTORE_ID Id = Declaration.As<EFI_IFR_VARSTORE>()->VarStoreId;
    for (Statement& Each : New.Statements) {
      if (Each.Width == 0 || Each.Question->VarStoreId != Id || Id == 0 || !Home->Loaded)
        continue;
      Each.Edited = Slice(ByteSpan(Home->Edited), Each.Question->VarOffset, Each.Width).value_or(ByteSpan());
      Each.Saved = Slice(ByteSpan(Home->Saved), Each.Question->VarOffset, Each.Width).value_or(ByteSpan());
    }
  }

  for (Statement& Each : New.Statements) {
    const Statement* const Before = mParsed.FindQuestion(Each.Id());
    Each.RepairRefused = Before != nullptr && Before->RepairRefused;
    if (Each.Edited.size() == Each.Width)
      continue;
    TRY(Each.Own.Resize(Each.Width));
    Each.Edited = Each.Saved = Each.Own;
    if (Before != nullptr && Before->Code() == Each.Code())
      AssignBytes(Each.Own, Before->Own);
    else
      FindDefault(Each, EFI_HII_DEFAULT_CLASS_STANDARD, Each.Own);
  }
  return EFI_SUCCESS;
}

bool FormSet::IsChanged() const {
  return std::any_of(mParsed.Statements.begin(), mParsed.Statements.end(),
                     [](const Statement& Each) { return Each.IsChanged(); });
}

Result<EFI_BROWSER_ACTION_REQUEST> FormSet::Call(EFI_BROWSER_ACTION Action, const Statement& Asked, ByteSpan Value) {
  if (!Asked.Has(EFI_IFR_FLAG_CALLBACK))
    return Failure(EFI_UNSUPPORTED);
  auto* const Access = TRY(Owner());
  const bool IsText = Asked.Type == EFI_IFR_TYPE_STRING;
  // An ordered list's elements take the place of the value, however many they are.
  ValueBuffer Room =
      TRY(ValueBuffer::Of(std::max<UINTN>(Value.size(), sizeof(EFI_IFR_TYPE_VALUE)), IsText ? ByteSpan() : Value));
  auto* const Passed = reinterpret_cast<EFI_IFR_TYPE_VALUE*>(Room.data());
  if (IsText)
    Passed->string = mTextCarrier = TRY(StoreHiiString(mHiiHandle, mTextCarrier, TextIn(Value)));
  const Finally Forget([&] {
    if (Asked.Code() == EFI_IFR_PASSWORD_OP)
      StoreHiiString(mHiiHandle, mTextCarrier, u"");
  });

  EFI_BROWSER_ACTION_REQUEST Request = EFI_BROWSER_ACTION_REQUEST_NONE;
  TRY(Access->Callback(Access, Action, Asked.Id(), Asked.Type, Passed, &Request));
  if (!IsText)
    AssignBytes(Value, Room);
  else if (AssignString(Value, mHiiHandle, Passed->string) == EFI_OUT_OF_RESOURCES)
    return Failure(EFI_OUT_OF_RESOURCES);
  return Request;
}

void FormSet::Tell(EFI_BROWSER_ACTION Action, const Statement& Asked) {
  if (auto Copy = ValueBuffer::CopyOf(Asked.Value()))
    Call(Action, Asked, *Copy);
}

void FormSet::Retrieve(Statement& Asked) {
  if (auto Copy = ValueBuffer::CopyOf(Asked.Value());
      Copy && !Asked.IsChanged() && Call(EFI_BROWSER_ACTION_RETRIEVE, Asked, *Copy)) {
    AssignBytes(Asked.Edited, *Copy);
    AssignBytes(Asked.Saved, *Copy);
  }
}

EFI_STATUS FormSet::Propose(Statement& Asked, ConstByteSpan New) {
  const ScopedValue Editing(mEditing, true);
  ValueBuffer Value = TRY(ValueBuffer::Of(Asked.Width, New));
  if (const EFI_STATUS Status = StatusOf(Call(EFI_BROWSER_ACTION_CHANGING, Asked, Value)); IsRefusal(Status))
    return Status;
  AssignBytes(Asked.Edited, Value);
  return EFI_SUCCESS;
}

Result<EFI_BROWSER_ACTION_REQUEST> FormSet::Confirm(Statement& Asked, ConstByteSpan Old) {
  const ScopedValue Editing(mEditing, true);
  auto Value = ValueBuffer::CopyOf(Asked.Value());
  const auto Request = Value ? Call(EFI_BROWSER_ACTION_CHANGED, Asked, *Value) : Failure(Value.error());
  if (IsRefusal(StatusOf(Request))) {
    AssignBytes(Asked.Edited, Old);
    return Request;
  }
  if (Asked.Question->VarStoreId == 0)  // There is no saving to wait for.
    NoteEffect(Asked);
  return Request.value_or(EFI_BROWSER_ACTION_REQUEST_NONE);
}

EFI_STATUS FormSet::CheckPassword(const Statement& Asked, TextView Password) {
  ValueBuffer Tried = TRY(ValueBuffer::Of(Asked.Width, BytesOfElements(Password)));
  const EFI_STATUS Verdict = StatusOf(Call(EFI_BROWSER_ACTION_CHANGING, Asked, Tried));
  if (Verdict != EFI_UNSUPPORTED)
    return !EFI_ERROR(Verdict) || Verdict == EFI_NOT_AVAILABLE_YET ? Verdict : EFI_NOT_READY;
  if (Asked.Question->VarStoreId == 0 && !Asked.Has(EFI_IFR_FLAG_CALLBACK))
    return EFI_UNSUPPORTED;
  return TextIn(Asked.Value()) == Password ? EFI_SUCCESS : EFI_NOT_READY;
}

// A default opcode counts before an option's or a check box's flag.
bool FormSet::FindDefault(const Statement& Asked, EFI_DEFAULT_ID Id, ByteSpan Value) const {
  for (const Detail& Each : Asked.Details) {
    const auto* const Default = Each.Opcode.As<EFI_IFR_DEFAULT>();
    if (Default == nullptr || Default->DefaultId != Id || Each.Value().empty())
      continue;
    if (Asked.Type == EFI_IFR_TYPE_STRING)
      return !EFI_ERROR(AssignString(Value, mHiiHandle, NumberIn(Each.Value())));
    AssignBytes(Value, Each.Value());
    return true;
  }

  if (Id != EFI_HII_DEFAULT_CLASS_STANDARD && Id != EFI_HII_DEFAULT_CLASS_MANUFACTURING)
    return false;
  const bool Standard = Id == EFI_HII_DEFAULT_CLASS_STANDARD;
  if (const auto* Box = Asked.Opcode.As<EFI_IFR_CHECKBOX>()) {
    Value[0] = (Box->Flags & (Standard ? EFI_IFR_CHECKBOX_DEFAULT : EFI_IFR_CHECKBOX_DEFAULT_MFG)) != 0;
    return true;
  }
  for (const Detail& Each : Asked.Details) {
    const auto* const Option = Each.Opcode.As<EFI_IFR_ONE_OF_OPTION>();
    if (Asked.Code() == EFI_IFR_ONE_OF_OP && Option != nullptr &&
        (Option->Flags & (Standard ? EFI_IFR_OPTION_DEFAULT : EFI_IFR_OPTION_DEFAULT_MFG)) != 0) {
      AssignBytes(Value, Each.Value());
      return true;
    }
  }
  return false;
}

// Each default is a change like any other, since owners keep state of their own in step with the values.
void FormSet::LoadDefaults(EFI_DEFAULT_ID Id) {
  for (Statement& Each : mParsed.Statements) {
    if (Each.Width == 0 || Each.Code() == EFI_IFR_PASSWORD_OP || Each.Has(EFI_IFR_FLAG_READ_ONLY) || Each.Locked ||
        Each.IsStranded())
      continue;
    const auto Old = ValueBuffer::CopyOf(Each.Value());
    auto New = ValueBuffer::CopyOf(Each.Value());
    if (!Old || !New)
      return;
    // Owners that answer every action with success leave the value as it is.
    if (!Call(EFI_BROWSER_ACTION_DEFAULT_STANDARD + Id, Each, *New) || SameBytes(*New, *Old))
      FindDefault(Each, Id, *New);
    if (!SameBytes(*New, *Old) && !EFI_ERROR(Propose(Each, *New)))
      Confirm(Each, *Old);
  }
}

void FormSet::NoteEffect(const Statement& Changed) {
  gResetRequired |= Changed.Has(EFI_IFR_FLAG_RESET_REQUIRED);
  NeedsReconnect |= Changed.Has(EFI_IFR_FLAG_RECONNECT_REQUIRED);
}

EFI_STATUS FormSet::SubmitStore(Store& Each) {
  if (Each.NeedsRouting())
    TRY(Each.Route(*TRY(Owner())));
  // Saving may clear fields, such as the ticks of entries that it deletes: saved again, they would hit other entries.
  if (const auto Access = Owner())
    Each.Extract(**Access);
  for (const FormSet& Other : ListOf<FormSet>(mOpenSets))
    for (const Owned<Store>& Twin : Other.mStores)
      if (&Other != this && Twin->Header == Each.Header && Twin->Saved.size() == Each.Saved.size())
        Twin->Rebase(Each.Saved);
  return EFI_SUCCESS;
}

EFI_STATUS FormSet::Submit() {
  Vector<const Statement*> Changed;
  for (const Statement& Each : mParsed.Statements)
    if (Each.IsChanged())
      TRY(Changed.Append(&Each));

  EFI_STATUS Status = EFI_SUCCESS;
  for (const Owned<Store>& Each : mStores)
    if (Each->Loaded && !EFI_ERROR(Status))
      Status = SubmitStore(*Each);
  for (const Statement* Each : Changed) {
    if (!Each->IsChanged()) {
      NoteEffect(*Each);
      Tell(EFI_BROWSER_ACTION_SUBMITTED, *Each);
    }
  }
  return Status;
}

void FormSet::Discard(const Form& Only) {
  for (const Statement& Each : mParsed.StatementsOf(Only))
    AssignBytes(Each.Edited, Each.Saved);
}

void FormSet::Discard() {
  for (const Owned<Store>& Each : mStores)
    AssignBytes(Each->Edited, Each->Saved);
}
