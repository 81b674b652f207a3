// The configuration database of both machines.
#pragma once

#include "platform/services/pcd/DatabaseBuilder.h"

inline constexpr PcdTokenSpace kPlatformTokenSpace = {"Brimwick", "6F1C0B57-93D4-4E0A-B7A2-5C8E41D9F302"_guid};

// The front page reads local token 1, and warns when it is TRUE.
inline constexpr PcdToken kPreBootTokens[] = {
    {kPlatformTokenSpace, "PcdTestKeyUsed", EFI_PCD_TYPE_BOOL, FALSE},
};

// The images' other settings are fixed when they are built.
inline constexpr std::array<PcdToken, 0> kBootServicesTokens{};

// The data of the hand-over HOB, and the raw section of Tuneboard's firmware file.
inline constexpr auto kPreBootPcdDatabase = LayOutPcdDatabase<kPreBootTokens, 1>();
inline constexpr auto kBootServicesPcdDatabase =
    LayOutPcdDatabase<kBootServicesTokens, 1 + std::size(kPreBootTokens)>();
