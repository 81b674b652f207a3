// Who is answerable for a block of memory, an event or a protocol.
#pragma once

#include "uefi/Types.h"

// Images are numbered from FirstImage in the order of loading, and a number is never used again.
enum class Owner : UINT32 {
  Firmware,  // the machine and its devices
  Program,   // code of the process itself that uses the services, as a test does
  FirstImage,
};
