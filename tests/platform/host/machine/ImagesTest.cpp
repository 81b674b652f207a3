// Loading, starting and unloading images.
#include <cstring>

#include "lib/base/DevicePath.h"
#include "platform/host/BuildDirectory.h"
#include "platform/host/devices/storage/Volume.h"
#include "tests/support/MachineTest.h"
#include "uefi/protocol/HiiPackageList.h"
#include "uefi/protocol/LoadFile.h"

namespace {

// Copied by range, so zero bytes survive, and each caller gets its own string to cut or patch.
std::string ProbeFile() {
  const auto Bytes = BuildDirectory::OfProgram().Image("Probe");
  return {Bytes.begin(), Bytes.end()};
}

struct Images : MachineTest {
  // Without a source buffer, LoadImage has to find the file through Path alone. The handle lands
  // in Image, where StartImage picks it up.
  EFI_STATUS LoadFrom(DevicePathView Path, BOOLEAN BootPolicy = FALSE) {
    return gBS->LoadImage(BootPolicy, gImageHandle, Path.Raw(), nullptr, 0, &Image);
  }
  EFI_STATUS StartImage() const { return gBS->StartImage(Image, nullptr, nullptr); }

  EFI_HANDLE Image = nullptr;
};

TEST_F(Images, EveryLoadHasFreshGlobalsAndAnApplicationLeavesNothing) {
  const Usage Before = InUse();
  // Both copies are loaded before either starts, so they exist side by side and cannot share
  // globals unnoticed.
  for (EFI_HANDLE Each : {Load("Probe"), Load("Probe")}) {
    Image = Each;
    void* PackageList = nullptr;
    EXPECT_SUCCESS(gBS->HandleProtocol(Image, &EFI_HII_PACKAGE_LIST_PROTOCOL_GUID, &PackageList));
    EXPECT_SUCCESS(StartImage());
    // An application is unloaded when it returns, so its handle is no longer valid for a second
    // start.
    EXPECT_EQ(StartImage(), EFI_INVALID_PARAMETER);
  }
  EXPECT_SUCCESS(Run("Probe"));
  EXPECT_EQ(InUse(), Before);
}

TEST_F(Images, ExitReturnsToTheStarterWithItsData) {
  UINTN Size = 0;
  CHAR16* Data = nullptr;
  EXPECT_EQ(gBS->StartImage(Load("Probe", u"exit"), &Size, &Data), EFI_NO_MEDIA);
  EXPECT_EQ(std::u16string_view(Data), u"bye");
  // The exit data belongs to the starter, who has to free it.
  gBS->FreePool(Data);
  EXPECT_EQ(Run("Probe", u"exit"), EFI_NO_MEDIA);
}

TEST_F(Images, ADriverGoesOnlyThroughItsUnload) {
  Image = Load("ResidentProbe", u"stay");
  ASSERT_SUCCESS(StartImage());
  EXPECT_EQ(Find<EFI_LOADED_IMAGE_PROTOCOL>(Image)->ImageCodeType, EfiBootServicesCode);
  // A started image without an unload handler cannot be removed, so this one stays loaded while
  // Image moves on to the next.
  EXPECT_EQ(gBS->UnloadImage(Image), EFI_UNSUPPORTED);
  Image = StartDriver("ResidentProbe");
  EXPECT_SUCCESS(gBS->UnloadImage(Image));
  EXPECT_EQ(gBS->UnloadImage(Image), EFI_INVALID_PARAMETER);
}

TEST_F(Images, BadFilesGiveTheStandardErrors) {
  // Every call reads the file afresh, so the cases do not build on each other. The offsets hold
  // for a PE header at 0x40: the machine field is at 0x44, with its high byte at 0x45, and the
  // subsystem at 0x40 + 24 + 68 = 0x9C.
  const auto Patched = [](UINTN Offset, char Byte) { return ProbeFile().replace(Offset, 1, 1, Byte); };
  const struct {
    const char* What;
    std::string File;
    EFI_STATUS Status;
  } Cases[] = {
      {"empty", "", EFI_LOAD_ERROR},
      {"text", std::string(600, 'x'), EFI_LOAD_ERROR},
      {"header beyond the end", Patched(0x3F, '\xFF'), EFI_LOAD_ERROR},
      {"cut short", ProbeFile().substr(0, 5000), EFI_LOAD_ERROR},
      {"another processor", Patched(0x45, '\x86'), EFI_UNSUPPORTED},
      {"another subsystem", Patched(0x9C, 3), EFI_UNSUPPORTED},
      {"native code", Patched(512, 0), EFI_UNSUPPORTED},
  };
  for (const auto& [What, File, Status] : Cases)
    EXPECT_EQ(gBS->LoadImage(FALSE, gImageHandle, nullptr, File.data(), File.size(), &Image), Status) << What;
}

TEST_F(Images, LoadFromAFileSystem) {
  VolumeDirectory().Write("tools/probe.efi", ProbeFile());
  EFI_HANDLE Partition = AttachVolume().Handle();
  EXPECT_EQ(LoadFrom(*PlatFileDevicePath(Partition, u"\\tools")), EFI_NOT_FOUND);
  EXPECT_EQ(LoadFrom(*PlatFileDevicePath(Partition, u"\\tools\\none.efi")), EFI_NOT_FOUND);
  // The file was written as probe.efi, so this also shows that names match without regard to case.
  ASSERT_SUCCESS(LoadFrom(*AppendFileName(*PlatFileDevicePath(Partition, u"\\tools"), u"PROBE.EFI")));
  const auto& Loaded = *Find<EFI_LOADED_IMAGE_PROTOCOL>(Image);
  EXPECT_EQ(Loaded.DeviceHandle, Partition);
  // The device part of the path is stripped, since DeviceHandle already stands for it.
  EXPECT_TRUE(DevicePathView(Loaded.FilePath).First().Is<FILEPATH_DEVICE_PATH>());
  EXPECT_SUCCESS(StartImage());
}

TEST_F(Images, LoadFromTheFirmwareVolume) {
  // An image loaded by name supplies the volume's handle and the file's path, which joined give
  // the full path to load from.
  const auto& First = *Find<EFI_LOADED_IMAGE_PROTOCOL>(Load("CoreServices"));
  ASSERT_SUCCESS(LoadFrom(*PlatDevicePathAppend(PlatDevicePathFromHandle(First.DeviceHandle), First.FilePath)));
  EXPECT_SUCCESS(StartImage());
}

TEST_F(Images, TheSecondLoadFileProtocolIsNotForBooting) {
  const EFI_LOAD_FILE2_PROTOCOL Loader{{[](auto*, const auto*, BOOLEAN, UINTN* Size, void* Buffer) {
    const std::string File = ProbeFile();
    // The true size is stored in any case, while the old value tells the capacity. A caller can
    // thus ask with too small a buffer, allocate, and ask again.
    if (std::exchange(*Size, File.size()) < File.size())
      return EFI_BUFFER_TOO_SMALL;
    std::memcpy(Buffer, File.data(), File.size());
    return EFI_SUCCESS;
  }}};
  const VENDOR_DEVICE_PATH Node;
  const DevicePath Path = *DevicePath::Join({BytesOf(Node)});
  EFI_HANDLE Server = Install<EFI_LOAD_FILE2_PROTOCOL>(&Loader, Install<EFI_DEVICE_PATH_PROTOCOL>(Path.Raw()));
  // With BootPolicy TRUE only the first LoadFile protocol is consulted, so the path leads nowhere
  // until that is installed on the same handle below.
  EXPECT_EQ(LoadFrom(Path, TRUE), EFI_NOT_FOUND);
  EXPECT_SUCCESS(LoadFrom(Path, FALSE));
  Install<EFI_LOAD_FILE_PROTOCOL>(&Loader, Server);
  EXPECT_SUCCESS(LoadFrom(Path, TRUE));
}

}  // namespace
