// The firmware volume 2 protocol over the loader's files.
#include "platform/services/boot/FirmwareVolume.h"

#include <algorithm>

#include "lib/base/Protocol.h"

namespace {

constexpr UINTN kNameCapacity = 32;
static_assert(std::ranges::all_of(kFirmwareFiles, [](const auto& File) { return File.Name.size() < kNameCapacity; }));

ConstByteSpan ReadFromShelf(FileSource& Source, const FirmwareFile& File) {
  const std::string_view Shelf =
      File.Kind == FileKind::Service || File.Kind == FileKind::Layer ? "services/" : "images/";
  char Path[2 * kNameCapacity];
  char* End = Path;
  for (const std::string_view Piece : {Shelf, File.Name, std::string_view(".efi")})
    End = std::ranges::copy(Piece, End).out;
  return Source.Read({Path, End});
}

EFI_FV_FILETYPE TypeOf(const FirmwareFile& File) {
  return File.Kind == FileKind::Application ? EFI_FV_FILETYPE_APPLICATION : EFI_FV_FILETYPE_DRIVER;
}

// Fills a buffer that may be too small, and counts the bytes that it would take.
class Filler {
 public:
  Filler(void* Buffer, UINTN Size) : mBuffer(static_cast<UINT8*>(Buffer)), mRoom(Size) {}

  void Put(ConstByteSpan Data) {
    if (mSize < mRoom)
      std::copy_n(Data.data(), std::min<UINTN>(Data.size(), mRoom - mSize), mBuffer + mSize);
    mSize += Data.size();
  }
  UINTN Size() const { return mSize; }
  EFI_STATUS Status() const { return mSize > mRoom ? EFI_WARN_BUFFER_TOO_SMALL : EFI_SUCCESS; }

 private:
  UINT8* mBuffer;
  UINTN mRoom;
  UINTN mSize = 0;
};

class Sections {
 public:
  Sections(FileSource& Source, const FirmwareFile& File) : mSource(Source), mFile(File) {
    std::ranges::copy(File.Name, mName);
  }

  // None when the file has no such section.
  ConstByteSpan Find(EFI_SECTION_TYPE Type, UINTN Instance) const {
    for (const EFI_SECTION_TYPE Candidate : kOrder) {
      if (Type != Candidate && Type != EFI_SECTION_ALL)
        continue;
      if (const auto Found = Data(Candidate); !Found.empty() && Instance-- == 0)
        return Found;
    }
    return {};
  }

  // The whole file: each section behind its header.
  void WriteTo(Filler& Output) const {
    for (const EFI_SECTION_TYPE Type : kOrder) {
      const auto Section = Data(Type);
      if (Section.empty())
        continue;
      constexpr UINT8 kPadding[4] = {};
      Output.Put({kPadding, -Output.Size() % sizeof(kPadding)});
      WriteHeader(Output, Type, Section.size());
      Output.Put(Section);
    }
  }

  UINTN FileSize() const {
    Filler Counter(nullptr, 0);
    WriteTo(Counter);
    return Counter.Size();
  }

 private:
  static constexpr EFI_SECTION_TYPE kOrder[] = {EFI_SECTION_PE32, EFI_SECTION_USER_INTERFACE, EFI_SECTION_RAW};

  ConstByteSpan Data(EFI_SECTION_TYPE Type) const {
    if (Type == EFI_SECTION_USER_INTERFACE)
      return {reinterpret_cast<const UINT8*>(mName), (mFile.Name.size() + 1) * sizeof(CHAR16)};
    return Type == EFI_SECTION_PE32 ? ReadFromShelf(mSource, mFile) : mFile.Raw;
  }

  // The size has 24 bits. A section too large for them, as a sanitized image can be, has a second word for it.
  static void WriteHeader(Filler& Output, EFI_SECTION_TYPE Type, UINT32 DataSize) {
    constexpr UINT32 kExtended = 0xFF'FFFF;
    const UINT32 Size = std::min<UINT32>(DataSize + sizeof(EFI_COMMON_SECTION_HEADER), kExtended);
    const UINT32 Header[2] = {Size | UINT32{Type} << 24, static_cast<UINT32>(DataSize + sizeof(Header))};
    Output.Put({reinterpret_cast<const UINT8*>(Header), Size == kExtended ? sizeof(Header) : sizeof(Header[0])});
  }

  FileSource& mSource;
  const FirmwareFile& mFile;
  CHAR16 mName[kNameCapacity] = {};
};

}  // namespace

