// One package as the database keeps it.
#pragma once

#include "lib/base/Text.h"
#include "lib/hii/Packages.h"
#include "platform/services/hii/StringBlocks.h"

// A string package also has a table of its strings, so that reading one takes no search. A new text is put behind the
// package and entered in the table; the package is laid out afresh only when somebody wants to see it whole.
class StoredPackage {
 public:
  StoredPackage() = default;
  StoredPackage(StoredPackage&&) = default;
  StoredPackage& operator=(StoredPackage&&) = default;
  // A text may have been a password, so none is left for the pool to hand out again.
  ~StoredPackage() { WipeBytes(mBytes); }

  // A package that is not well formed is EFI_INVALID_PARAMETER.
  static Result<StoredPackage> CopyOf(HiiPackage Package);
  static Result<StoredPackage> OfDevicePath(ConstByteSpan Path);
  // With no string but the language's name, if there is one, as string 1.
  static Result<StoredPackage> OfLanguage(AsciiView Language, const CHAR16* Name);

  // With Guid, which only a package of type GUID has to match.
  bool Matches(UINT8 Type, const EFI_GUID* Guid) const;
  UINT8 Type() const { return HiiPackage{mBytes}.Type(); }
  Result<ConstByteSpan> Bytes();

  // The rest is for string packages; any other has no language and no strings.
  AsciiView PrimaryLanguage() const;
  AsciiView SecondaryLanguages() const;
  UINTN LastId() const { return mStrings.size(); }
  bool Has(UINTN Id) const { return Id != 0 && Id <= LastId() && mStrings[Id - 1].InUse(); }
  EFI_STATUS Read(EFI_STRING_ID Id, CHAR16* String, UINTN* Size) const;
  EFI_STATUS Write(EFI_STRING_ID Id, const CHAR16* String);
  // Copies the strings of Older whose ids lie beyond LastKnown.
  EFI_STATUS KeepLaterStrings(const StoredPackage& Older, UINTN LastKnown);

 private:
  static Result<StoredPackage> Adopt(Buffer Bytes);
  EFI_STATUS IndexStrings();
  AsciiView Languages() const;
  UINTN FirstBlock() const { return ViewAt<EFI_HII_STRING_PACKAGE_HDR>(mBytes)->StringInfoOffset; }
  EFI_STATUS Put(EFI_STRING_ID Id, ConstByteSpan WithTerminator, UINT8 CharacterSize);
  EFI_STATUS LayOutAfresh();

  Buffer mBytes;
  Vector<StringPlace> mStrings;  // the first has id 1
  UINTN mLaidOutSize = 0;        // what LayOutAfresh would make at most, which must fit a package header
};
