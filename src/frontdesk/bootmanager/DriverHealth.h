// Giving drivers the chance to put their controllers right before anything is booted (UEFI 11.10).
#pragma once

// Repairs, configures and reconnects what asks for it, and shows the drivers' messages. A driver that keeps asking is
// given up on. If one needs a reboot, this does not return.
void RepairUnhealthyControllers();
