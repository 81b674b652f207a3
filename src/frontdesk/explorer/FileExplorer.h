// The file explorer: the user walks the volumes, may create files and folders, and picks a file.
#pragma once

#include "frontdesk/common/FormSetOwner.h"
#include "frontdesk/common/PageStrings.h"
#include "frontdesk/explorer/Listing.h"

class FileExplorer final : FormSetOwner {
 public:
  // Is told of each file picked, and answers whether the explorer should close.
  using Handler = FunctionRef<bool(DevicePathView)>;

  FileExplorer();

  EFI_STATUS Open();

  // Returns when the explorer has closed.
  EFI_STATUS ExploreForFile(Handler OnChosen);

 private:
  struct Visit {
    Handler OnChosen;
    ExplorerEntry Directory;  // It has no volume while the volumes are listed.
    ExplorerMenu Menu;
    UINTN IdBase;
    EFI_QUESTION_ID EnteredBy;  // The goto that has just replaced its own page.
    Text NewFileName;
    Text NewFolderName;
  };

  EFI_STATUS OnCallback(const FormEvent& Event) override;
  EFI_STATUS OnChanged(const FormEvent& Event);

  EFI_STATUS BuildExplorerPage(ExplorerMenu Menu, bool IsDirectory);
  ExplorerEntry* ExplorerEntryAt(EFI_QUESTION_ID Id);
  EFI_STATUS Enter(ExplorerEntry& Entry);
  EFI_STATUS TakeName(EFI_STRING_ID Typed, Text& Name);
  EFI_STATUS Create(const Text& Name, UINT64 Attributes) const;

  PageStrings mStrings{Packages()};
  Visit* mVisit = nullptr;
  UINT16 mDirectoriesShown = 0;
};
