// Checking a package on its way into the database, and reading and writing the strings of one.
#include "platform/services/hii/StoredPackage.h"

#include "lib/base/DevicePath.h"
#include "lib/base/Strings.h"

namespace {

constexpr EFI_STRING_ID kLanguageNameId = 1;

// Replaced texts are left lying until they take this much room, and as much as the package itself.
constexpr UINTN kTolerableWaste = 4096;

// The package's header is written last, when the length is known.
EFI_STATUS Seal(Buffer& Package, UINT8 Type) {
  if (Package.size() > EFI_HII_PACKAGE_HEADER::kMaxLength)
    return EFI_OUT_OF_RESOURCES;
  return WriteAt(Package, 0, EFI_HII_PACKAGE_HEADER::Of(Type, Package.size()));
}

// Like Reserve, but the bytes that are left behind are cleared.
EFI_STATUS MakeRoom(Buffer& Bytes, UINTN Count) {
  if (Count <= Bytes.capacity())
    return EFI_SUCCESS;
  Buffer Larger;
  TRY(Larger.Reserve(std::max(Count, 2 * Bytes.size())));
  TRY(Larger.AppendAll(Bytes));
  WipeBytes(Bytes);
  Bytes = std::move(Larger);
  return EFI_SUCCESS;
}

UINTN RoomFor(const StringPlace& String) {
  return String.InUse() ? (String.Length + 1) * String.CharacterSize + kStringOverhead : 0;
}

}  // namespace

Result<StoredPackage> StoredPackage::CopyOf(HiiPackage Package) { return Adopt(TRY(Buffer::CopyOf(Package.Bytes))); }

Result<StoredPackage> StoredPackage::OfDevicePath(ConstByteSpan Path) {
  Buffer Bytes = TRY(Buffer::OfSize(sizeof(EFI_HII_PACKAGE_HEADER)));
  TRY(Bytes.AppendAll(Path));
  TRY(Seal(Bytes, EFI_HII_PACKAGE_DEVICE_PATH));
  return Adopt(std::move(Bytes));
}

Result<StoredPackage> StoredPackage::OfLanguage(AsciiView Language, const CHAR16* Name) {
  const UINT32 HeaderSize = sizeof(EFI_HII_STRING_PACKAGE_HDR) + Language.size() + 1;
  const EFI_HII_STRING_PACKAGE_HDR Header{
      .HdrSize = HeaderSize, .StringInfoOffset = HeaderSize, .LanguageName = kLanguageNameId};
  Buffer Bytes = TRY(Buffer::CopyOf(BytesOf(Header)));
  TRY(Bytes.AppendAll(BytesOfElements(Language)));
  TRY(Bytes.Append(0));
  TRY(Bytes.Append(EFI_HII_SIBT_END));
  TRY(Seal(Bytes, EFI_HII_PACKAGE_STRINGS));
  StoredPackage Package = TRY(Adopt(std::move(Bytes)));
  if (Name != nullptr)
    TRY(Package.Write(kLanguageNameId, Name));
  return Package;
}

Result<StoredPackage> StoredPackage::Adopt(Buffer Bytes) {
  StoredPackage Package;
  Package.mBytes = std::move(Bytes);
  const ConstByteSpan Data = HiiPackage{Package.mBytes}.Data();
  EFI_STATUS Status = EFI_SUCCESS;
  switch (Package.Type()) {
    case EFI_HII_PACKAGE_TYPE_GUID: Status = StatusOf(ReadAt<EFI_GUID>(Data)); break;
    case EFI_HII_PACKAGE_FORMS: Status = StatusOf(OpcodesOf(Data)); break;
    case EFI_HII_PACKAGE_STRINGS: Status = Package.IndexStrings(); break;
    case EFI_HII_PACKAGE_DEVICE_PATH: Status = StatusOf(DevicePathView::FromBytes(Data)); break;
    default: break;
  }
  if (EFI_ERROR(Status))
    return Failure(Status == EFI_OUT_OF_RESOURCES ? Status : EFI_INVALID_PARAMETER);
  return Package;
}

EFI_STATUS StoredPackage::IndexStrings() {
  const auto Fixed = TRY(ReadAt<EFI_HII_STRING_PACKAGE_HDR>(mBytes));
  Reader Header(TRY(Slice(ConstByteSpan(mBytes), 0, Fixed.StringInfoOffset)));
  TRY(Header.Take(sizeof Fixed));
  TRY(Header.TakeString<CHAR8>());

  mStrings = TRY(IndexStringBlocks(mBytes, FirstBlock()));
  mLaidOutSize = FirstBlock() + kStringOverhead;
  for (const StringPlace& String : mStrings)
    mLaidOutSize += RoomFor(String);
  return EFI_SUCCESS;
}

