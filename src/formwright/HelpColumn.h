// The highlighted option's help, in pages when it is longer than the column.
#pragma once

#include "formwright/MenuOption.h"

class HelpColumn {
 public:
  HelpColumn(const Layout& Page, EFI_HII_HANDLE Package);

  // Option may be nullptr. Another option's help begins at its first page.
  void Show(const MenuOptionRecord* Option);

  // By 1 or -1, as far as there are pages.
  void TurnPage(INTN By);

 private:
  INTN LineWidth() const { return mArea.Width() - 1; }
  void Draw() const;
  void DrawMarker(INTN Row, EFI_STRING_ID Marker) const;

  const Canvas mArea;
  const EFI_HII_HANDLE mPackage;
  const MenuOptionRecord* mOption = nullptr;
  Text mHelp;
  INTN mPage = 0, mLastPage = 0;
};
