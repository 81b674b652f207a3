// A driver for tests that publishes any form set, keeps one block of settings and records how it is called back.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "lib/base/DevicePath.h"
#include "lib/base/Protocol.h"
#include "lib/hii/Hii.h"
#include "lib/hii/OpcodeStream.h"
#include "uefi/protocol/HiiConfigAccess.h"

class FormOwner : public EFI_HII_CONFIG_ACCESS_PROTOCOL, Pinned {
 public:
  static constexpr EFI_GUID kGuid = "6B1D40E7-52A9-4C38-B7F0-9D2E8A35C164"_guid;
  static constexpr EFI_VARSTORE_ID kStore = 1;
  static constexpr const CHAR16* kStoreName = u"Settings";

  // The settings stay the caller's. The device path is Ctrl(Number).
  explicit FormOwner(ByteSpan Settings, UINT32 Number = 0);

  EFI_STRING_ID Say(TextView String);

  // Content follows the opcodes of the form set and of its store.
  void Publish(ConstByteSpan Content);
  void Withdraw() { mList = {}; }
  EFI_HII_HANDLE Handle() const { return mList; }

  struct Call {
    EFI_BROWSER_ACTION Action;
    EFI_QUESTION_ID Id;
    EFI_IFR_TYPE_VALUE& Value;
    EFI_BROWSER_ACTION_REQUEST& Request;
  };
  std::function<EFI_STATUS(const Call&)> OnCallback = [](const Call&) { return EFI_UNSUPPORTED; };
  std::function<EFI_STATUS()> BeforeExtracting = [] { return EFI_SUCCESS; };
  std::function<EFI_STATUS()> BeforeStoring = [] { return EFI_SUCCESS; };
  std::function<void()> AfterStoring = [] {};

  // What has happened since the last time, such as "open 1, changing 1, changed 1, route".
  std::string TakeHistory() { return std::exchange(mHistory, ""); }

 private:
  EFI_STATUS Extract(const CHAR16* Request, const CHAR16** Progress, CHAR16** Results);
  EFI_STATUS Route(const CHAR16* Configuration, const CHAR16** Progress);
  EFI_STATUS CallBack(EFI_BROWSER_ACTION Action, EFI_QUESTION_ID Id, UINT8 Type, EFI_IFR_TYPE_VALUE* Value,
                      EFI_BROWSER_ACTION_REQUEST* Request);
  void Record(const std::string& Happening) { mHistory += (mHistory.empty() ? "" : ", ") + Happening; }

  ByteSpan mSettings;
  DevicePath mPath;
  InstalledProtocol mInstalledPath, mInstalledAccess;
  PublishedPackageList mList;
  std::string mHistory;
};
