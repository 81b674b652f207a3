// Searching the HII database for form sets.
#include "frontdesk/common/FormSetLinks.h"

#include "lib/hii/Packages.h"

namespace {

DevicePathView OwnerPathOf(EFI_HII_HANDLE Handle) {
  EFI_HANDLE Driver = nullptr;
  if (EFI_ERROR(gHiiDatabase->GetPackageListHandle(gHiiDatabase, Handle, &Driver)) || Driver == nullptr)
    return {};
  return PlatDevicePathFromHandle(Driver);
}

}  // namespace

Result<Vector<FormSetLink>> ListFormSetsOfClass(const EFI_GUID& Class) {
  const auto Handles = TRY(ListHiiHandles());
  Vector<FormSetLink> Links;
  for (UINTN Index = 0; Index < Handles.size(); ++Index) {
    const auto Opcodes = CollectFormsetOpcodes(Handles[Index]);
    if (!Opcodes)
      continue;
    for (const HiiOpcode Opcode : Records<HiiOpcode>(*Opcodes))
      if (const auto* Set = Opcode.As<EFI_IFR_FORM_SET>(); Opcode.HasClass(Class))
        TRY(Links.Append(
            {Handles[Index], Index, Set->Guid, Set->FormSetTitle, Set->Help, OwnerPathOf(Handles[Index])}));
  }
  return Links;
}

Result<Vector<FormSetLink>> ReadFormSetOfClass(const EFI_GUID& Class) {
  auto Links = TRY(ListFormSetsOfClass(Class));
  for (UINTN Index = Links.size(); Index > 1; --Index)
    if (Links[Index - 2].Handle == Links[Index - 1].Handle)
      Links.Erase(Index - 2);
  return Links;
}

EFI_STATUS AppendFormSetLink(OpcodeStream& Page, PageStrings& Strings, const FormSetLink& Link, EFI_QUESTION_ID Id,
                             EFI_STRING_ID Missing) {
  const EFI_STRING_ID Title = TRY(AddStringCopy(Strings, Link.Handle, Link.Title, Missing));
  const EFI_STRING_ID Help = TRY(AddStringCopy(Strings, Link.Handle, Link.Help, Missing));
  const EFI_STRING_ID Path = Link.OwnerPath ? TRY(Strings.Add(DevicePathToDisplayText(Link.OwnerPath))) : 0;
  Page.AppendFormsetGotoOpcode(Id, Title, Help, &Link.Guid, Path);
  return EFI_SUCCESS;
}
