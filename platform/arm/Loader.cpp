// The application that U-Boot starts. It finds the images in \EFI\Brimwick on its own volume, offers them as the
// firmware volume, and boots from that. The file "start" there names the application, and may add its arguments.
#include "lib/base/Debug.h"
#include "lib/base/DevicePath.h"
#include "lib/base/File.h"
#include "lib/base/Protocol.h"
#include "lib/base/Strings.h"
#include "lib/base/Variable.h"
#include "platform/arm/PciExpress.h"
#include "platform/arm/VolumeLoading.h"
#include "platform/services/boot/Boot.h"
#include "uefi/protocol/LoadedImage.h"

namespace {

// Each file is read once and kept.
class Shelf : public FileSource {
 public:
  explicit Shelf(File Directory) : mDirectory(std::move(Directory)) {}

  ConstByteSpan Read(AsciiView Path) override {
    for (const KeptFile& Kept : mFiles)
      if (Kept.Path == Path)
        return Kept.Bytes;
    return Fetch(Path).value_or(ConstByteSpan());
  }

 private:
  struct KeptFile {
    AsciiText Path;
    Buffer Bytes;
  };

  Result<ConstByteSpan> Fetch(AsciiView Path) {
    Text Name = TRY(PlatAsciiToStr(Path));
    std::ranges::replace(Name, u'/', u'\\');
    const File Opened = TRY(File::Open(mDirectory.Get(), Name.CStr(), kOpenToRead));
    TRY(mFiles.Append({TRY(AsciiText(Path)), TRY(ReadWholeFile(Opened.Get()))}));
    return mFiles.back().Bytes;
  }

  const File mDirectory;
  Vector<KeptFile> mFiles;
};

// What there is to choose from is told at every start; what the user chose is kept.
void PublishConsole(EFI_HANDLE Console, const CHAR16* Chosen, const CHAR16* Available) {
  const ConstByteSpan Path = PlatDevicePathFromHandle(Console).Bytes();
  WriteVariable(Available, EFI_GLOBAL_VARIABLE, kVariableBsRt, Path);
  if (StatusOf(PlatGlobalVariableReadAlloc(Chosen)) == EFI_NOT_FOUND)
    WriteVariable(Chosen, EFI_GLOBAL_VARIABLE, kVariableNvBsRt, Path);
}

// Once drivers are running they rely on the volume, so this only returns if there is nothing to boot from.
EFI_STATUS BootAndPowerOff() {
  const File Root = TRY(File::OpenVolume(TRY(HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(gImageHandle))->DeviceHandle));
  Shelf Files(TRY(File::Open(Root.Get(), u"\\EFI\\Brimwick", kOpenToRead)));
  const auto Start = ViewAsArray<CHAR8>(Files.Read("start"));
  AsciiView Words = Start.empty() ? "Shell" : AsciiView(Start.data(), Start.size());
  Words = Words.substr(0, Words.find_first_of("\r\n"));
  const AsciiView Application = TakeUntil(Words, ' ');
  const Text Arguments = TRY(PlatAsciiToStr(Words));

  gBS->SetWatchdogTimer(0, 0, 0, nullptr);
  PublishConsole(gST->ConsoleInHandle, u"ConIn", u"ConInDev");
  PublishConsole(gST->ConsoleOutHandle, u"ConOut", u"ConOutDev");
  PublishConsole(gST->StandardErrorHandle, u"ErrOut", u"ErrOutDev");
  LoadImagesFromVolumesToo();
  if (const EFI_STATUS Status = InstallPciRootBridge(); EFI_ERROR(Status))
    PlatDebugPrint(DEBUG_ERROR, "No PCI root bridge: %r\n", Status);

  Boot Firmware(*gST, gImageHandle, Files);
  const EFI_STATUS Status = Firmware.Run(Application, Arguments);
  PlatDebugPrint(DEBUG_LOAD, "%a ended: %r\n", Application, Status);
  gRT->ResetSystem(EfiResetShutdown, Status, 0, nullptr);
  return Status;
}

}  // namespace

EFI_STATUS LoaderEntry(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  const EFI_STATUS Status = BootAndPowerOff();
  PlatDebugPrint(DEBUG_ERROR, "Cannot boot from \\EFI\\Brimwick: %r\n", Status);
  return Status;
}
