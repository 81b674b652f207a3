// The boot maintenance manager: boot and driver options, consoles, the time-out, "BootNext", and booting from a file.
//
// The browser holds what the user has chosen, each callback works on a copy of that, and a commit writes whatever
// differs from the data last committed.
#pragma once

#include "frontdesk/common/FormSetOwner.h"
#include "frontdesk/common/Leaving.h"
#include "frontdesk/explorer/FileExplorer.h"
#include "frontdesk/maintenance/ConsoleMenus.h"
#include "frontdesk/maintenance/OptionMenu.h"

class BootMaintenance final : FormSetOwner {
 public:
  BootMaintenance(const VideoModes& Video, FileExplorer& Explorer);

  EFI_STATUS Open();

 private:
  static constexpr const CHAR16* kStoreName = u"BmmData";

  // BootMaintenance.cpp: keeping the data in step with the variables.
  EFI_STATUS ReloadMenus();
  void ForgetOutdatedChoices();
  UINT16 OffsetOf(const auto& Field) const { return BytesOf(Field).data() - BytesOf(mBmmFakeNvData).data(); }

  // Pages.cpp
  EFI_STATUS RebuildBmmPageById(UINT16 Form);
  EFI_STATUS BuildMainPage();
  EFI_STATUS AppendBootNext(OpcodeStream& Page);
  EFI_STATUS BuildDeletePage(BmmForm Form, OptionSide Side);
  EFI_STATUS BuildOrderListPage(BmmForm Form, OptionSide Side);
  EFI_STATUS BuildConsoleCheckPage(BmmForm Form, ConsoleRole Role);
  EFI_STATUS BuildConsoleModePage();
  EFI_STATUS BuildTerminalListPage();
  EFI_STATUS BuildTerminalPage(UINTN Index);
  OpcodeStream BeginBmmPage(BmmForm Form);
  EFI_STATUS AppendCommitDiscard(BmmForm Form, OpcodeStream& Page);
  Ifr::Question QuestionFor(const auto& Field, EFI_STRING_ID Prompt, EFI_STRING_ID Help, UINT8 Flags = 0) const;

  // Callback.cpp
  EFI_STATUS OnCallback(const FormEvent& Event) override;
  EFI_STATUS OnChanging(EFI_QUESTION_ID Question);
  EFI_BROWSER_ACTION_REQUEST OnChanged(EFI_QUESTION_ID Question, const EFI_IFR_TYPE_VALUE& Value);
  void DropUnconfirmedDeletes(OptionSide Side);
  void DiscardPage(UINT16 Page);
  EFI_STATUS AddOptionFromFile(OptionSide Side);
  EFI_STATUS ShowNewOptionForm(OptionSide Side, DevicePathView File);
  EFI_STATUS BootFromFile();

  // Commit.cpp
  EFI_STATUS OnExtractConfig(const CHAR16* Request, const CHAR16** Progress, CHAR16** Results) override;
  EFI_STATUS OnRouteConfig(const CHAR16* Configuration, const CHAR16** Progress) override;
  EFI_STATUS Commit(UINT16& Offset);
  EFI_STATUS CommitBootNext();
  EFI_STATUS CommitDeletes(OptionSide Side);
  EFI_STATUS CommitConsoleMode();
  EFI_STATUS CommitNewOption(OptionSide Side);

  const VideoModes& mVideo;
  FileExplorer& mExplorer;
  PageStrings mMainStrings{Packages()};
  PageStrings mPageStrings{Packages()};

  OptionMenu mMenus[kSideCount];
  ConsoleMenus mConsoles;
  Extent mSetupTextSize = kSetupTextSize;

  BmmData mBmmFakeNvData{};
  BmmData mCommitted{};

  // What the browser held when a menu last changed under it, until it has been given the new data.
  BmmData mOutdated{};
  bool mBrowserIsBehind = false;

  bool mMainPageIsBuilt = false;
  bool mIsInCallback = false;
  UINT16 mCurrentPage = kMainForm;
  UINT16 mPreviousPage = kMainForm;
  BmmForm mLastBuiltPage = kMainForm;  // mPageStrings holds its strings.

  // While the form for a new option is shown.
  struct NewOption {
    OptionSide Side;
    DevicePathView File;
  };
  std::optional<NewOption> mNewOption;
};
