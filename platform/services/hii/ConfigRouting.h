// The HII configuration routing protocol (UEFI 35.4). It adds no defaults to what a driver answers: the browser
// takes those from the forms.
#pragma once

#include "uefi/protocol/HiiConfigRouting.h"

extern const EFI_HII_CONFIG_ROUTING_PROTOCOL kConfigRouting;
