// Keeping the variable store and its copy in memory in step.
#include "shell/core/Environment.h"

#include "lib/base/Strings.h"
#include "lib/base/Variable.h"
#include "shell/core/ShellState.h"

namespace {

constexpr TextView kProtectedNames[] = {
    u"cwd", u"lasterror", u"profiles", u"uefishellsupport", u"uefishellversion", u"uefiversion"};

// What every shell keeps of its own, and writes as it starts. "lasterror" follows every command anyway.
constexpr const CHAR16* kOwnNames[] = {
    u"cwd", u"nonesting", u"path", u"profiles", u"uefishellsupport", u"uefishellversion", u"uefiversion"};

constinit ShellVariables mVariables;

// A variable byte for byte, for another program may have stored something other than text.
struct StoredVariable {
  Text Name;
  Buffer Data;
  UINT32 Attributes = 0;
};
using StoredVariables = Vector<StoredVariable>;

Result<StoredVariable> ReadStored(const CHAR16* Name) {
  StoredVariable Stored;
  Stored.Data = TRY(PlatVariableReadAlloc(Name, kShellVariableGuid, &Stored.Attributes));
  Stored.Name = TRY(Text(Name));
  return Stored;
}

Result<StoredVariables> LoadShellVariables() {
  StoredVariables All;
  VariableWalk Walk;
  for (EFI_STATUS Status; (Status = Walk.Next()) != EFI_NOT_FOUND;) {
    TRY(Status);
    if (Walk.Vendor() == kShellVariableGuid)
      TRY(All.Append(TRY(ReadStored(Walk.Name()))));
  }
  return All;
}

// Makes the store hold Wanted and no other. One variable that cannot be written does not cost the rest.
EFI_STATUS StoreShellVariables(const StoredVariables& Wanted) {
  const auto Present = LoadShellVariables();
  EFI_STATUS Outcome = StatusOf(Present);
  if (Present)
    for (const StoredVariable& Stored : *Present)
      DeleteVariable(Stored.Name.CStr(), kShellVariableGuid);
  for (const StoredVariable& Stored : Wanted)
    if (const EFI_STATUS Status = WriteVariable(Stored.Name.CStr(), kShellVariableGuid, Stored.Attributes, Stored.Data);
        EFI_ERROR(Status))
      Outcome = Status;
  return Outcome;
}

Result<StoredVariables> ParseNameValuePairs(const CHAR16* const* Pairs) {
  StoredVariables Parsed;
  for (; *Pairs != nullptr; ++Pairs) {
    TextView Value = *Pairs;
    if (!Value.contains(u'=') || Value.starts_with(u'='))
      return Failure(EFI_INVALID_PARAMETER);
    Text Name = TRY(Text(TakeUntil(Value, u'=')));
    Buffer Data = TRY(Buffer::CopyOf(BytesOfElements(Value)));
    if (!Data.empty())
      TRY(Parsed.Append({std::move(Name), std::move(Data), kVariableBs}));
  }
  return Parsed;
}

ShellVariableNode* FindVariableNode(TextView Key) {
  for (ShellVariableNode& Node : mVariables)
    if (Node.Key == Key)
      return &Node;
  return nullptr;
}

void DropVariableNode(TextView Key) {
  if (const ShellVariableNode* const Node = FindVariableNode(Key))
    mVariables.Erase(Node - mVariables.data());
}

// A new node is empty and stands last.
Result<ShellVariableNode*> FindOrAddVariableNode(TextView Key) {
  if (ShellVariableNode* const Node = FindVariableNode(Key))
    return Node;
  Text Name = TRY(Text(Key));
  TRY(mVariables.Append({.Key = std::move(Name)}));
  return &mVariables.back();
}

EFI_STATUS PutVariableNode(TextView Key, Text Value, UINT32 Attributes) {
  TRY(Value);
  ShellVariableNode& Node = *TRY(FindOrAddVariableNode(Key));
  Node.Value = std::move(Value);
  Node.Attributes = Attributes;
  return EFI_SUCCESS;
}

bool IsProtected(TextView Name) {
  for (const TextView Protected : kProtectedNames)
    if (EqualIgnoringCase(Name, Protected))
      return true;
  return !ShellInfoObject.ShellInitSettings.SwitchNoNest && EqualIgnoringCase(Name, u"nonesting");
}

// The copy keeps the shell's own variables as well, without which it could find no file by a relative name.
EFI_STATUS EnterEnvironment(const StoredVariables& Given, const ShellVariables& Earlier) {
  for (const ShellVariableNode& Node : Earlier)
    if (IsProtected(Node.Key) || Node.Key == u"path")
      TRY(PutVariableNode(Node.Key, Text(Node.Value.View()), Node.Attributes));
  for (const StoredVariable& Stored : Given)
    TRY(PutVariableNode(Stored.Name, TextFromBytes(Stored.Data), Stored.Attributes));
  return StoreShellVariables(Given);
}

}  // namespace

