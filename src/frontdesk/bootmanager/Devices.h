// Two questions that the boot manager keeps asking of the handle database.
#pragma once

#include "lib/base/Protocol.h"
#include "uefi/protocol/BlockIo.h"

// Finding none is no failure.
inline Result<Vector<EFI_HANDLE>> HandlesWith(const EFI_GUID& Protocol) {
  auto Handles = LocateHandles(Protocol);
  if (StatusOf(Handles) == EFI_NOT_FOUND)
    return Vector<EFI_HANDLE>();
  return Handles;
}

enum class Medium { Removable, Fixed, NotBlock };

inline Medium MediumOf(EFI_HANDLE Device) {
  const auto Blocks = HandleProtocol<EFI_BLOCK_IO_PROTOCOL>(Device);
  if (!Blocks)
    return Medium::NotBlock;
  return (*Blocks)->Media->RemovableMedia ? Medium::Removable : Medium::Fixed;
}
