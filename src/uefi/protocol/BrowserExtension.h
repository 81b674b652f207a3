// Lets a display engine, or any other driver, give the form browser keys that work in every form.
#pragma once

#include "uefi/protocol/FormDisplay.h"

struct BrowserExtensionProtocol {
  static constexpr EFI_GUID Guid = "A770C357-B693-4E6D-A6CF-D21C728E550B"_guid;

  // Action is made of USER_ACTION_* bits. A key that is registered again loses its earlier meaning. The browser copies
  // the key; it takes the help text over, which is from the pool, if it succeeds.
  EFI_STATUS (*AddBrowserHotKey)(const EFI_INPUT_KEY* Key, UINT32 Action, EFI_DEFAULT_ID DefaultId, CHAR16* HelpText);

  // Whether the user has saved a change that takes effect only after a reset.
  BOOLEAN (*IsResetRequired)();
};
