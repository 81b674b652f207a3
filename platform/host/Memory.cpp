// The memory services.
#include "platform/host/Memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <system_error>

#include "platform/host/Machine.h"

namespace {

constexpr EFI_PHYSICAL_ADDRESS kWindowEnd = MemoryServices::kWindowStart + MemoryServices::kWindowSize;
constexpr UINT32 kFirstOemMemoryType = 0x7000'0000;

// Wider than the descriptor, as in the field, so that a reader who ignores the size reported goes wrong here too.
constexpr UINTN kDescriptorStride = sizeof(EFI_MEMORY_DESCRIPTOR) + 8;

void* Window() { return reinterpret_cast<void*>(MemoryServices::kWindowStart); }

bool IsAllocatable(EFI_MEMORY_TYPE Type) {
  return Type >= kFirstOemMemoryType || (Type < EfiPersistentMemory && Type != EfiConventionalMemory);
}

bool Within(UINT64 Address, UINTN Size, UINT64 Start, UINTN Length) {
  return Address >= Start && Size <= Length && Address - Start <= Length - Size;
}

void Describe(std::vector<EFI_MEMORY_DESCRIPTOR>& Map, EFI_MEMORY_TYPE Type, EFI_PHYSICAL_ADDRESS Start, UINTN Size) {
  if (Size == 0)
    return;
  const bool Runtime = Type == EfiRuntimeServicesCode || Type == EfiRuntimeServicesData;
  if (Map.empty() || Map.back().Type != Type)
    Map.push_back({Type, Start, 0, 0, EFI_MEMORY_WB | (Runtime ? EFI_MEMORY_RUNTIME : 0)});
  Map.back().NumberOfPages += Size / EFI_PAGE_SIZE;
}

}  // namespace

MemoryServices::MemoryServices(Machine& Host) : mMachine(Host) {
  const int Flags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE;
  if (mmap(Window(), kWindowSize, PROT_READ | PROT_WRITE, Flags, -1, 0) != Window())
    throw std::system_error(errno, std::generic_category(), "cannot map the machine's memory");
}

MemoryServices::~MemoryServices() {
  for (const auto& [Buffer, Unused] : mPool)
    std::free(Buffer);
  munmap(Window(), kWindowSize);
}

void MemoryServices::FailAllocation(UINT64 Nth, UINT64 Count) {
  mFirstRefused = mAllocationCount + Nth;
  mRefusedCount = Nth == 0 ? 0 : Count;
}

bool MemoryServices::Refuses() {
  mMachine.Events.NoteProgress();
  ++mAllocationCount;
  return mAllocationCount >= mFirstRefused && mAllocationCount - mFirstRefused < mRefusedCount;
}

EFI_STATUS MemoryServices::AllocatePool(EFI_MEMORY_TYPE Type, UINTN Size, void** Buffer) {
  mMachine.NoteIfExiting("allocated pool");
  if (!Buffer || !IsAllocatable(Type))
    return EFI_INVALID_PARAMETER;
  *Buffer = Refuses() || Size > kPoolCapacity - mPoolInUse ? nullptr : std::malloc(Size);
  if (!*Buffer)
    return EFI_OUT_OF_RESOURCES;
  mPool.emplace(*Buffer, Block{Size, Type, mMachine.Caller()});
  mPoolInUse += Size;
  return EFI_SUCCESS;
}

EFI_STATUS MemoryServices::FreePool(void* Buffer) {
  mMachine.NoteIfExiting("freed pool");
  const auto Found = mPool.find(Buffer);
  if (Found == mPool.end()) {
    if (Buffer)
      mMachine.NoteMisuse("freed what is not a block of pool");
    return EFI_INVALID_PARAMETER;
  }
  mPoolInUse -= Found->second.Size;
  mPool.erase(Found);
  std::free(Buffer);
  return EFI_SUCCESS;
}

// The start of the highest free run of Size bytes that ends at or below Limit, or 0.
EFI_PHYSICAL_ADDRESS MemoryServices::HighestFreeRun(EFI_PHYSICAL_ADDRESS Limit, UINTN Size) const {
  EFI_PHYSICAL_ADDRESS End = std::min(Limit, kWindowEnd);
  for (auto Used = mPages.rbegin(); Used != mPages.rend() && Used->first + Used->second.Size + Size > End; ++Used)
    End = std::min(End, Used->first);
  return End >= kWindowStart + Size ? End - Size : 0;
}

