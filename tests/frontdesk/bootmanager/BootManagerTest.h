// The fixture of the boot manager's tests, and doubles for the devices that the machines lack.
#pragma once

#include "lib/base/DevicePathText.h"
#include "lib/base/Protocol.h"
#include "lib/base/Strings.h"
#include "lib/loadoption/Order.h"
#include "platform/host/devices/storage/Volume.h"
#include "tests/support/Hex.h"
#include "tests/support/MachineTest.h"
#include "uefi/protocol/BlockIo.h"
#include "uefi/protocol/DriverBinding.h"
#include "uefi/protocol/LoadFile.h"
#include "uefi/protocol/RamDisk.h"
#include "uefi/protocol/UsbIo.h"

using Strings = std::vector<std::string>;
using Bytes = std::vector<UINT8>;

struct FakeBlocks : EFI_BLOCK_IO_PROTOCOL {
  explicit FakeBlocks(bool Removable = false, bool Partition = false)
      : EFI_BLOCK_IO_PROTOCOL{.Media = &Details, .ReadBlocks = Method<&FakeBlocks::Read>},
        Details{.RemovableMedia = Removable, .LogicalPartition = Partition, .BlockSize = 512} {}

  EFI_STATUS Read(UINT32, EFI_LBA, UINTN, void*) {
    ++Reads;
    return EFI_SUCCESS;
  }

  EFI_BLOCK_IO_MEDIA Details;
  int Reads = 0;
};

// A mass-storage interface, number 2, of the device 1234:5678.
struct FakeUsb : EFI_USB_IO_PROTOCOL {
  FakeUsb(std::u16string Manufacturer, std::u16string Product, std::u16string SerialNumber)
      : EFI_USB_IO_PROTOCOL{.UsbGetDeviceDescriptor = Method<&FakeUsb::Device>,
                            .UsbGetInterfaceDescriptor = Method<&FakeUsb::Interface>,
                            .UsbGetStringDescriptor = Method<&FakeUsb::String>,
                            .UsbGetSupportedLanguages = Method<&FakeUsb::Languages>},
        Texts{u"", Manufacturer, Product, SerialNumber} {}

  EFI_STATUS Device(EFI_USB_DEVICE_DESCRIPTOR* Answer) {
    *Answer = {.DeviceClass = DeviceClass,
               .IdVendor = 0x1234,
               .IdProduct = 0x5678,
               .StrManufacturer = 1,
               .StrProduct = 2,
               .StrSerialNumber = 3};
    return EFI_SUCCESS;
  }
  EFI_STATUS Interface(EFI_USB_INTERFACE_DESCRIPTOR* Answer) {
    *Answer = {.InterfaceNumber = 2, .InterfaceClass = 8, .InterfaceSubClass = 6, .InterfaceProtocol = 0x50};
    return EFI_SUCCESS;
  }
  EFI_STATUS String(UINT16 Language, UINT8 Index, CHAR16** Answer) {
    if (Language != 0x409 || Texts[Index].empty())
      return EFI_NOT_FOUND;
    *Answer = Text(Texts[Index]).Release();
    return EFI_SUCCESS;
  }
  EFI_STATUS Languages(UINT16** Table, UINT16* Size) {
    *Table = Supported;
    *Size = sizeof Supported;
    return EFI_SUCCESS;
  }

  std::u16string Texts[4];
  UINT8 DeviceClass = 0;
  UINT16 Supported[2] = {0x40C, 0x409};
};

// A driver that takes no controller, but hears of every attempt to connect one and may act on it.
struct FakeDriver : EFI_DRIVER_BINDING_PROTOCOL {
  FakeDriver() : EFI_DRIVER_BINDING_PROTOCOL{Method<&FakeDriver::Ask>, Method<&FakeDriver::Begin>} {}

  EFI_STATUS Ask(EFI_HANDLE Controller, const EFI_DEVICE_PATH_PROTOCOL*) {
    Asked.push_back(Controller);
    return Controller == Wanted ? EFI_SUCCESS : EFI_UNSUPPORTED;
  }
  EFI_STATUS Begin(EFI_HANDLE, const EFI_DEVICE_PATH_PROTOCOL*) {
    if (OnStart)
      std::exchange(OnStart, nullptr)();
    return EFI_SUCCESS;
  }
  bool WasAsked(EFI_HANDLE Controller) const { return std::ranges::count(Asked, Controller) != 0; }

  std::vector<EFI_HANDLE> Asked;
  EFI_HANDLE Wanted = nullptr;
  std::function<void()> OnStart;
};

// A network boot device. It delivers Image, or with a file system given, a RAM disk that has that file system.
struct FakeLoader : EFI_LOAD_FILE_PROTOCOL {
  static constexpr UINTN kDiskSize = 5000;
  static inline std::vector<FakeLoader*> WithDisk;

  FakeLoader() : EFI_LOAD_FILE_PROTOCOL{Method<&FakeLoader::Load>} {}

