// Expected bytes written as hexadecimal text.
#pragma once

#include <string>
#include <vector>

#include "uefi/Types.h"

// Blanks are for the reader and are ignored.
inline std::vector<UINT8> FromHex(std::string Digits) {
  std::erase(Digits, ' ');
  std::vector<UINT8> Bytes;
  for (size_t Index = 0; Index < Digits.size(); Index += 2)
    Bytes.push_back(std::stoi(Digits.substr(Index, 2), nullptr, 16));
  return Bytes;
}

std::vector<UINT8> ToVector(const auto& Range) { return {Range.begin(), Range.end()}; }
