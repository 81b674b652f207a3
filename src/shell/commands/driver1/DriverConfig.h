// drvcfg's dealings with the driver configuration protocols.
#pragma once

#include "shell/library/Invocation.h"

struct ConfigRequest {
  enum class Operation { List, Set, Validate, Force };

  Operation What = Operation::List;
  AsciiView Language;
  UINT32 DefaultType = 0;
  bool AllChildren = false;
  EFI_HANDLE Driver = nullptr;  // Each of these narrows the request; nullptr leaves it open.
  EFI_HANDLE Controller = nullptr;
  EFI_HANDLE Child = nullptr;
};

// SHELL_NOT_FOUND when no driver has the protocol, and SHELL_UNSUPPORTED when the given one has not; neither is
// reported here.
SHELL_STATUS ConfigureViaDriverConfig(const Invocation& Call, ConfigRequest Request);
