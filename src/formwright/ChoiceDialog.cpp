// The list in which a one-of's option is picked, or an ordered list's options are arranged.
#include "formwright/Dialog.h"
#include "formwright/Messages.h"
#include "formwright/OrderedList.h"
#include "formwright/ValueDialogs.h"

namespace {

constexpr INTN kPadding = 5;  // The box's inside is this much wider than the longest name.

class ChoiceList {
 public:
  ChoiceList(const Layout& Page, EFI_HII_HANDLE Package, OptionSequence& Options)
      : mScreen(Page.Screen), mPackage(Package), mOptions(Options) {
    INTN Longest = 0;
    for (const DisplayOptionRecord* const Option : Options)
      Longest = std::max(Longest, Glyphs(NameOf(*Option)).Cells());
    const INTN Width = std::min(Longest + kPadding + 2, mScreen.Width());
    const INTN Height = std::min(Count() + 2, Page.Statements.Height());
    const INTN Left = mScreen.Left + (mScreen.Width() - Width) / 2;
    const INTN Top = Page.Statements.Top + (Page.Statements.Height() - Height) / 2;
    mBox = {Left, Left + Width, Top, Top + Height};
  }

  // Gives the index that is highlighted at Enter. With MayReorder, '+' and '-' move the option in the sequence.
  Result<INTN> Run(INTN Current, bool MayReorder) {
    if (mOptions.empty())
      return Failure(EFI_DEVICE_ERROR);
    const BorrowedConsole Console;
    for (;;) {
      mFirst = std::min(Current, std::max(mFirst, Current - Visible() + 1));
      Draw(Current);
      const EFI_INPUT_KEY Key = ReadKey();
      if (IsEnter(Key))
        return Current;
      if (IsEscape(Key))
        return Failure(EFI_DEVICE_ERROR);

      const bool Carried = MayReorder && (Key.UnicodeChar == u'+' || Key.UnicodeChar == u'-');
      INTN Next = Current + (Key.ScanCode == SCAN_DOWN) - (Key.ScanCode == SCAN_UP);
      if (Carried)
        Next = Current + (Key.UnicodeChar == u'+' ? -1 : 1);
      Next = std::clamp<INTN>(Next, 0, Count() - 1);
      if (Carried)
        std::swap(mOptions[Current], mOptions[Next]);
      Current = Next;
    }
  }

 private:
  INTN Count() const { return std::ssize(mOptions); }
  INTN Visible() const { return mBox.Height() - 2; }
  Text NameOf(const DisplayOptionRecord& Option) const { return FetchString(mPackage, Option.OpCode->Option); }

  void Draw(INTN Current) const {
    const Canvas Inside = mScreen.DrawBorder(mBox, Colour::Dialog);
    const INTN Middle = (mBox.Left + mBox.Right - 1) / 2;
    if (mFirst > 0)
      mScreen.Row(mBox.Top).PutGlyphAt(Middle, Colour::Dialog, GEOMETRICSHAPE_UP_TRIANGLE);
    if (mFirst + Visible() < Count())
      mScreen.Row(mBox.Bottom - 1).PutGlyphAt(Middle, Colour::Dialog, GEOMETRICSHAPE_DOWN_TRIANGLE);

    for (INTN Index = mFirst; Index < mFirst + Visible(); ++Index) {
      Text Name = NameOf(*mOptions[Index]);
      if (Glyphs(Name).Cells() >= Inside.Width())
        AppendAfterNarrowMarker(Name.Truncate(Glyphs(Name).Within(Inside.Width() - kPadding).Characters.size()),
                                u"...");
      const Colour Ink = Index == Current ? Colour::DialogHighlight : Colour::Dialog;
      Inside.Row(Inside.Top + Index - mFirst).PutPaddedText(Inside.Left + 1, Ink, Name, Colour::Dialog);
    }
  }

  const Canvas mScreen;
  const EFI_HII_HANDLE mPackage;
  OptionSequence& mOptions;
  Canvas mBox;
  INTN mFirst = 0;
};

Result<QuestionValue> PickOne(const Layout& Page, EFI_HII_HANDLE Package, const DisplayStatementRecord& Statement) {
  OptionSequence Options = TRY(ListOptions(Statement));
  const auto* const Current = std::ranges::find(Options, FindOptionByValue(Package, Statement, Statement.CurrentValue));
  const INTN Start = Current != Options.end() ? Current - Options.begin() : 0;
  const QuestionValue Picked = ValueOfOption(*Options[TRY(ChoiceList(Page, Package, Options).Run(Start, false))]);
  if (SameQuestionValue(Package, Picked, Statement.CurrentValue))
    return Failure(EFI_DEVICE_ERROR);
  return Picked;
}

Result<QuestionValue> Arrange(const Layout& Page, EFI_HII_HANDLE Package, const DisplayStatementRecord& Statement) {
  OrderedListValue List = TRY(ReadOrderedList(Statement));
  TRY(ChoiceList(Page, Package, List.Order).Run(0, true));
  Buffer Array = TRY(BuildOrderedList(Statement, List.Order));
  if (SameBytes(Array, BufferOf(Statement.CurrentValue)))
    return Failure(EFI_DEVICE_ERROR);
  return HandOverOrderedList(Statement, std::move(Array));
}

}  // namespace

Result<QuestionValue> ChooseFromOptionList(const Layout& Page, EFI_HII_HANDLE Package,
                                           const DisplayStatementRecord& Statement) {
  return KindOf(Statement) == EFI_IFR_ONE_OF_OP ? PickOne(Page, Package, Statement) : Arrange(Page, Package, Statement);
}
