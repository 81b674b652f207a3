// The driver for the decompress protocol, which neither machine's firmware has.
#include "uefi/protocol/Decompress.h"

#include "lib/base/Protocol.h"
#include "platform/services/decompress/Decoder.h"

namespace {

ConstByteSpan SourceBytes(const void* Source, UINT32 SourceSize) {
  return {static_cast<const UINT8*>(Source), SourceSize};
}

EFI_STATUS GetInfo(EFI_DECOMPRESS_PROTOCOL*, const void* Source, UINT32 SourceSize, UINT32* DestinationSize,
                   UINT32* ScratchSize) {
  if (Source == nullptr || DestinationSize == nullptr || ScratchSize == nullptr)
    return EFI_INVALID_PARAMETER;
  const CompressedHeader Header = TRY(ReadCompressedHeader(SourceBytes(Source, SourceSize)));
  *DestinationSize = Header.OriginalSize;
  *ScratchSize = kDecompressScratchSize;
  return EFI_SUCCESS;
}

EFI_STATUS Decompress(EFI_DECOMPRESS_PROTOCOL*, const void* Source, UINT32 SourceSize, void* Destination,
                      UINT32 DestinationSize, void* Scratch, UINT32 ScratchSize) {
  if (Source == nullptr || Destination == nullptr || Scratch == nullptr)
    return EFI_INVALID_PARAMETER;
  return ExpandCompressed(SourceBytes(Source, SourceSize), {static_cast<UINT8*>(Destination), DestinationSize},
                          {static_cast<UINT8*>(Scratch), ScratchSize});
}

constexpr EFI_DECOMPRESS_PROTOCOL kProtocol = {GetInfo, Decompress};
InstalledProtocol mInstalled;

EFI_STATUS Unload(EFI_HANDLE) { return mInstalled.Uninstall(); }

}  // namespace

EFI_STATUS DecompressEntry(EFI_HANDLE Image, EFI_SYSTEM_TABLE*) {
  TRY(SetUnloadHandler(Unload));
  mInstalled = TRY(InstalledProtocol::Install<EFI_DECOMPRESS_PROTOCOL>(Image, &kProtocol));
  return EFI_SUCCESS;
}
