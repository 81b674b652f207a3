// A form set that the user has entered: its values, and the talk with the driver that owns them.
#pragma once

#include "lib/base/Event.h"
#include "lib/base/List.h"
#include "platform/services/browser/Layout.h"

// Whether a change has been saved that takes effect only after a reset.
extern bool gResetRequired;

// An owner that does not know an action has nothing against it.
constexpr bool IsRefusal(EFI_STATUS Status) { return EFI_ERROR(Status) && Status != EFI_UNSUPPORTED; }

class FormSet : Pinned {
 public:
  // Updated is signalled whenever the owner changes the forms.
  static Result<Owned<FormSet>> Open(EFI_HII_HANDLE HiiHandle, const EFI_GUID* Guid, const Event& Updated);
  FormSet(EFI_HII_HANDLE HiiHandle, const Event& Updated);
  ~FormSet() { PlatListRemove(Link); }

  // For all that are open, in any session. The latest that has a store of this GUID and name, nullptr standing for any,
  // answers BrowserCallback.
  static void NoteUpdate(EFI_HII_HANDLE HiiHandle);
  static EFI_STATUS Exchange(UINTN* Size, CHAR16* Data, bool Retrieve, const EFI_GUID* Guid, const CHAR16* Name);

  // Catches up with the owner's changes to the forms, which ends the life of every Form and Statement. Nothing else
  // does, so they stay valid through callbacks. It fails when the form set has been withdrawn.
  EFI_STATUS Refresh();

  Layout& Parsed() { return mParsed; }
  EFI_HII_HANDLE HiiHandle() const { return mHiiHandle; }
  EFI_HANDLE Driver() const;
  bool IsChanged() const;

  // The question's callback, which may replace Value. EFI_UNSUPPORTED when there is none.
  Result<EFI_BROWSER_ACTION_REQUEST> Call(EFI_BROWSER_ACTION Action, const Statement& Asked, ByteSpan Value);
  // The same with the present value, for an action that only informs.
  void Tell(EFI_BROWSER_ACTION Action, const Statement& Asked);
  // Lets the owner supply the value, unless the user has changed it.
  void Retrieve(Statement& Asked);

  // The two halves of a change. The owner may refuse either; Confirm then brings the Old value back.
  EFI_STATUS Propose(Statement& Asked, ConstByteSpan New);
  Result<EFI_BROWSER_ACTION_REQUEST> Confirm(Statement& Asked, ConstByteSpan Old);

  // See DisplayStatementRecord::CheckPassword.
  EFI_STATUS CheckPassword(const Statement& Asked, TextView Password);

  void LoadDefaults(EFI_DEFAULT_ID Id);
  EFI_STATUS Submit();
  void Discard(const Form& Only);
  void Discard();

  bool NeedsReconnect = false;
  LIST_ENTRY Link{};

 private:
  Result<EFI_HII_CONFIG_ACCESS_PROTOCOL*> Owner() const;
  EFI_STATUS Load(const EFI_GUID* Guid);
  Result<Store*> StoreFor(const HiiOpcode& Declaration);
  EFI_STATUS Bind(Layout& New);
  bool FindDefault(const Statement& Asked, EFI_DEFAULT_ID Id, ByteSpan Value) const;
  void NoteEffect(const Statement& Changed);
  EFI_STATUS SubmitStore(Store& Each);

  const EFI_HII_HANDLE mHiiHandle;
  const Event& mUpdated;
  Layout mParsed;
  Vector<Owned<Store>> mStores;
  EFI_STRING_ID mTextCarrier = 0;  // A callback gets a text as the id of a string.
  bool mStale = false;
  bool mEditing = false;  // What the owner writes to a store now follows from an edit of the user's.
};