bool StoredPackage::Matches(UINT8 WantedType, const EFI_GUID* Guid) const {
  return WantedType == Type() &&
         (WantedType != EFI_HII_PACKAGE_TYPE_GUID || ViewAt<EFI_HII_GUID_PACKAGE_HDR>(mBytes)->Guid == *Guid);
}

Result<ConstByteSpan> StoredPackage::Bytes() {
  if (mBytes.size() != ViewAt<EFI_HII_PACKAGE_HEADER>(mBytes)->Length())
    TRY(LayOutAfresh());
  return mBytes;
}

EFI_STATUS StoredPackage::LayOutAfresh() {
  Buffer Fresh;
  TRY(Fresh.Reserve(mLaidOutSize));
  TRY(Fresh.AppendAll(std::span(mBytes).first(FirstBlock())));
  TRY(AppendStringBlocks(Fresh, mBytes, mStrings));
  TRY(Seal(Fresh, EFI_HII_PACKAGE_STRINGS));
  StoredPackage LaidOut = TRY(Adopt(std::move(Fresh)));
  WipeBytes(mBytes);
  *this = std::move(LaidOut);
  return EFI_SUCCESS;
}

AsciiView StoredPackage::Languages() const {
  if (Type() != EFI_HII_PACKAGE_STRINGS)
    return {};
  return reinterpret_cast<const CHAR8*>(&mBytes[sizeof(EFI_HII_STRING_PACKAGE_HDR)]);
}

AsciiView StoredPackage::PrimaryLanguage() const {
  AsciiView All = Languages();
  return TakeUntil(All, ';');
}

AsciiView StoredPackage::SecondaryLanguages() const {
  AsciiView All = Languages();
  TakeUntil(All, ';');
  return All;
}

EFI_STATUS StoredPackage::Read(EFI_STRING_ID Id, CHAR16* String, UINTN* Size) const {
  const StringPlace& Place = mStrings[Id - 1];
  const ConstByteSpan Stored = Place.WithTerminator(mBytes);
  if (Place.CharacterSize == sizeof(CHAR16))
    return AnswerSized(Stored, Size, String);

  // In its initial state, which is the only one supported, SCSU is Latin-1.
  const UINTN Needed = Stored.size() * sizeof(CHAR16);
  if (std::exchange(*Size, Needed) < Needed)
    return EFI_BUFFER_TOO_SMALL;
  std::copy(Stored.begin(), Stored.end(), String);
  return EFI_SUCCESS;
}

EFI_STATUS StoredPackage::Write(EFI_STRING_ID Id, const CHAR16* String) {
  return Put(Id, BytesOfElements(std::span(String, TextView(String).size() + 1)), sizeof(CHAR16));
}

EFI_STATUS StoredPackage::KeepLaterStrings(const StoredPackage& Older, UINTN LastKnown) {
  for (UINTN Id = LastKnown + 1; Id <= Older.LastId(); ++Id)
    if (const StringPlace& Place = Older.mStrings[Id - 1]; Place.InUse())
      TRY(Put(Id, Place.WithTerminator(Older.mBytes), Place.CharacterSize));
  return EFI_SUCCESS;
}

EFI_STATUS StoredPackage::Put(EFI_STRING_ID Id, ConstByteSpan WithTerminator, UINT8 CharacterSize) {
  const UINTN Released = Has(Id) ? RoomFor(mStrings[Id - 1]) : 0;
  const UINTN NewSize = mLaidOutSize - Released + WithTerminator.size() + kStringOverhead;
  if (NewSize > EFI_HII_PACKAGE_HEADER::kMaxLength)
    return EFI_OUT_OF_RESOURCES;
  if (mBytes.size() > 2 * mLaidOutSize + kTolerableWaste)
    TRY(LayOutAfresh());

  const StringPlace Place{static_cast<UINT32>(mBytes.size()),
                          static_cast<UINT32>(WithTerminator.size() / CharacterSize - 1), CharacterSize};
  const StringPlace Replaced = Has(Id) ? mStrings[Id - 1] : StringPlace{};
  TRY(MakeRoom(mBytes, mBytes.size() + WithTerminator.size()));
  TRY(mStrings.Resize(std::max<UINTN>(Id, LastId())));
  TRY(mBytes.AppendAll(WithTerminator));
  mStrings[Id - 1] = Place;
  mLaidOutSize = NewSize;
  // The old text is left lying until the package is laid out afresh, but not readable, unless a duplicate has it.
  const auto IsReplaced = [&](const StringPlace& Other) {
    return Other.InUse() && Other.Offset == Replaced.Offset && Other.CharacterSize == Replaced.CharacterSize;
  };
  if (Replaced.InUse() && std::ranges::none_of(mStrings, IsReplaced))
    WipeBytes(ByteSpan(mBytes).subspan(Replaced.Offset, Replaced.WithTerminator(mBytes).size()));
  return EFI_SUCCESS;
}