// The store refuses to change a variable's attributes, so a change of volatility takes a deletion first.
EFI_STATUS ReplaceVariable(const CHAR16* Name, const EFI_GUID& Vendor, UINT32 Attributes, ConstByteSpan Data) {
  const EFI_STATUS Status = WriteVariable(Name, Vendor, Attributes, Data);
  if (Status != EFI_INVALID_PARAMETER)
    return Status;
  UINT32 EarlierAttributes = 0;
  const auto Earlier = PlatVariableReadAlloc(Name, Vendor, &EarlierAttributes);
  if (!Earlier || EarlierAttributes == Attributes)
    return Status;

  TRY(DeleteVariable(Name, Vendor));
  const EFI_STATUS Retried = WriteVariable(Name, Vendor, Attributes, Data);
  if (EFI_ERROR(Retried))
    WriteVariable(Name, Vendor, EarlierAttributes, *Earlier);
  return Retried;
}

const ShellVariables& KnownShellVariables() { return mVariables; }

const ShellVariableNode* FindShellVariable(const CHAR16* Name) {
  if (const ShellVariableNode* const Node = FindVariableNode(Name))
    return Node;
  if (!PlatVariableReadAlloc(Name, kShellVariableGuid))
    return nullptr;

  // Another program has been writing variables, and perhaps more than this one.
  ReloadShellVariables();
  return FindVariableNode(Name);
}

EFI_STATUS WriteShellVariable(const CHAR16* Name, TextView Value, bool Volatile) {
  if (Value.empty()) {
    const EFI_STATUS Status = DeleteVariable(Name, kShellVariableGuid);
    if (!EFI_ERROR(Status) || Status == EFI_NOT_FOUND)
      DropVariableNode(Name);
    return Status;
  }

  // All the memory that the copy needs is found first, so nothing can fail once the store has changed.
  Text Copy = TRY(Text(Value));
  const UINTN Known = mVariables.size();
  ShellVariableNode& Node = *TRY(FindOrAddVariableNode(Name));
  const UINT32 Attributes = Volatile ? kVariableBs : kVariableNvBs;
  if (const EFI_STATUS Status = ReplaceVariable(Name, kShellVariableGuid, Attributes, BytesOfElements(Copy));
      EFI_ERROR(Status)) {
    mVariables.Truncate(Known);
    return Status;
  }
  Node.Value = std::move(Copy);
  Node.Attributes = Attributes;
  return EFI_SUCCESS;
}

Result<bool> IsVariableVolatile(const CHAR16* Name) {
  UINT32 Attributes = 0;
  const EFI_STATUS Status = StatusOf(PlatVariableReadAlloc(Name, kShellVariableGuid, &Attributes));
  if (Status == EFI_NOT_FOUND)
    return true;
  TRY(Status);
  return (Attributes & EFI_VARIABLE_NON_VOLATILE) == 0;
}

void ReclaimOwnVariables() {
  for (const CHAR16* const Name : kOwnNames) {
    const ShellVariableNode* const Own = FindVariableNode(Name);
    const TextView Value = Own != nullptr ? Own->Value.View() : TextView();
    const UINT32 Attributes = Own != nullptr ? Own->Attributes : 0;
    const auto Stored = ReadStored(Name);
    const bool Kept = Stored
                          ? Own != nullptr && Stored->Attributes == Attributes && TextFromBytes(Stored->Data) == Value
                          : Own == nullptr;
    if (!Kept)
      WriteShellVariable(Name, Value, (Attributes & EFI_VARIABLE_NON_VOLATILE) == 0);
  }
}

EFI_STATUS ReloadShellVariables() {
  ShellVariables Loaded;
  for (StoredVariable& Stored : TRY(LoadShellVariables())) {
    Text Value = TRY(TextFromBytes(Stored.Data));
    TRY(Loaded.Append({std::move(Stored.Name), std::move(Value), Stored.Attributes}));
  }
  mVariables = std::move(Loaded);
  return EFI_SUCCESS;
}

void FreeShellVariables() { mVariables = {}; }

EFI_STATUS WithEnvironment(const CHAR16* const* Pairs, FunctionRef<EFI_STATUS()> Work) {
  if (Pairs == nullptr)
    return Work();

  const StoredVariables Given = TRY(ParseNameValuePairs(Pairs));
  const StoredVariables Saved = TRY(LoadShellVariables());
  ShellVariables Earlier = std::move(mVariables);
  EFI_STATUS Status = EnterEnvironment(Given, Earlier);
  if (!EFI_ERROR(Status))
    Status = Work();

  const EFI_STATUS Restored = StoreShellVariables(Saved);
  mVariables = std::move(Earlier);
  return EFI_ERROR(Restored) ? Restored : Status;
}

const CHAR16* ShellProtoGetEnv(const CHAR16* Name) { return ShellProtoGetEnvEx(Name, nullptr); }

const CHAR16* ShellProtoGetEnvEx(const CHAR16* Name, UINT32* Attributes) {
  if (Name == nullptr) {
    Text Names;
    for (const ShellVariableNode& Node : mVariables)
      Names.Append(Node.Key).Append(u'\0');
    return KeepUntilCommandEnds(std::move(Names.Append(u'\0')));
  }

  const ShellVariableNode* const Node = FindShellVariable(Name);
  if (Node == nullptr)
    return nullptr;
  if (Attributes != nullptr)
    *Attributes = Node->Attributes;
  return KeepUntilCommandEnds(Text(Node->Value.View()));
}

EFI_STATUS ShellProtoSetEnv(const CHAR16* Name, const CHAR16* Value, BOOLEAN Volatile) {
  if (Name == nullptr || *Name == 0 || IsProtected(Name))
    return EFI_INVALID_PARAMETER;
  return WriteShellVariable(Name, BoundedView(Value), Volatile);
}
