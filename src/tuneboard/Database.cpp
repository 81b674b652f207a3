// Assembles the database from the firmware file and the HOB list, and selects its SKU.
#include "tuneboard/Database.h"

#include "lib/base/Hob.h"
#include "lib/base/Protocol.h"
#include "uefi/protocol/FirmwareVolume2.h"
#include "uefi/protocol/LoadedImage.h"

Database mPcdDatabase;

namespace {

Result<Buffer> ReadOwnRawSection() {
  const auto* const Image = TRY(HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(gImageHandle));
  auto* const Volume = TRY(HandleProtocol<EFI_FIRMWARE_VOLUME2_PROTOCOL>(Image->DeviceHandle));
  void* Section = nullptr;
  UINTN Size = 0;
  UINT32 Authentication = 0;
  TRY(Volume->ReadSection(Volume, &kTuneboardFileGuid, EFI_SECTION_RAW, 0, &Section, &Size, &Authentication));
  return Buffer::Adopt(static_cast<UINT8*>(Section), Size);
}

// The first HOB is the part itself, which stays where it is. A second one is its image with the SKU deltas.
DatabasePart FindPeiPart() {
  const auto Part = PlatHobNextGuid(kPcdDatabaseHobGuid);
  if (!Part)
    return {BytesOf(mPcdDatabase.EmptyPeiPart), {}, 1};
  return {*Part, PlatHobNextGuid(kPcdDatabaseHobGuid, *Part).value_or(ByteSpan()), 1};
}

EFI_STATUS LoadDxePart() {
  auto& Image = mPcdDatabase.DxeImage = TRY(ReadOwnRawSection());
  const auto Header = TRY(ReadAt<PcdDatabaseImage>(Image));
  ASSERT(Header.Signature == kPcdDatabaseSignature && Header.BuildVersion == kPcdDatabaseVersion);

  auto& Bytes = mPcdDatabase.DxeBytes = TRY(Buffer::OfSize(UINTN{Header.Length} + Header.UninitializedSize));
  std::ranges::copy(TRY(Slice(ConstByteSpan(Image), 0, Header.Length)), Bytes.begin());
  mPcdDatabase.DxeDb = {Bytes, Image, mPcdDatabase.PeiDb.EndNumber()};
  return EFI_SUCCESS;
}

// Both deltas are found before either is applied, so the parts never belong to different SKUs.
EFI_STATUS ApplySkuDeltas(UINT64 SkuId, bool IncludePei) {
  const DatabasePart &Pei = mPcdDatabase.PeiDb, &Dxe = mPcdDatabase.DxeDb;
  const auto PeiDelta = IncludePei && Pei.HasImage() ? Pei.FindSkuDelta(SkuId) : std::span<const SkuPatch>();
  const auto DxeDelta = Dxe.FindSkuDelta(SkuId);
  if (!PeiDelta || !DxeDelta)
    return EFI_NOT_FOUND;
  const DatabaseLock Lock;
  Pei.Patch(*PeiDelta);
  Dxe.Patch(*DxeDelta);
  Dxe.Header().SystemSkuId = SkuId;
  return EFI_SUCCESS;
}

}  // namespace

void BuildDatabase() {
  mPcdDatabase.PeiDb = FindPeiPart();
  ASSERT_EFI_ERROR(LoadDxePart());
  if (const UINT64 SkuId = mPcdDatabase.PeiDb.Header().SystemSkuId; SkuId != 0)
    ASSERT_EFI_ERROR(ApplySkuDeltas(SkuId, false));
}

const ExTokenEntry* Database::FindExToken(const EFI_GUID& Space, std::optional<UINTN> ExTokenNumber) const {
  for (const DatabasePart* Part : Parts())
    for (const ExTokenEntry& Entry : Part->ExTokens())
      if ((!ExTokenNumber || Entry.ExTokenNumber == *ExTokenNumber) && Part->Guid(Entry.GuidIndex) == Space)
        return &Entry;
  return nullptr;
}

UINTN ResolveExToken(const EFI_GUID* Guid, UINTN TokenNumber) {
  if (Guid == nullptr)
    return TokenNumber;
  const ExTokenEntry* const Entry = mPcdDatabase.FindExToken(*Guid, TokenNumber);
  ASSERT(Entry != nullptr);
  return Entry->TokenNumber;
}

UINTN PcdGetSku() { return mPcdDatabase.DxeDb.Header().SystemSkuId; }

void PcdSetSku(UINTN SkuId) {
  const UINTN Current = PcdGetSku();
  if (SkuId == Current)
    return;
  if (Current != 0) {
    PlatDebugPrint(DEBUG_ERROR, "Tuneboard - The SKU Id could be changed only once.\n");
    PlatDebugPrint(DEBUG_ERROR,
                   "Tuneboard - The SKU Id was set to 0x%lx already, it could not be set to 0x%lx any more.\n", Current,
                   SkuId);
  }
  ASSERT(Current == 0);

  const auto Known = mPcdDatabase.DxeDb.SkuIds();
  if (std::ranges::find(Known, SkuId) != Known.end() && !EFI_ERROR(ApplySkuDeltas(SkuId, true)))
    PlatDebugPrint(DEBUG_INFO, "Tuneboard - Set current SKU Id to 0x%lx.\n", SkuId);
  else
    PlatDebugPrint(DEBUG_INFO, "Tuneboard - Invalid input SkuId, the default SKU Id will be still used.\n");
}
