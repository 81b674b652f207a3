// Handing the boot maintenance data to the browser, and turning what it submits into variables.
#include "frontdesk/maintenance/BootMaintenance.h"
#include "lib/base/Strings.h"
#include "lib/hii/Config.h"
#include "lib/loadoption/Order.h"

namespace {

EFI_STATUS WriteNumber(const CHAR16* Name, const UINT16 Value) {
  return WriteVariable(Name, EFI_GLOBAL_VARIABLE, kVariableNvBsRt, BytesOf(Value));
}

// What is to go may be gone already.
EFI_STATUS UnlessMissing(EFI_STATUS Status) { return Status == EFI_NOT_FOUND ? EFI_SUCCESS : Status; }

// The element for that offset, with its digits in either case; nullptr when there is none.
const CHAR16* FindOffsetElement(TextView Configuration, UINT16 Offset) {
  constexpr UINTN kNameSize = TextView(u"&OFFSET=").size();
  CHAR16 Room[sizeof "&OFFSET=0000"];
  const TextView Element = PlatFormatToBuffer(Room, u"&OFFSET=%04X", Offset);
  UINTN Position = Configuration.find(Element);
  if (Position == TextView::npos) {
    std::ranges::transform(Element.substr(kNameSize), Room + kNameSize, ToLower<CHAR16>);
    Position = Configuration.find(Element);
  }
  return Position == TextView::npos ? nullptr : &Configuration[Position];
}

}  // namespace

EFI_STATUS BootMaintenance::OnExtractConfig(const CHAR16* Request, const CHAR16** Progress, CHAR16** Results) {
  if (Progress == nullptr || Results == nullptr)
    return EFI_INVALID_PARAMETER;
  *Progress = Request;
  const TextView Asked = BoundedView(Request);
  if (Request != nullptr && !ConfigHeaderMatches(Asked, kBmmFormSetGuid, kStoreName))
    return EFI_NOT_FOUND;

  // A browser that is not in the middle of a callback wants what is stored, not what the user last left uncommitted.
  if (!mIsInCallback) {
    TRY(ReloadMenus());
    mCurrent = mCommitted;
    mBrowserIsBehind = false;
  }
  const auto Answer = [&](const CHAR16* Blocks) {
    return gHiiConfigRouting->BlockToConfig(gHiiConfigRouting, Blocks, BytesOf(mCurrent).data(), sizeof mCurrent,
                                            Results, Progress);
  };
  if (Asked.contains(u"OFFSET"))
    return Answer(Request);
  const Text Header = TRY(BuildConfigHeader(kBmmFormSetGuid, kStoreName, DriverHandle()));
  const EFI_STATUS Status = Answer(TRY(WholeBlockRequest(Header, sizeof mCurrent)).CStr());
  *Progress = Request != nullptr ? Request + Asked.size() : nullptr;
  return Status;
}

EFI_STATUS BootMaintenance::OnRouteConfig(const CHAR16* Configuration, const CHAR16** Progress) {
  if (Progress == nullptr)
    return EFI_INVALID_PARAMETER;
  *Progress = Configuration;
  if (Configuration == nullptr)
    return EFI_INVALID_PARAMETER;
  if (!ConfigHeaderMatches(Configuration, kBmmFormSetGuid, kStoreName))
    return EFI_NOT_FOUND;
  UINTN Size = sizeof mCurrent;
  TRY(gHiiConfigRouting->ConfigToBlock(gHiiConfigRouting, Configuration, BytesOf(mCurrent).data(), &Size, Progress));
  ForgetOutdatedChoices();

  UINT16 Offset = 0;
  const EFI_STATUS Status = Commit(Offset);
  if (!EFI_ERROR(Status))
    mCommitted = mCurrent;

  // Even a commit that failed may have changed the menus, and the user may still be on a page that shows them.
  ReloadMenus();
  for (PerEntry& Checks : mCommitted.DeleteChecks)
    Checks = {};
  BuildMainPage();
  BuildPage(mLastBuiltPage == kTerminalForm ? kTerminalsForm : mLastBuiltPage);  // The ports show their settings.
  if (!EFI_ERROR(Status))
    return EFI_SUCCESS;
  *Progress = FindOffsetElement(Configuration, Offset);
  return Status == EFI_OUT_OF_RESOURCES ? Status : EFI_NOT_FOUND;
}

