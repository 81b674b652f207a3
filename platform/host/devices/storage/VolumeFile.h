// A handle on a file or directory of a volume: the file protocol.
#pragma once

#include "platform/host/devices/storage/Volume.h"

class VolumeFile final : public EFI_FILE_PROTOCOL {
 public:
  VolumeFile(Volume& Volume, NodePointer Node, bool Writable);

  std::u16string Path() const { return mNode->Path(); }

 private:
  // Where a path leads: to a node, or to a name that its directory does not have.
  struct Place {
    NodePointer Node;
    NodePointer Directory;
    std::u16string_view Name;
    bool NamesDirectory = false;  // The path ends with a backslash.
  };

  EFI_STATUS OnOpen(EFI_FILE_PROTOCOL** NewHandle, const CHAR16* FileName, UINT64 OpenMode, UINT64 Attributes);
  EFI_STATUS OnClose();
  EFI_STATUS OnDelete();
  EFI_STATUS OnRead(UINTN* BufferSize, void* Buffer);
  EFI_STATUS OnWrite(UINTN* BufferSize, const void* Buffer);
  EFI_STATUS OnGetPosition(UINT64* Position);
  EFI_STATUS OnSetPosition(UINT64 Position);
  EFI_STATUS OnGetInfo(const EFI_GUID* InformationType, UINTN* BufferSize, void* Buffer);
  EFI_STATUS OnSetInfo(const EFI_GUID* InformationType, UINTN BufferSize, const void* Buffer);
  EFI_STATUS OnFlush();

  Result<Place> Resolve(const NodePointer& Start, std::u16string_view Path);
  Result<NodePointer> Step(const NodePointer& From, std::u16string_view Name);
  Result<NodePointer> Create(const Place& Where, UINT64 Attributes);
  EFI_STATUS Remove();
  EFI_STATUS ReadEntry(UINTN* BufferSize, void* Buffer);
  EFI_STATUS CheckWritable() const;
  EFI_STATUS Describe(const NodePointer& Node, std::u16string_view Name, UINTN* BufferSize, void* Buffer);
  EFI_STATUS SetFileInfo(const EFI_FILE_INFO& Info, std::u16string_view Name);
  Result<std::optional<Place>> FindNewPlace(std::u16string_view Name);
  EFI_STATUS Resize(UINT64 OldSize, UINT64 NewSize);
  EFI_STATUS SetLabel(std::u16string_view Label);
  time_t Now() const;

  Volume& mVolume;
  FileTree& mTree;
  NodePointer mNode;
  bool mWritable;
  UINT64 mPosition = 0;                                 // In a directory, an index into mListing.
  std::optional<std::vector<std::u16string>> mListing;  // A directory's names as they were at its first read.
};
