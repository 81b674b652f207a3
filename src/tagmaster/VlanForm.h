// One controller's VLAN form, on a child handle of the controller.
#pragma once

#include "lib/hii/FormHandle.h"
#include "lib/hii/Hii.h"
#include "lib/hii/PageStrings.h"
#include "uefi/protocol/VlanConfig.h"

struct VlanNvData;

class VlanFormContext : public EFI_HII_CONFIG_ACCESS_PROTOCOL, Pinned {
 public:
  // The record is installed on its controller under this GUID.
  static constexpr EFI_GUID Guid = "E4F61863-FE2C-4B56-A8F4-08519BC439DF"_guid;
  static constexpr UINT32 kSignature = SIGNATURE_32("VCPD");

  VlanFormContext(EFI_HANDLE Image, EFI_HANDLE Controller);

  // All that it takes, the destructor gives back.
  EFI_STATUS Open();

  EFI_HANDLE DriverHandle() const { return mHandle.Get(); }
  EFI_STATUS RemoveVlanForm();

  const UINT32 Signature = kSignature;
  InstalledProtocol Marker;

 private:
  EFI_STATUS PublishVlanForm();
  EFI_STATUS TieFormToController();

  EFI_STATUS VlanFormExtractConfig(const CHAR16* Request, const CHAR16** Progress, CHAR16** Results);
  EFI_STATUS VlanFormRouteConfig(const CHAR16* Configuration, const CHAR16** Progress);
  EFI_STATUS VlanFormCallback(EFI_BROWSER_ACTION Action, EFI_QUESTION_ID QuestionId, UINT8 Type,
                              EFI_IFR_TYPE_VALUE* Value, EFI_BROWSER_ACTION_REQUEST* ActionRequest);
  EFI_STATUS AddVlan(VlanNvData& Data);
  EFI_STATUS RemoveTickedVlans(VlanNvData& Data);
  EFI_STATUS RebuildVlanList();

  const EFI_HANDLE mImage;
  const EFI_HANDLE mController;
  OpenedProtocol<EFI_VLAN_CONFIG_PROTOCOL> mVlanConfig;
  FormHandle mHandle;
  OpenedProtocol<EFI_VLAN_CONFIG_PROTOCOL> mTieToController;
  PublishedPackageList mPackages;
  Vector<EFI_VLAN_FIND_DATA> mListed;
  PageStrings mRowTexts{mPackages};
};
