// The core services, started from the firmware volume, and the reading of a HOB list.
#include "lib/base/DevicePathText.h"
#include "lib/base/Hob.h"
#include "lib/base/Protocol.h"
#include "tests/support/MachineTest.h"
#include "uefi/DxeServices.h"
#include "uefi/protocol/DevicePathFromText.h"
#include "uefi/protocol/DevicePathToText.h"
#include "uefi/protocol/DevicePathUtilities.h"
#include "uefi/protocol/LoadedImage.h"

namespace {

using CoreServices = MachineTest;

// Starts the CoreServices driver and checks what it puts in place: configuration tables, device
// path protocols and the HOB list lookup. The first test also unloads the driver and sees its
// tables vanish. The second sends paths from text to binary and back across three protocols, and
// the third walks a HOB list that it builds and installs itself.
TEST_F(CoreServices, ComeFromTheVolumeAndTakeTheirTablesAwayAgain) {
  EFI_HANDLE Image = StartDriver("CoreServices");
  const auto* Loaded = HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(Image).value();
  EXPECT_TRUE(HasProtocol(Loaded->DeviceHandle, EFI_FIRMWARE_VOLUME2_PROTOCOL::Guid));
  EXPECT_TRUE(DevicePathView(Loaded->FilePath).First().Is<MEDIA_FW_VOL_FILEPATH_DEVICE_PATH>());

  const auto* Dxe = static_cast<DXE_SERVICES*>(PlatConfigTableLookup(DXE_SERVICES::Guid));
  ASSERT_TRUE(Dxe != nullptr && PlatHobList() != nullptr);
  EXPECT_EQ(Dxe->Dispatch(), EFI_NOT_FOUND);
  EXPECT_EQ(StatusOf(PlatHobNextGuid(HOB_LIST_GUID)), EFI_NOT_FOUND);

  // Dxe and Loaded must not be used from here on, so the checks below look the tables up afresh.
  EXPECT_EQ(gBS->UnloadImage(Image), EFI_SUCCESS);
  EXPECT_EQ(PlatConfigTableLookup(DXE_SERVICES::Guid), nullptr);
  EXPECT_EQ(PlatHobList(), nullptr);
}

TEST_F(CoreServices, DevicePathProtocolsWorkTogether) {
  StartDriver("CoreServices");
  const auto* Utilities = LocateProtocol<EFI_DEVICE_PATH_UTILITIES_PROTOCOL>().value();
  const auto* FromText = LocateProtocol<EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL>().value();
  const auto* ToText = LocateProtocol<EFI_DEVICE_PATH_TO_TEXT_PROTOCOL>().value();

  // The comma separates two instances of one path.
  const Owned Both(FromText->ConvertTextToDevicePath(u"PciRoot(0),SD(1)"));
  // Six bytes are the 4-byte node header with function and device, which read as zero in the text
  // below.
  const Owned Node(Utilities->CreateDeviceNode(HARDWARE_DEVICE_PATH, HW_PCI_DP, 6));
  const Owned Longer(Utilities->AppendDeviceNode(Both.Get(), Node.Get()));
  const EFI_DEVICE_PATH_PROTOCOL* Rest = Longer.Get();
  // The appended node lands in the last instance only. Sizes include the 4-byte end node: 12 + 4
  // is 16 for PciRoot, and 5 + 6 + 4 is 15 for SD with Pci.
  for (const auto& [Expected, ExpectedSize] : {std::pair{u"PciRoot(0x0)", 16u}, {u"SD(0x1)/Pci(0x0,0x0)", 15u}}) {
    UINTN Size = 0;
    const Owned Instance(Utilities->GetNextDevicePathInstance(&Rest, &Size));
    EXPECT_TRUE(Text::Adopt(ToText->ConvertDevicePathToText(Instance.Get(), FALSE, FALSE)) == TextView(Expected));
    EXPECT_EQ(Size, ExpectedSize);
  }
  EXPECT_EQ(Rest, nullptr);

  // A node of length 0 would never let a walk move on, so both calls must refuse it.
  const EFI_DEVICE_PATH_PROTOCOL Endless{HARDWARE_DEVICE_PATH, HW_PCI_DP, 0};
  EXPECT_EQ(Utilities->AppendDevicePath(Both.Get(), &Endless), nullptr);
  EXPECT_EQ(ToText->ConvertDevicePathToText(&Endless, FALSE, FALSE), nullptr);
  EXPECT_EQ(FromText->ConvertTextToDevicePath(nullptr), nullptr);
}

TEST_F(CoreServices, HobsOfOneNameAreFoundInTurn) {
  constexpr EFI_GUID kName = "11111111-2222-3333-4444-555555555555"_guid;
  // 32 bytes are the 8-byte header, the 16-byte name and the 8 bytes of data.
  constexpr EFI_HOB_GENERIC_HEADER kHeader{EFI_HOB_TYPE_GUID_EXTENSION, 32};
  const struct {
    EFI_HOB_GUID_TYPE Hob;
    UINT64 Data;
  } List[] = {
      {{kHeader, kName}, 1}, {{kHeader, {}}, 2}, {{kHeader, kName}, 3}, {{{EFI_HOB_TYPE_GUID_EXTENSION, 0}, kName}, 4}};
  gBS->InstallConfigurationTable(&HOB_LIST_GUID, List);

  // The second search goes on behind the data that the first one returned. It skips the entry with
  // the empty name and finds 3. The search after that meets the entry of length 0, which cannot be
  // stepped over, and ends without a result although the name matches.
  const ByteSpan First = PlatHobNextGuid(kName).value(), Second = PlatHobNextGuid(kName, First).value();
  EXPECT_TRUE(SameBytes(First, BytesOf(List[0].Data)));
  EXPECT_TRUE(SameBytes(Second, BytesOf(List[2].Data)));
  EXPECT_FALSE(PlatHobNextGuid(kName, Second));
  // The list lies on this function's stack, so the table entry must go before the test returns.
  gBS->InstallConfigurationTable(&HOB_LIST_GUID, nullptr);
}

}  // namespace
