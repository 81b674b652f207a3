// Comparing the pages that were set aside for this boot with those that it uses.
#include "frontdesk/bootmanager/MemoryTypes.h"

#include "frontdesk/bootmanager/Reporting.h"
#include "lib/base/Hob.h"
#include "lib/base/Variable.h"

namespace {

// Names the variable, the hand-off block with what was set aside, and the configuration table with what is in use.
constexpr EFI_GUID kMemoryTypeGuid = "4C19049F-4137-4DD3-9C10-8B97A83FFDFA"_guid;
constexpr CHAR16 kVariable[] = u"MemoryTypeInformation";

// An array of these ends with the type EfiMaxMemoryType.
struct TypeUsage {
  UINT32 Type;
  UINT32 Pages;
};

const TypeUsage* FindType(const TypeUsage* Table, UINT32 Type) {
  for (; Table->Type != EfiMaxMemoryType; ++Table)
    if (Table->Type == Type)
      return Table;
  return nullptr;
}

// A share grows at once, with a quarter to spare, but shrinks only when the settings are reset.
UINT32 NextPages(UINT64 Previous, UINT64 Current, bool MayShrink) {
  constexpr UINT64 kFewestPages = 4;
  const bool Resize = Previous < Current || (MayShrink && Previous > Current + Current / 2);
  const UINT64 Next = Resize ? Current + Current / 4 : Previous;
  return Next == 0 ? 0 : std::clamp<UINT64>(Next, kFewestPages, MAX_UINT32);
}

// Tells whether any share changed.
bool Revise(std::span<TypeUsage> Shares, const TypeUsage* InUse, bool MayShrink) {
  PlatDebugPrint(kBootTrace, "Memory  Previous  Current    Next   \n");
  PlatDebugPrint(kBootTrace, " Type    Pages     Pages     Pages  \n");
  PlatDebugPrint(kBootTrace, "======  ========  ========  ========\n");
  bool Changed = false;
  for (TypeUsage& Share : Shares) {
    if (Share.Type == EfiMaxMemoryType)
      break;
    if (const TypeUsage* Current = FindType(InUse, Share.Type)) {
      const UINT32 Next = NextPages(Share.Pages, Current->Pages, MayShrink);
      PlatDebugPrint(kBootTrace, "  %02x    %08x  %08x  %08x\n", Share.Type, Share.Pages, Current->Pages, Next);
      Changed |= std::exchange(Share.Pages, Next) != Next;
    }
  }
  return Changed;
}

bool IsStored() {
  UINTN Size = 0;
  return gRT->GetVariable(kVariable, &kMemoryTypeGuid, nullptr, &Size, nullptr) == EFI_BUFFER_TOO_SMALL;
}

}  // namespace

void AdjustMemoryTypeStatistics() {
  const auto* InUse = static_cast<const TypeUsage*>(PlatConfigTableLookup(kMemoryTypeGuid));
  const auto SetAside = PlatHobNextGuid(kMemoryTypeGuid);
  if (InUse == nullptr || !SetAside || PlatHobList()->BootMode == BOOT_IN_RECOVERY_MODE)
    return;
  auto Shares = Vector<TypeUsage>::CopyOf(ViewAsArray<TypeUsage>(*SetAside));
  if (!Shares)
    return;

  const bool FromDefaults = PlatHobList()->BootMode == BOOT_WITH_DEFAULT_SETTINGS;
  const bool Changed = Revise(*Shares, InUse, FromDefaults);
  if (!Changed && !FromDefaults && IsStored())
    return;
  if (EFI_ERROR(WriteVariableOrReport(kVariable, kMemoryTypeGuid, kVariableNvBs, BytesOfElements(*Shares))))
    PlatDebugPrint(DEBUG_ERROR, "Memory Type Information settings cannot be saved. OS S4 may fail!\n");
  else if (Changed)
    PlatDebugPrint(kBootTrace, "Memory Type Information settings change.\n");
}
