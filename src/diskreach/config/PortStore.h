// What the form needs of a port's variables beyond what the driver reads.
#pragma once

#include "diskreach/config/Config.h"

// The settings of a port that has none stored: all zero but the ISID, which is the MAC address with the two top bits
// of its first byte cleared.
IscsiPortSettings DefaultPortSettings(const IscsiPortIdentity& Port);

// Writes both variables, or on failure leaves both as they were where it can.
EFI_STATUS WritePortVariables(const IscsiPortIdentity& Port, const IscsiPortSettings& Settings,
                              const IscsiChapSettings& Chap);

void DeletePortVariables(TextView PortName);
