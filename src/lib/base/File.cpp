// File operations on top of the file protocol.
#include "lib/base/File.h"

#include "lib/base/Protocol.h"

namespace {

// Room for a record with a name of ordinary length, so that most take one call.
constexpr UINTN kUsualRecordSize = SIZE_OF_EFI_FILE_INFO + 40 * sizeof(CHAR16);

// A record that ends in a name. No bytes at all give an empty owner.
template <class Record>
Result<Owned<Record>> FetchRecord(UINTN NameOffset, auto Query) {
  Buffer Bytes = TRY(QuerySized(Query, kUsualRecordSize));
  if (Bytes.empty())
    return Owned<Record>();
  if (Bytes.size() < NameOffset)
    return Failure(EFI_VOLUME_CORRUPTED);
  TRY(Bytes.Resize(Bytes.size() + Bytes.size() % sizeof(CHAR16) + sizeof(CHAR16)));
  return Owned(reinterpret_cast<Record*>(Bytes.Release()));
}

template <class Record>
Result<Owned<Record>> GetRecord(EFI_FILE_PROTOCOL* Handle, UINTN NameOffset) {
  auto Info = FetchRecord<Record>(
      NameOffset, [Handle](UINTN* Size, UINT8* Data) { return Handle->GetInfo(Handle, &Record::Guid, Size, Data); });
  if (Info && !*Info)
    return Failure(EFI_VOLUME_CORRUPTED);
  return Info;
}

}  // namespace

Result<File> File::OpenVolume(EFI_HANDLE Device) {
  auto* const Volume = TRY(HandleProtocol<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(Device));
  EFI_FILE_PROTOCOL* Root = nullptr;
  TRY(Volume->OpenVolume(Volume, &Root));
  return File(Root);
}

Result<File> File::Open(EFI_FILE_PROTOCOL* Directory, const CHAR16* Name, UINT64 Mode, UINT64 Attributes) {
  EFI_FILE_PROTOCOL* Opened = nullptr;
  TRY(Directory->Open(Directory, &Opened, Name, Mode, Attributes));
  return File(Opened);
}

EFI_STATUS File::Close() {
  EFI_FILE_PROTOCOL* const Handle = Release();
  return Handle != nullptr ? Handle->Close(Handle) : EFI_SUCCESS;
}

EFI_STATUS File::Delete() {
  EFI_FILE_PROTOCOL* const Handle = Release();
  return Handle->Delete(Handle);
}

Result<UINTN> PlatFileRead(EFI_FILE_PROTOCOL* Handle, ByteSpan Destination) {
  UINTN Size = Destination.size();
  TRY(Handle->Read(Handle, &Size, Destination.data()));
  return std::min(Size, Destination.size());
}

Result<Buffer> ReadWholeFile(EFI_FILE_PROTOCOL* Handle) {
  Buffer Content = TRY(Buffer::OfSize(TRY(PlatFileGetSize(Handle))));
  TRY(Handle->SetPosition(Handle, 0));
  for (ByteSpan Rest = Content; !Rest.empty();) {
    const UINTN Count = TRY(PlatFileRead(Handle, Rest));
    if (Count == 0)
      return Failure(EFI_END_OF_FILE);
    Rest = Rest.subspan(Count);
  }
  return Content;
}

EFI_STATUS PlatFileWrite(EFI_FILE_PROTOCOL* Handle, ConstByteSpan Source) {
  UINTN Size = Source.size();
  TRY(Handle->Write(Handle, &Size, Source.data()));
  return Size < Source.size() ? EFI_VOLUME_FULL : EFI_SUCCESS;
}

Result<Owned<EFI_FILE_INFO>> PlatFileGetInfo(EFI_FILE_PROTOCOL* Handle) {
  return GetRecord<EFI_FILE_INFO>(Handle, SIZE_OF_EFI_FILE_INFO);
}

Result<Owned<EFI_FILE_SYSTEM_INFO>> GetFileSystemInfo(EFI_FILE_PROTOCOL* Handle) {
  return GetRecord<EFI_FILE_SYSTEM_INFO>(Handle, SIZE_OF_EFI_FILE_SYSTEM_INFO);
}

Result<Owned<EFI_FILE_INFO>> PlatFileFindNext(EFI_FILE_PROTOCOL* Directory) {
  return FetchRecord<EFI_FILE_INFO>(
      SIZE_OF_EFI_FILE_INFO, [Directory](UINTN* Size, UINT8* Data) { return Directory->Read(Directory, Size, Data); });
}

EFI_STATUS PlatFileSetInfo(EFI_FILE_PROTOCOL* Handle, const EFI_FILE_INFO& Info) {
  return Handle->SetInfo(Handle, &EFI_FILE_INFO::Guid, Info.Size, &Info);
}

Result<UINT64> PlatFileGetSize(EFI_FILE_PROTOCOL* Handle) {
  const auto Info = TRY(PlatFileGetInfo(Handle));
  return Info->FileSize;
}

Result<bool> PlatFileIsDirectory(EFI_FILE_PROTOCOL* Handle) {
  const auto Info = TRY(PlatFileGetInfo(Handle));
  return (Info->Attribute & EFI_FILE_DIRECTORY) != 0;
}
