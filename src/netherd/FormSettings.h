// Between the form's texts and the items of the configuration protocol. A bad text is pointed out in a pop-up.
#pragma once

#include "netherd/FormLayout.h"
#include "uefi/protocol/Ip4Config2.h"

// For an interface that has its address. Data must be zero.
EFI_STATUS ReadFormSettings(EFI_IP4_CONFIG2_PROTOCOL& Config2, IP4_CONFIG2_IFR_NVDATA& Data);

// As far as one field can be judged without the others, which may not have been filled in yet. Shown is what the form
// shows of the settings in force.
EFI_STATUS CheckFormField(const IP4_CONFIG2_IFR_NVDATA& Data, const IP4_CONFIG2_IFR_NVDATA& Shown,
                          EFI_QUESTION_ID Field);

// A field left as Shown leaves its item as it is, so a list longer than the form can show is never cut short.
EFI_STATUS ApplyFormSettings(const IP4_CONFIG2_IFR_NVDATA& Data, const IP4_CONFIG2_IFR_NVDATA& Shown,
                             EFI_IP4_CONFIG2_PROTOCOL& Config2);
