// Configuration spaces made by a test, and written out as `lspci -xxxx` prints them.
#pragma once

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "uefi/Types.h"

// Builds 4 KiB configuration spaces, zero except where Put has stored something, and renders them
// as hex dumps. The constructor fills in the identifying fields, and a test can chain further Put
// calls before passing the functions to PciListing.
struct PciFunctionSpace {
  PciFunctionSpace(std::string Name, UINT16 Vendor, UINT16 Device, UINT32 ClassCode, UINT8 HeaderType = 0)
      : Slot(std::move(Name)) {
    // The class code sits above a revision of 1: 0x020000 is stored as 0x02000001.
    Put<UINT16>(0x00, Vendor)
        .Put<UINT16>(0x02, Device)
        .Put<UINT32>(0x08, ClassCode << 8 | 1)
        .Put<UINT8>(0x0E, HeaderType);
  }

  template <class T>
  PciFunctionSpace& Put(UINT32 Offset, T Value) {
    // Copies in the host's byte order; Offset plus the value's size must stay within Bytes.
    std::memcpy(&Bytes[Offset], &Value, sizeof Value);
    return *this;
  }

  std::string Slot;  // such as "00:1f.3" or "0001:00:02.0"
  std::array<UINT8, 0x1000> Bytes{};
};

inline std::string PciListing(const std::vector<PciFunctionSpace>& Functions, UINTN BytesEach = 0x1000) {
  std::string Listing;
  for (const PciFunctionSpace& Function : Functions) {
    Listing += Function.Slot + " Device made by a test\n";
    // BytesEach should be a multiple of 16, at most 0x1000, because whole lines are read.
    for (UINTN Line = 0; Line < BytesEach; Line += 16) {
      char Text[8];
      std::snprintf(Text, sizeof Text, "%02zx:", Line);
      Listing += Text;
      for (UINTN Offset = Line; Offset < Line + 16; ++Offset) {
        std::snprintf(Text, sizeof Text, " %02x", Function.Bytes[Offset]);
        Listing += Text;
      }
      Listing += '\n';
    }
    Listing += '\n';
  }
  return Listing;
}
