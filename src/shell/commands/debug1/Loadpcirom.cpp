// loadpcirom walks the images of a ROM as the PCI bus would, and starts those that are UEFI drivers. Every size in a
// ROM is checked against the file before it is used, so a damaged ROM ends the walk and is never read beyond.
#include "shell/commands/debug1/Loadpcirom.h"

#include "lib/base/DevicePath.h"
#include "lib/base/PeImage.h"
#include "shell/library/FileSearch.h"
#include "uefi/PciOptionRom.h"
#include "uefi/protocol/Decompress.h"

namespace {

constexpr UINTN kLongestImageName = 280;

struct RomImage {
  UINTN Index;
  ConstByteSpan Bytes;  // From its header to its end.
  EFI_PCI_EXPANSION_ROM_HEADER Header;
  PCI_DATA_STRUCTURE Data;
};

// The driver that an image holds, or nothing when it holds none that can be used.
std::optional<ConstByteSpan> DriverOf(const RomImage& Image) {
  const auto& [Signature, InitializationSize, EfiSignature, Subsystem, Machine, Compression, Reserved, ImageOffset,
               PcirOffset] = Image.Header;
  const bool IsDriver =
      Subsystem == EFI_IMAGE_SUBSYSTEM_EFI_BOOT_SERVICE_DRIVER || Subsystem == EFI_IMAGE_SUBSYSTEM_EFI_RUNTIME_DRIVER;
  if (Image.Data.CodeType != PCI_CODE_TYPE_EFI_IMAGE || EfiSignature != EFI_PCI_EXPANSION_ROM_HEADER_EFISIGNATURE ||
      !IsDriver)
    return std::nullopt;
  const UINTN InitializedSize = UINTN{InitializationSize} * PCI_EXPANSION_ROM_UNIT;
  if (InitializedSize > Image.Bytes.size() || ImageOffset >= InitializedSize ||
      Compression > EFI_PCI_EXPANSION_ROM_HEADER_COMPRESSED)
    return std::nullopt;
  return Image.Bytes.subspan(ImageOffset, InitializedSize - ImageOffset);
}

// Without the protocol, or with data that it cannot expand, the image is passed over.
Result<Buffer> Expand(ConstByteSpan Compressed) {
  EFI_DECOMPRESS_PROTOCOL* const Decompress = TRY(LocateProtocol<EFI_DECOMPRESS_PROTOCOL>());
  if (Compressed.size() > MAX_UINT32)
    return Failure(EFI_BAD_BUFFER_SIZE);
  const UINT32 Size = Compressed.size();
  UINT32 ExpandedSize = 0, ScratchSize = 0;
  TRY(Decompress->GetInfo(Decompress, Compressed.data(), Size, &ExpandedSize, &ScratchSize));
  Buffer Expanded = TRY(Buffer::OfSize(ExpandedSize));
  Buffer Scratch = TRY(Buffer::OfSize(ScratchSize));
  TRY(Decompress->Decompress(Decompress, Compressed.data(), Size, Expanded.data(), ExpandedSize, Scratch.data(),
                             ScratchSize));
  return Expanded;
}

class RomWalk {
 public:
  RomWalk(const Invocation& Call, ConstByteSpan Rom, const CHAR16* FileName)
      : mCall(Call), mRom(Rom), mFileName(FileName) {}

  // EFI_SUCCESS when at least one driver was started.
  EFI_STATUS LoadRomImages() {
    EFI_STATUS Outcome = EFI_NOT_FOUND;
    UINTN Start = 0;
    for (UINTN Index = 0; Start < mRom.size(); ++Index) {
      const std::optional<RomImage> Image = ImageAt(Start, Index);
      if (!Image)
        break;
      if (const std::optional<ConstByteSpan> Driver = DriverOf(*Image); Driver && StartDriver(*Image, *Driver))
        Outcome = EFI_SUCCESS;
      if (Image->Data.Indicator & PCI_LAST_IMAGE_INDICATOR)
        break;
      Start += Image->Bytes.size();
    }
    return Outcome;
  }

 private:
  // Nothing at the end of the walk. Only a bad signature is worth a word; a ROM may well end in padding.
  std::optional<RomImage> ImageAt(UINTN Start, UINTN Index) const {
    const ConstByteSpan Rest = mRom.subspan(Start);
    if (ReadAt<UINT16>(Rest).value_or(0) != PCI_EXPANSION_ROM_HEADER_SIGNATURE) {
      mCall.Complain(LoadpciromText.Corrupt, mFileName, Index);
      return std::nullopt;
    }
    const auto Header = ReadAt<EFI_PCI_EXPANSION_ROM_HEADER>(Rest);
    if (!Header || Header->PcirOffset == 0 || Header->PcirOffset % 4 != 0)
      return std::nullopt;
    const auto Data = ReadAt<PCI_DATA_STRUCTURE>(Rest, Header->PcirOffset);
    if (!Data || Data->Signature != PCI_DATA_STRUCTURE_SIGNATURE)
      return std::nullopt;
    // An image of no length would be found again and again.
    const UINTN Length = UINTN{Data->ImageLength} * PCI_EXPANSION_ROM_UNIT;
    if (Length == 0 || Length > Rest.size())
      return std::nullopt;
    return RomImage{Index, Rest.first(Length), *Header, *Data};
  }

