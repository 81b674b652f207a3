// Checked walks over package lists, their packages and the opcodes of a form package:
//
//   for (const HiiPackage Package : TRY(PackagesOf(List)))
//     if (Package.Type() == EFI_HII_PACKAGE_FORMS)
//       for (const HiiOpcode Opcode : TRY(OpcodesOf(Package.Data())))
//         if (const auto* Form = Opcode.As<EFI_IFR_FORM>())
//
// A length that is too short for its header or runs past what holds it is EFI_BAD_BUFFER_SIZE, before the walk begins.
#pragma once

#include "lib/base/Reader.h"
#include "lib/base/Vector.h"
#include "lib/hii/FormExtension.h"
#include "uefi/hii/Package.h"

struct HiiPackageList {
  using Header = EFI_HII_PACKAGE_LIST_HEADER;
  static UINTN Length(const Header& List) { return List.PackageLength; }

  const Header* Get() const { return ViewAt<Header>(Bytes); }

  ConstByteSpan Bytes;
};

struct HiiPackage {
  using Header = EFI_HII_PACKAGE_HEADER;
  static UINTN Length(const Header& Package) { return Package.Length(); }

  UINT8 Type() const { return ViewAt<Header>(Bytes)->Type(); }
  ConstByteSpan Data() const { return Bytes.subspan(sizeof(Header)); }

  ConstByteSpan Bytes;
};

struct HiiOpcode {
  using Header = EFI_IFR_OP_HEADER;
  static UINTN Length(const Header& Opcode) { return Opcode.Length(); }

  // An opcode that has been checked already, such as one that the form browser hands out.
  static HiiOpcode At(const Header* Opcode) { return {{&Opcode->OpCode, Opcode->Length()}}; }

  const Header* Get() const { return ViewAt<Header>(Bytes); }
  UINT8 Code() const { return Get()->OpCode; }
  bool Scope() const { return Get()->Scope(); }

  // The opcode as a Layout, or nullptr when it is of another kind or too short. Extensions count as kinds.
  template <class Layout>
  const Layout* As() const {
    const Layout* const Fixed = Code() == Layout::Code ? ViewAt<Layout>(Bytes) : nullptr;
    if constexpr (requires { Layout::Extension; })
      if (Fixed != nullptr && (Fixed->Guid != LABEL_OPCODE_GUID || Fixed->Kind != Layout::Extension))
        return nullptr;
    return Fixed;
  }

  // What follows the fixed part.
  template <class Layout>
  ConstByteSpan After() const {
    return As<Layout>() != nullptr ? Bytes.subspan(sizeof(Layout)) : ConstByteSpan();
  }

  // Whether this is a FORM_SET opcode that lists the class.
  bool HasClass(const EFI_GUID& Class) const;

  ConstByteSpan Bytes;
};

// Lists laid end to end, as the database exports them.
Result<Records<HiiPackageList>> PackageListsOf(ConstByteSpan Lists);

// The packages of the list that `List` begins with, up to but without its end package.
Result<Records<HiiPackage>> PackagesOf(ConstByteSpan List);

Result<Records<HiiOpcode>> OpcodesOf(ConstByteSpan Opcodes);

// Makes a package list of packages added one by one. It remembers a failure until Finish.
class PackageListBuilder {
 public:
  explicit PackageListBuilder(const EFI_GUID& Guid);

  // Whole packages, or the next piece of one.
  void Add(ConstByteSpan Bytes);

  Result<Buffer> Finish();

 private:
  Buffer mList;
  EFI_STATUS mStatus = EFI_SUCCESS;
};