// Stops at the first failure, with Offset at the field that it belongs to.
EFI_STATUS BootMaintenance::Commit(UINT16& Offset) {
  const auto Changed = [&](const auto& Field) {
    Offset = OffsetOf(Field);
    return !SameBytes(BytesOf(Field), BytesOf(mCommitted).subspan(Offset, sizeof Field));
  };
  const auto CommitOptions = [&](OptionSide Side) -> EFI_STATUS {
    if (Changed(mCurrent.DeleteChecks[Side]))
      TRY(CommitDeletes(Side));
    return Changed(mCurrent.Order[Side]) ? StoreOrderArray(Side, mCurrent.Order[Side]) : EFI_SUCCESS;
  };

  if (Changed(mCurrent.BootNext))
    TRY(CommitBootNext());
  TRY(CommitOptions(kBootSide));
  if (Changed(mCurrent.Timeout)) {
    TRY(WriteNumber(u"Timeout", mCurrent.Timeout));
    mCommitted.Timeout = mCurrent.Timeout;
  }
  TRY(CommitOptions(kDriverSide));
  if (Changed(mCurrent.ConsoleMode))
    TRY(CommitConsoleMode());

  bool TerminalChanged = false;
  for (UINTN Index = 0; Index < mConsoles.TerminalCount() && !TerminalChanged; ++Index) {
    TerminalChanged = std::ranges::any_of(mCurrent.Terminals, [&](const PerEntry& Of) { return Changed(Of[Index]); });
    Offset -= Index;
  }
  for (const ConsoleRole Role : {kConsoleInput, kConsoleOutput, kStandardError})
    if (TerminalChanged || Changed(mCurrent.ConsoleChecks[Role]))
      TRY(mConsoles.WriteConsoleSelections(Role, mCurrent));
  if (TerminalChanged)
    TRY(mConsoles.TakeTerminalSettings(mCurrent));

  for (const OptionSide Side : {kBootSide, kDriverSide})
    if (Changed(mCurrent.Draft[Side].Description) || Changed(mCurrent.Draft[Side].OptionalData))
      TRY(CommitNewOption(Side));
  return EFI_SUCCESS;
}

EFI_STATUS BootMaintenance::CommitBootNext() {
  if (mCurrent.BootNext == kNoBootNext)
    TRY(UnlessMissing(EraseGlobalVariable(u"BootNext")));
  else if (mCurrent.BootNext < mMenus[kBootSide].size())
    TRY(WriteNumber(u"BootNext", mMenus[kBootSide][mCurrent.BootNext].OptionNumber));
  else
    return EFI_INVALID_PARAMETER;
  mCommitted.BootNext = mCurrent.BootNext;
  return EFI_SUCCESS;
}

EFI_STATUS BootMaintenance::CommitDeletes(OptionSide Side) {
  for (UINTN Index = 0; Index < mMenus[Side].size(); ++Index) {
    if (mCurrent.DeleteChecks[Side][Index] == 0)
      continue;
    TRY(UnlessMissing(RemoveLoadOption(mMenus[Side][Index].OptionNumber, KindOf(Side))));
    if (Side == kBootSide && Index == mCommitted.BootNext)
      TRY(UnlessMissing(EraseGlobalVariable(u"BootNext")));
  }
  return EFI_SUCCESS;
}

EFI_STATUS BootMaintenance::CommitConsoleMode() {
  const auto Size = TextModeSize(*gST->ConOut, mCurrent.ConsoleMode);
  if (!Size)
    return EFI_UNSUPPORTED;
  mSetupTextSize = *Size;
  return EFI_SUCCESS;
}

EFI_STATUS BootMaintenance::CommitNewOption(OptionSide Side) {
  if (!mNewOption || mNewOption->Side != Side)
    return EFI_INVALID_PARAMETER;  // No file has been chosen for it.
  const bool Reconnect = Side == kDriverSide && mCurrent.ForceReconnect;
  const UINT32 Attributes = LOAD_OPTION_ACTIVE | (Reconnect ? LOAD_OPTION_FORCE_RECONNECT : 0);
  mCurrent.DraftChanged[Side] = FALSE;
  TRY(StoreDraft(Side, mCurrent.Draft[Side], Attributes, mNewOption->File));
  mUnfinished[Side] = {};
  return EFI_SUCCESS;
}