  bool StartDriver(const RomImage& Image, ConstByteSpan Driver) const {
    Buffer Expanded;
    if (Image.Header.CompressionType == EFI_PCI_EXPANSION_ROM_HEADER_COMPRESSED) {
      Result<Buffer> Outcome = Expand(Driver);
      if (!Outcome)
        return false;
      Expanded = std::move(*Outcome);
      Driver = Expanded;
    }

    Text Name = Format(u"%s[%d]", mFileName, Image.Index);
    Name.Truncate(kLongestImageName);
    const Result<DevicePath> Path =
        Name.Status() == EFI_SUCCESS ? PlatFileDevicePath(nullptr, Name) : Result<DevicePath>(Failure(Name.Status()));
    EFI_HANDLE Handle = nullptr;
    const EFI_STATUS Loaded =
        Path ? gBS->LoadImage(TRUE, gImageHandle, Path->Raw(), Driver.data(), Driver.size(), &Handle) : Path.error();
    if (EFI_ERROR(Loaded)) {
      // An image that the platform's policy forbids to start is in memory all the same.
      if (Loaded == EFI_SECURITY_VIOLATION)
        gBS->UnloadImage(Handle);
      mCall.Complain(LoadpciromText.CannotLoad, mFileName, Image.Index);
      return false;
    }
    if (EFI_ERROR(gBS->StartImage(Handle, nullptr, nullptr))) {
      mCall.Complain(LoadpciromText.CannotStart, mFileName, Image.Index);
      return false;
    }
    return true;
  }

  const Invocation& mCall;
  const ConstByteSpan mRom;
  const CHAR16* const mFileName;
};

SHELL_STATUS LoadFile(const Invocation& Call, const EFI_SHELL_FILE_INFO& File) {
  if (EFI_ERROR(File.Status))
    return Call.Fail(SHELL_INVALID_PARAMETER, Debug1Text.CannotOpen, File.FullName);
  if (File.Info != nullptr && IsDirectory(*File.Info))
    return Call.Fail(SHELL_INVALID_PARAMETER, Debug1Text.NoDirectories, File.FullName);
  const Result<Buffer> Rom = ReadRestOfFile(File.Handle);
  if (!Rom && Rom.error() == EFI_OUT_OF_RESOURCES)
    return Call.Fail(SHELL_OUT_OF_RESOURCES, Debug1Text.AllocationFailed);
  if (!Rom)
    return Call.Fail(SHELL_INVALID_PARAMETER, Debug1Text.ReadError, File.FullName);

  RomWalk Walk(Call, *Rom, File.FullName);
  const EFI_STATUS Status = Walk.LoadRomImages();
  Call.Print(LoadpciromText.Result, File.FullName, Status);
  return ToShellStatus(Status);
}

void ConnectEverything() {
  const Result<Vector<EFI_HANDLE>> Handles = LocateAllHandles();
  if (!Handles)
    return;
  for (const EFI_HANDLE Controller : *Handles) {
    if (IsBreakRequested())
      return;
    gBS->ConnectController(Controller, nullptr, nullptr, TRUE);
  }
}

}  // namespace

SHELL_STATUS CmdLoadpcirom(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  static constexpr OptionSpec kOptions[] = {{u"-nc"}};
  const Invocation Call(Debug1, u"loadpcirom", kOptions, {.Least = 1});
  if (!Call)
    return Call.Status();

  SHELL_STATUS Status = SHELL_SUCCESS;
  FileList Files;
  for (const CHAR16* const Pattern : Call.Arguments()) {
    if (EFI_ERROR(Files.Add(Pattern, kOpenToWrite))) {
      Status = Call.Fail(SHELL_ACCESS_DENIED, Debug1Text.CannotOpen, Pattern);
      break;
    }
  }
  if (Files.empty())
    return Call.Fail(SHELL_NOT_FOUND, Debug1Text.FileNotSpecified);

  for (const EFI_SHELL_FILE_INFO& File : Files) {
    if (IsBreakRequested())
      break;
    if (const SHELL_STATUS Failed = LoadFile(Call, File); Failed != SHELL_SUCCESS)
      Status = Failed;
  }
  Files.Clear();
  if (!Call.Has(u"-nc"))
    ConnectEverything();
  return Status;
}
