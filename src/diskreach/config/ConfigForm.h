// The form set's owner: its handle and package list, the ports that it lists, and its exchanges with the browser.
#pragma once

#include "diskreach/config/Config.h"
#include "diskreach/config/FormLayout.h"
#include "lib/base/List.h"
#include "lib/hii/FormHandle.h"
#include "lib/hii/Hii.h"

// One port that the form lists, in the order in which the ports started. Changes made in the form are kept here
// until they are saved.
struct IscsiPortFormEntry : Pinned {
  IscsiPortFormEntry() = default;
  ~IscsiPortFormEntry() { WipeBytes(BytesOf(Chap)); }

  LIST_ENTRY Link{};
  EFI_HANDLE Controller = nullptr;
  IscsiPortIdentity Port;
  EFI_STRING_ID Title = 0;  // "Port %s"
  EFI_STRING_ID Help = 0;   // "Set the iSCSI parameters on port %s"
  IscsiPortSettings Settings{};
  IscsiChapSettings Chap{};
};

class IscsiFormPrivate : public EFI_HII_CONFIG_ACCESS_PROTOCOL, Pinned {
 public:
  static constexpr UINT32 kSignature = SIGNATURE_32("Ifci");

  IscsiFormPrivate();

  // All that it takes, the destructor gives back.
  EFI_STATUS Publish();
  // Fails while the handle cannot be given up; the record must then stay.
  EFI_STATUS Withdraw();
  EFI_STATUS RefreshPortList(EFI_HANDLE Controller, bool Add);

  const UINT32 Signature = kSignature;

 private:
  EFI_STATUS IscsiFormExtractConfig(const CHAR16* Request, const CHAR16** Progress, CHAR16** Results);
  EFI_STATUS IscsiFormRouteConfig(const CHAR16* Configuration, const CHAR16** Progress);
  EFI_STATUS IscsiFormCallback(EFI_BROWSER_ACTION Action, EFI_QUESTION_ID QuestionId, UINT8 Type,
                               EFI_IFR_TYPE_VALUE* Value, EFI_BROWSER_ACTION_REQUEST* ActionRequest);
  EFI_STATUS HandleFormAction(EFI_BROWSER_ACTION Action, EFI_QUESTION_ID QuestionId,
                              EFI_BROWSER_ACTION_REQUEST* ActionRequest);

  EFI_STATUS AddPort(EFI_HANDLE Controller);
  void RemovePort(IscsiPortFormEntry& Entry);
  Result<EFI_STRING_ID> StorePortString(TextView Pattern, TextView PortName);
  EFI_STATUS RebuildPortList();
  EFI_STATUS LoadPort(EFI_QUESTION_ID QuestionId, ISCSI_CONFIG_IFR_NVDATA& Data);
  EFI_STATUS ChangeField(EFI_QUESTION_ID QuestionId, ISCSI_CONFIG_IFR_NVDATA& Data, IscsiPortFormEntry& Entry);

  FormHandle mHandle;
  PublishedPackageList mPackages;
  List<IscsiPortFormEntry> mPorts;
  Vector<EFI_STRING_ID> mSpareStrings;    // Of ports that have gone, since a string cannot be given back.
  IscsiPortFormEntry* mLoaded = nullptr;  // The port that form 2 shows.
  bool mNicListRefreshed = false;
};

// The port form's fields, one question at a time. A field that is refused is pointed out in a pop-up and changes
// nothing. Save writes the port's variables.
EFI_STATUS ChangePortField(EFI_QUESTION_ID QuestionId, ISCSI_CONFIG_IFR_NVDATA& Data, IscsiPortFormEntry& Entry);
EFI_STATUS SavePort(ISCSI_CONFIG_IFR_NVDATA& Data, IscsiPortFormEntry& Entry);
EFI_STATUS ChangeInitiatorName(ISCSI_CONFIG_IFR_NVDATA& Data);

// The store as the port form shows the entry. The secrets stay out of it.
void FillPortFields(const IscsiPortFormEntry& Entry, ISCSI_CONFIG_IFR_NVDATA& Data);
void FillInitiatorName(ISCSI_CONFIG_IFR_NVDATA& Data);

// Forgets the ports that are gone, with their variables, and keeps the list of those that are there.
EFI_STATUS RefreshNicList();
