// The memory services (UEFI 7.2). Pages come from a window below 4 GiB; pool comes from the host's heap, where the
// sanitizers see every block.
#pragma once

#include <map>
#include <span>
#include <unordered_map>

#include "platform/host/Owner.h"
#include "uefi/MemoryMap.h"
#include "uefi/Status.h"

class Machine;

class MemoryServices {
 public:
  static constexpr EFI_PHYSICAL_ADDRESS kWindowStart = 0x4000'0000;
  static constexpr UINTN kWindowSize = 256 << 20;
  static constexpr UINTN kPoolCapacity = 1 << 30;

  struct Block {
    UINTN Size;
    EFI_MEMORY_TYPE Type;
    Owner Holder;
  };

  explicit MemoryServices(Machine& Host);
  MemoryServices(const MemoryServices&) = delete;
  ~MemoryServices();

  EFI_STATUS AllocatePages(EFI_ALLOCATE_TYPE How, EFI_MEMORY_TYPE Type, UINTN Pages, EFI_PHYSICAL_ADDRESS* Address);
  EFI_STATUS FreePages(EFI_PHYSICAL_ADDRESS Address, UINTN Pages);
  EFI_STATUS GetMemoryMap(UINTN* MapSize, EFI_MEMORY_DESCRIPTOR* Map, UINTN* MapKey, UINTN* DescriptorSize,
                          UINT32* DescriptorVersion);
  EFI_STATUS AllocatePool(EFI_MEMORY_TYPE Type, UINTN Size, void** Buffer);
  EFI_STATUS FreePool(void* Buffer);

  // Hands a service's caller a pool copy of Items.
  template <class T>
  EFI_STATUS CopyToPool(std::span<const T> Items, T** Copy, UINTN* Count) {
    const EFI_STATUS Status = AllocatePool(EfiBootServicesData, Items.size_bytes(), reinterpret_cast<void**>(Copy));
    if (EFI_ERROR(Status))
      return Status;
    std::copy(Items.begin(), Items.end(), *Copy);
    *Count = Items.size();
    return EFI_SUCCESS;
  }

  static bool InWindow(EFI_PHYSICAL_ADDRESS Address, UINTN Size);

  // Whether the range lies in the window or in one block of pool.
  bool Contains(EFI_PHYSICAL_ADDRESS Address, UINTN Size) const;

  UINTN MapKey() const { return mMapKey; }
  const std::unordered_map<void*, Block>& Pool() const { return mPool; }
  const std::map<EFI_PHYSICAL_ADDRESS, Block>& Pages() const { return mPages; }

  // Requests for pool and pages so far, granted or not.
  UINT64 AllocationCount() const { return mAllocationCount; }

  // Refuses the Nth request from now, 1 being the next, and the Count - 1 after it. 0 refuses none.
  void FailAllocation(UINT64 Nth, UINT64 Count = 1);

 private:
  bool Refuses();
  EFI_PHYSICAL_ADDRESS HighestFreeRun(EFI_PHYSICAL_ADDRESS Limit, UINTN Size) const;
  void SplitPagesAt(EFI_PHYSICAL_ADDRESS Address);

  Machine& mMachine;
  std::unordered_map<void*, Block> mPool;
  std::map<EFI_PHYSICAL_ADDRESS, Block> mPages;
  UINTN mPoolInUse = 0;
  UINTN mMapKey = 1;
  UINT64 mAllocationCount = 0;
  UINT64 mFirstRefused = 0;
  UINT64 mRefusedCount = 0;
};