  EFI_STATUS Load(const EFI_DEVICE_PATH_PROTOCOL* File, BOOLEAN BootPolicy, UINTN* Size, void* Data) {
    EXPECT_TRUE(BootPolicy);
    Requests.push_back(ToUtf8(PlatDevicePathToText(File)));
    if (!Files)
      return AnswerSized(Image, Size, Data);
    if (std::exchange(*Size, kDiskSize) < kDiskSize)
      return EFI_WARN_FILE_SYSTEM;
    if (!MakesDisk)
      return EFI_SUCCESS;
    const UINT64 Start = reinterpret_cast<UINT64>(Data);
    DiskPath = *PlatDevicePathAppendNode(
        PlatDevicePathFromHandle(Handle),
        MEDIA_RAM_DISK_DEVICE_PATH{.StartingAddr = Start, .EndingAddr = Start + kDiskSize - 1});
    WithDisk.push_back(this);
    return Change(gBS->InstallMultipleProtocolInterfaces, &Disk);
  }

  static EFI_STATUS Unregister(const EFI_DEVICE_PATH_PROTOCOL* Path) {
    for (FakeLoader* Loader : WithDisk) {
      if (Loader->DiskPath == DevicePathView(Path)) {
        Loader->Change(gBS->UninstallMultipleProtocolInterfaces, std::exchange(Loader->Disk, nullptr));
        Loader->DiskPath = {};
        std::erase(WithDisk, Loader);
        return EFI_SUCCESS;
      }
    }
    return EFI_NOT_FOUND;
  }
  static constexpr EFI_RAM_DISK_PROTOCOL kRamDisks{.Unregister = Unregister};

  EFI_STATUS Change(auto Service, auto Place) {
    return Service(Place, &EFI_DEVICE_PATH_PROTOCOL::Guid, DiskPath.Raw(), &EFI_BLOCK_IO_PROTOCOL::Guid,
                   static_cast<EFI_BLOCK_IO_PROTOCOL*>(&Blocks), &EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid, Files,
                   nullptr);
  }

  EFI_HANDLE Handle = nullptr, Disk = nullptr;
  Bytes Image = {1};
  EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* Files = nullptr;
  bool MakesDisk = true;
  Strings Requests;
  DevicePath DiskPath;
  FakeBlocks Blocks;
};

class BootManagerTest : public MachineTest {
 protected:
  using MachineTest::MachineTest;

  // Instances are separated by "|".
  DevicePathView Path(const std::string& Form) {
    DevicePath Whole = *DevicePath::Join({});
    const std::u16string Wide = ToUcs2(Form);
    for (TextView Rest = Wide; !Rest.empty();)
      Whole = *PlatDevicePathAppendInstance(Whole, PlatDevicePathFromText(TakeUntil(Rest, u'|')).value());
    return *DevicePathView::FromBytes(Keep<Bytes>(ToVector(Whole.Bytes())));
  }
  static std::string TextOf(DevicePathView Path) { return ToUtf8(PlatDevicePathToText(Path)); }
  std::string Canonical(const std::string& Form) { return TextOf(Path(Form)); }

  EFI_HANDLE AddDevice(const std::string& Form) { return Install<EFI_DEVICE_PATH_PROTOCOL>(Path(Form).Raw()); }
  EFI_HANDLE AddDisk(const std::string& Form, bool Removable = false, bool Partition = false) {
    return Install<EFI_BLOCK_IO_PROTOCOL>(&Keep<FakeBlocks>(Removable, Partition), AddDevice(Form));
  }
  EFI_HANDLE WithFileSystem(EFI_HANDLE Device) {
    static constexpr EFI_SIMPLE_FILE_SYSTEM_PROTOCOL kUnreadable{.OpenVolume = kUnsupported};
    return Install<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(&kUnreadable, Device);
  }
  FakeLoader& AddLoader(const std::string& Form) {
    auto& Loader = Keep<FakeLoader>();
    Loader.Handle = Install<EFI_LOAD_FILE_PROTOCOL>(&Loader, AddDevice(Form));
    return Loader;
  }
  FakeDriver& AddDriver(EFI_HANDLE Wanted = nullptr, std::function<void()> OnStart = {}) {
    auto& Driver = Keep<FakeDriver>();
    Driver.Wanted = Wanted;
    Driver.OnStart = OnStart;
    Driver.ImageHandle = Driver.DriverBindingHandle = Install<EFI_DRIVER_BINDING_PROTOCOL>(&Driver);
    return Driver;
  }

  // Empty when there is no such variable.
  static Bytes Stored(const CHAR16* Name, const EFI_GUID& Vendor = EFI_GLOBAL_VARIABLE) {
    return ToVector(PlatVariableReadAlloc(Name, Vendor).value_or(Buffer()));
  }
  static void Store(const CHAR16* Name, ConstByteSpan Value) {
    ASSERT_SUCCESS(WriteVariable(Name, EFI_GLOBAL_VARIABLE, kVariableNvBsRt, Value));
  }
};
