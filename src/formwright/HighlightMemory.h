// Where the highlight and the page were when a form was left, to put them back when it returns. The browser builds its
// records anew each time, and the form may have changed, so options are known by what they are, not by where.
#pragma once

#include "formwright/Menu.h"

class HighlightMemory {
 public:
  // With KeepPosition the same form comes back as it was, whichever statement the browser asks for.
  void RememberHighlight(const DisplayFormRecord& Form, const Menu& Shown, bool KeepPosition);

  void PlaceHighlight(const DisplayFormRecord& Form, Menu& Shown) const;

 private:
  // A question is known by its id and any other statement by its opcode, and among its likes by their order.
  class Identity {
   public:
    constexpr Identity() = default;
    Identity(const Menu& Shown, const MenuOptionRecord& Option);

    const MenuOptionRecord* FindIn(const Menu& Shown) const;

   private:
    bool IsLike(const MenuOptionRecord& Option) const;

    EFI_QUESTION_ID mQuestion = 0;
    UINT8 mLength = 0;
    std::array<UINT8, EFI_IFR_OP_HEADER::kMaxLength> mOpcode{};
    UINTN mLikesBefore = 0;
  };

  EFI_HII_HANDLE mPackage = nullptr;
  EFI_FORM_ID mFormId = 0;
  bool mKeepPosition = false;
  Identity mHighlight, mTop;
  UINTN mPart = 0;
  INTN mSkippedLines = 0;  // of the top option
};
