// Reading and rewriting the form packages of a published list.
#include "lib/base/Debug.h"
#include "lib/hii/Hii.h"
#include "lib/hii/OpcodeStream.h"
#include "lib/hii/Packages.h"

namespace {

struct FormPlace {
  const EFI_GUID* FormSet;
  EFI_FORM_ID FormId;
  ConstByteSpan StartLabel;
  std::optional<UINT16> EndLabel;
};

// The opcodes of a package that stay, on either side of those that are replaced.
struct KeptOpcodes {
  ConstByteSpan Before;
  ConstByteSpan After;
};

std::optional<EFI_FORM_ID> FormOpenedBy(HiiOpcode Opcode) {
  if (const auto* Form = Opcode.As<EFI_IFR_FORM>())
    return EFI_FORM_ID{Form->FormId};
  if (const auto* Map = Opcode.As<EFI_IFR_FORM_MAP>())
    return EFI_FORM_ID{Map->FormId};
  return std::nullopt;
}

// The opcodes from the label on.
Result<ConstByteSpan> FromLabel(ConstByteSpan Opcodes, UINT16 Number) {
  const auto Label = Ifr::Label(Number);
  for (const HiiOpcode Opcode : Records<HiiOpcode>(Opcodes))
    if (SameBytes(Opcode.Bytes, Label))
      return Opcodes.subspan(Opcode.Bytes.data() - Opcodes.data());
  return Failure(EFI_NOT_FOUND);
}

Result<KeptOpcodes> FindPlace(HiiPackage Package, const FormPlace& Place) {
  if (Package.Type() != EFI_HII_PACKAGE_FORMS)
    return Failure(EFI_NOT_FOUND);
  bool InFormSet = Place.FormSet == nullptr;
  bool InForm = false;
  UINTN Walked = 0;
  for (const HiiOpcode Opcode : TRY(OpcodesOf(Package.Data()))) {
    Walked += Opcode.Bytes.size();
    if (const auto* FormSet = Opcode.As<EFI_IFR_FORM_SET>()) {
      InFormSet = Place.FormSet == nullptr || FormSet->Guid == *Place.FormSet;
      InForm = false;
    } else if (const auto FormId = FormOpenedBy(Opcode)) {
      InForm = *FormId == Place.FormId;
    } else if (InFormSet && InForm && SameBytes(Opcode.Bytes, Place.StartLabel)) {
      const ConstByteSpan Rest = Package.Data().subspan(Walked);
      return KeptOpcodes{Package.Data().first(Walked), Place.EndLabel ? TRY(FromLabel(Rest, *Place.EndLabel)) : Rest};
    }
  }
  return Failure(EFI_NOT_FOUND);
}

EFI_STATUS AddSpliced(PackageListBuilder& List, const KeptOpcodes& Kept, ConstByteSpan Inserted) {
  const UINTN Length = sizeof(EFI_HII_PACKAGE_HEADER) + Kept.Before.size() + Inserted.size() + Kept.After.size();
  if (Length > EFI_HII_PACKAGE_HEADER::kMaxLength)
    return EFI_OUT_OF_RESOURCES;
  const auto Header = EFI_HII_PACKAGE_HEADER::Of(EFI_HII_PACKAGE_FORMS, Length);
  for (const ConstByteSpan Piece : {BytesOf(Header), Kept.Before, Inserted, Kept.After})
    List.Add(Piece);
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS UpdateFormBetweenLabels(EFI_HII_HANDLE HiiHandle, const EFI_GUID* FormSet, EFI_FORM_ID FormId,
                                   const OpcodeStream& Content, std::optional<UINT16> EndLabel) {
  ASSERT(HiiHandle != nullptr);
  TRY(Content.Status());
  ASSERT(!Content.Bytes().empty());
  const HiiOpcode StartLabel = *TRY(OpcodesOf(Content.Bytes())).begin();
  const FormPlace Place{FormSet, FormId, StartLabel.Bytes, EndLabel};

  const Buffer Old = TRY(ExportPackageList(HiiHandle));
  const auto Packages = TRY(PackagesOf(Old));
  PackageListBuilder Builder(HiiPackageList{Old}.Get()->PackageListGuid);
  bool Rewritten = false;
  for (const HiiPackage Package : Packages) {
    const auto Kept = FindPlace(Package, Place);
    if (StatusOf(Kept) == EFI_NOT_FOUND) {
      Builder.Add(Package.Bytes);
    } else {
      TRY(AddSpliced(Builder, TRY(Kept), Content.Bytes().subspan(StartLabel.Bytes.size())));
      Rewritten = true;
    }
  }
  if (!Rewritten)
    return EFI_NOT_FOUND;

  const Buffer New = TRY(Builder.Finish());
  return gHiiDatabase->UpdatePackageList(gHiiDatabase, HiiHandle, HiiPackageList{New}.Get());
}

Result<Buffer> CollectFormsetOpcodes(EFI_HII_HANDLE HiiHandle) {
  const Buffer List = TRY(ExportPackageList(HiiHandle));
  Buffer FormSets;
  for (const HiiPackage Package : TRY(PackagesOf(List))) {
    if (Package.Type() != EFI_HII_PACKAGE_FORMS)
      continue;
    for (const HiiOpcode Opcode : TRY(OpcodesOf(Package.Data()))) {
      if (Opcode.Code() == EFI_IFR_FORM_SET_OP) {
        TRY(FormSets.AppendAll(Opcode.Bytes));
        break;
      }
    }
  }
  if (FormSets.empty())
    return Failure(EFI_NOT_FOUND);
  return FormSets;
}
