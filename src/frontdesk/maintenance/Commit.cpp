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
    mBmmFakeNvData = mCommitted;
    mBrowserIsBehind = false;
  }
  const auto Answer = [&](const CHAR16* Blocks) {
    return gHiiConfigRouting->BlockToConfig(gHiiConfigRouting, Blocks, BytesOf(mBmmFakeNvData).data(),
                                            sizeof mBmmFakeNvData, Results, Progress);
  };
  if (Asked.contains(u"OFFSET"))
    return Answer(Request);
  const Text Header = TRY(BuildConfigHeader(kBmmFormSetGuid, kStoreName, DriverHandle()));
  const EFI_STATUS Status = Answer(TRY(WholeBlockRequest(Header, sizeof mBmmFakeNvData)).CStr());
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
  UINTN Size = sizeof mBmmFakeNvData;
  TRY(gHiiConfigRouting->ConfigToBlock(gHiiConfigRouting, Configuration, BytesOf(mBmmFakeNvData).data(), &Size,
                                       Progress));
  ForgetOutdatedChoices();

  UINT16 Offset = 0;
  const EFI_STATUS Status = Commit(Offset);
  if (!EFI_ERROR(Status))
    mCommitted = mBmmFakeNvData;

  // Even a commit that failed may have changed the menus, and the user may still be on a page that shows them.
  ReloadMenus();
  for (PerEntry& Checks : mCommitted.DeleteChecks)
    Checks = {};
  BuildMainPage();
  // The ports show their settings.
  RebuildBmmPageById(mLastBuiltPage == kTerminalForm ? kTerminalsForm : mLastBuiltPage);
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
    if (Changed(mBmmFakeNvData.DeleteChecks[Side]))
      TRY(CommitDeletes(Side));
    return Changed(mBmmFakeNvData.Order[Side]) ? StoreOrderArray(Side, mBmmFakeNvData.Order[Side]) : EFI_SUCCESS;
  };

  if (Changed(mBmmFakeNvData.BootNext))
    TRY(CommitBootNext());
  TRY(CommitOptions(kBootSide));
  if (Changed(mBmmFakeNvData.Timeout)) {
    TRY(WriteNumber(u"Timeout", mBmmFakeNvData.Timeout));
    mCommitted.Timeout = mBmmFakeNvData.Timeout;
  }
  TRY(CommitOptions(kDriverSide));
  if (Changed(mBmmFakeNvData.ConsoleMode))
    TRY(CommitConsoleMode());

  bool TerminalChanged = false;
  for (UINTN Index = 0; Index < mConsoles.TerminalCount() && !TerminalChanged; ++Index) {
    TerminalChanged =
        std::ranges::any_of(mBmmFakeNvData.Terminals, [&](const PerEntry& Of) { return Changed(Of[Index]); });
    Offset -= Index;
  }
  for (const ConsoleRole Role : {kConsoleInput, kConsoleOutput, kStandardError})
    if (TerminalChanged || Changed(mBmmFakeNvData.ConsoleChecks[Role]))
      TRY(mConsoles.WriteConsoleSelections(Role, mBmmFakeNvData));
  if (TerminalChanged)
    TRY(mConsoles.TakeTerminalSettings(mBmmFakeNvData));

  for (const OptionSide Side : {kBootSide, kDriverSide})
    if (Changed(mBmmFakeNvData.Draft[Side].Description) || Changed(mBmmFakeNvData.Draft[Side].OptionalData))
      TRY(CommitNewOption(Side));
  return EFI_SUCCESS;
}

EFI_STATUS BootMaintenance::CommitBootNext() {
  if (mBmmFakeNvData.BootNext == kNoBootNext)
    TRY(UnlessMissing(EraseGlobalVariable(u"BootNext")));
  else if (mBmmFakeNvData.BootNext < mMenus[kBootSide].size())
    TRY(WriteNumber(u"BootNext", mMenus[kBootSide][mBmmFakeNvData.BootNext].OptionNumber));
  else
    return EFI_INVALID_PARAMETER;
  mCommitted.BootNext = mBmmFakeNvData.BootNext;
  return EFI_SUCCESS;
}

EFI_STATUS BootMaintenance::CommitDeletes(OptionSide Side) {
  for (UINTN Index = 0; Index < mMenus[Side].size(); ++Index) {
    if (mBmmFakeNvData.DeleteChecks[Side][Index] == 0)
      continue;
    TRY(UnlessMissing(RemoveLoadOption(mMenus[Side][Index].OptionNumber, KindOf(Side))));
    if (Side == kBootSide && Index == mCommitted.BootNext)
      TRY(UnlessMissing(EraseGlobalVariable(u"BootNext")));
  }
  return EFI_SUCCESS;
}

EFI_STATUS BootMaintenance::CommitConsoleMode() {
  const auto Size = TextModeSize(*gST->ConOut, mBmmFakeNvData.ConsoleMode);
  if (!Size)
    return EFI_UNSUPPORTED;
  mSetupTextSize = *Size;
  return EFI_SUCCESS;
}

EFI_STATUS BootMaintenance::CommitNewOption(OptionSide Side) {
  if (!mNewOption || mNewOption->Side != Side)
    return EFI_INVALID_PARAMETER;  // No file has been chosen for it.
  const bool Reconnect = Side == kDriverSide && mBmmFakeNvData.ForceReconnect;
  const UINT32 Attributes = LOAD_OPTION_ACTIVE | (Reconnect ? LOAD_OPTION_FORCE_RECONNECT : 0);
  mBmmFakeNvData.DraftChanged[Side] = FALSE;
  return StoreDraft(Side, mBmmFakeNvData.Draft[Side], Attributes, mNewOption->File);
}
