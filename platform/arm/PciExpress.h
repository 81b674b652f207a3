// QEMU's PCI Express host bridge, which U-Boot configures but offers no protocol for.
#pragma once

#include "uefi/Status.h"

// Installs its root bridge I/O protocol on a handle of its own.
EFI_STATUS InstallPciRootBridge();