EFI_STATUS MemoryServices::AllocatePages(EFI_ALLOCATE_TYPE How, EFI_MEMORY_TYPE Type, UINTN Pages,
                                         EFI_PHYSICAL_ADDRESS* Address) {
  mMachine.NoteIfExiting("allocated pages");
  if (!Address || How > AllocateAddress || !IsAllocatable(Type) || Pages == 0)
    return EFI_INVALID_PARAMETER;
  if (Refuses() || Pages > kWindowSize / EFI_PAGE_SIZE)
    return EFI_OUT_OF_RESOURCES;

  const UINTN Size = Pages * EFI_PAGE_SIZE;
  const EFI_PHYSICAL_ADDRESS Asked = How == AllocateAnyPages ? kWindowEnd : std::min(*Address, kWindowEnd);
  const EFI_PHYSICAL_ADDRESS Limit = Asked + (How == AllocateAddress ? Size : 1);
  const EFI_PHYSICAL_ADDRESS Start = HighestFreeRun(Limit - Limit % EFI_PAGE_SIZE, Size);
  if (How == AllocateAddress && (Start == 0 || Start != *Address))
    return EFI_NOT_FOUND;
  if (Start == 0)
    return EFI_OUT_OF_RESOURCES;

  mPages.emplace(Start, Block{Size, Type, mMachine.Caller()});
  ++mMapKey;
  *Address = Start;
  return EFI_SUCCESS;
}

void MemoryServices::SplitPagesAt(EFI_PHYSICAL_ADDRESS Address) {
  const auto Next = mPages.lower_bound(Address);
  if (Next == mPages.begin())
    return;
  auto& [Start, Run] = *std::prev(Next);
  if (Start + Run.Size <= Address)
    return;
  mPages.emplace(Address, Block{Start + Run.Size - Address, Run.Type, Run.Holder});
  Run.Size = Address - Start;
}

EFI_STATUS MemoryServices::FreePages(EFI_PHYSICAL_ADDRESS Address, UINTN Pages) {
  mMachine.NoteIfExiting("freed pages");
  if (Address % EFI_PAGE_SIZE != 0 || Pages == 0 || Pages > kWindowSize / EFI_PAGE_SIZE)
    return EFI_INVALID_PARAMETER;
  const UINTN Size = Pages * EFI_PAGE_SIZE;
  if (!InWindow(Address, Size))
    return EFI_NOT_FOUND;

  SplitPagesAt(Address);
  SplitPagesAt(Address + Size);
  const auto First = mPages.lower_bound(Address);
  const auto Last = mPages.lower_bound(Address + Size);
  UINTN Allocated = 0;
  for (auto Run = First; Run != Last; ++Run)
    Allocated += Run->second.Size;
  if (Allocated != Size)
    return EFI_NOT_FOUND;
  mPages.erase(First, Last);
  ++mMapKey;
  return EFI_SUCCESS;
}

EFI_STATUS MemoryServices::GetMemoryMap(UINTN* MapSize, EFI_MEMORY_DESCRIPTOR* Map, UINTN* MapKey,
                                        UINTN* DescriptorSize, UINT32* DescriptorVersion) {
  if (!MapSize)
    return EFI_INVALID_PARAMETER;
  if (DescriptorSize)
    *DescriptorSize = kDescriptorStride;
  if (DescriptorVersion)
    *DescriptorVersion = EFI_MEMORY_DESCRIPTOR_VERSION;

  std::vector<EFI_MEMORY_DESCRIPTOR> Runs;
  EFI_PHYSICAL_ADDRESS Free = kWindowStart;
  for (const auto& [Start, Run] : mPages) {
    Describe(Runs, EfiConventionalMemory, Free, Start - Free);
    Describe(Runs, Run.Type, Start, Run.Size);
    Free = Start + Run.Size;
  }
  Describe(Runs, EfiConventionalMemory, Free, kWindowEnd - Free);

  const UINTN Needed = Runs.size() * kDescriptorStride;
  if (std::exchange(*MapSize, Needed) < Needed)
    return EFI_BUFFER_TOO_SMALL;
  if (!Map)
    return EFI_INVALID_PARAMETER;
  auto* Bytes = reinterpret_cast<UINT8*>(Map);
  std::memset(Bytes, 0, Needed);
  for (UINTN Index = 0; Index < Runs.size(); ++Index)
    std::memcpy(Bytes + Index * kDescriptorStride, &Runs[Index], sizeof(EFI_MEMORY_DESCRIPTOR));
  if (MapKey)
    *MapKey = mMapKey;
  return EFI_SUCCESS;
}

bool MemoryServices::InWindow(EFI_PHYSICAL_ADDRESS Address, UINTN Size) {
  return Within(Address, Size, kWindowStart, kWindowSize);
}

bool MemoryServices::Contains(EFI_PHYSICAL_ADDRESS Address, UINTN Size) const {
  return InWindow(Address, Size) || std::ranges::any_of(mPool, [&](const auto& Entry) {
           return Within(Address, Size, reinterpret_cast<UINTN>(Entry.first), Entry.second.Size);
         });
}