FirmwareVolume::FirmwareVolume(EFI_BOOT_SERVICES& Services, FileSource& Source)
    : EFI_FIRMWARE_VOLUME2_PROTOCOL{
          .GetVolumeAttributes =
              [](auto*, EFI_FV_ATTRIBUTES* Attributes) {
                *Attributes = EFI_FV2_READ_ENABLE_CAP | EFI_FV2_READ_STATUS;
                return EFI_SUCCESS;
              },
          .SetVolumeAttributes = kUnsupported,
          .ReadFile = Method<&FirmwareVolume::CopyFile>,
          .ReadSection = Method<&FirmwareVolume::CopySection>,
          .WriteFile = [](auto...) { return EFI_WRITE_PROTECTED; },
          .GetNextFile = Method<&FirmwareVolume::NextFile>,
          .KeySize = sizeof(UINTN),
          .GetInfo = kUnsupported,
          .SetInfo = kUnsupported,
      },
      mServices(Services),
      mSource(Source) {}

ConstByteSpan FirmwareVolume::Image(const FirmwareFile& File) { return ReadFromShelf(mSource, File); }

const FirmwareFile* FirmwareVolume::Find(const EFI_GUID& Name) {
  const auto* File = std::ranges::find(kFirmwareFiles, Name, &FirmwareFile::Guid);
  return File != std::end(kFirmwareFiles) && !Image(*File).empty() ? File : nullptr;
}

// A caller that brings no buffer gets one from the pool.
EFI_STATUS FirmwareVolume::PrepareBuffer(UINTN Size, void** Buffer, UINTN* BufferSize) {
  if (*Buffer != nullptr)
    return EFI_SUCCESS;
  *BufferSize = Size;
  return mServices.AllocatePool(EfiBootServicesData, Size, Buffer);
}

EFI_STATUS FirmwareVolume::CopyFile(const EFI_GUID* Name, void** Buffer, UINTN* BufferSize, EFI_FV_FILETYPE* Type,
                                    EFI_FV_FILE_ATTRIBUTES* Attributes, UINT32* Authentication) {
  if (Name == nullptr || BufferSize == nullptr)
    return EFI_INVALID_PARAMETER;
  const FirmwareFile* File = Find(*Name);
  if (File == nullptr)
    return EFI_NOT_FOUND;
  *Type = TypeOf(*File);
  *Attributes = 0;
  *Authentication = 0;

  const Sections Contents(mSource, *File);
  if (Buffer == nullptr) {
    *BufferSize = Contents.FileSize();
    return EFI_SUCCESS;
  }
  TRY(PrepareBuffer(Contents.FileSize(), Buffer, BufferSize));
  Filler Output(*Buffer, *BufferSize);
  Contents.WriteTo(Output);
  *BufferSize = Output.Size();
  return Output.Status();
}

EFI_STATUS FirmwareVolume::CopySection(const EFI_GUID* Name, EFI_SECTION_TYPE Type, UINTN Instance, void** Buffer,
                                       UINTN* BufferSize, UINT32* Authentication) {
  if (Name == nullptr || Buffer == nullptr || BufferSize == nullptr)
    return EFI_INVALID_PARAMETER;
  const FirmwareFile* File = Find(*Name);
  if (File == nullptr)
    return EFI_NOT_FOUND;
  const Sections Contents(mSource, *File);
  const auto Section = Contents.Find(Type, Instance);
  if (Section.empty())
    return EFI_NOT_FOUND;
  *Authentication = 0;

  TRY(PrepareBuffer(Section.size(), Buffer, BufferSize));
  Filler Output(*Buffer, *BufferSize);
  Output.Put(Section);
  *BufferSize = Output.Size();
  return Output.Status();
}

// The key is the index of the next row to look at.
EFI_STATUS FirmwareVolume::NextFile(void* Key, EFI_FV_FILETYPE* Type, EFI_GUID* Name,
                                    EFI_FV_FILE_ATTRIBUTES* Attributes, UINTN* Size) {
  for (UINTN& Next = *static_cast<UINTN*>(Key); Next < std::size(kFirmwareFiles);) {
    const FirmwareFile& File = kFirmwareFiles[Next++];
    if ((*Type != EFI_FV_FILETYPE_ALL && *Type != TypeOf(File)) || Image(File).empty())
      continue;
    *Type = TypeOf(File);
    *Name = File.Guid;
    *Attributes = 0;
    *Size = Sections(mSource, File).FileSize();
    return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}
