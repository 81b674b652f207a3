// The performance protocols and the boot performance buffer. The counter of both machines rises from zero.
#include "frontdesk/bootmanager/Performance.h"

#include "lib/base/Machine.h"
#include "lib/base/PeImage.h"
#include "lib/base/Protocol.h"
#include "lib/base/Strings.h"
#include "lib/base/Variable.h"
#include "uefi/protocol/DriverBinding.h"
#include "uefi/protocol/LoadedImage.h"
#include "uefi/protocol/Performance.h"

namespace {

struct PerfRecord {
  UINT32 Milliseconds;
  CHAR8 Name[28];
};

struct PerfBuffer {
  UINT8 Unused[1624];
  UINT64 TicksPerMillisecond;
  UINT64 TicksSinceStart;
  UINT32 RecordCount;
  UINT32 Signature;
  PerfRecord Records[460];
};
static_assert(sizeof(PerfRecord) == 32 && offsetof(PerfBuffer, Records) == 1648);

const GAUGE_DATA_ENTRY* LogEntry(UINTN Index) {
  if (const auto Extended = LocateProtocol<PERFORMANCE_EX_PROTOCOL>()) {
    const GAUGE_DATA_ENTRY_EX* Entry = nullptr;
    return EFI_ERROR((*Extended)->GetGaugeEx(Index, &Entry)) ? nullptr : Entry;
  }
  const auto Plain = LocateProtocol<PERFORMANCE_PROTOCOL>();
  const GAUGE_DATA_ENTRY* Entry = nullptr;
  return Plain && !EFI_ERROR((*Plain)->GetGauge(Index, &Entry)) ? Entry : nullptr;
}

// 0 for a span that is still open.
UINT64 TicksOf(const GAUGE_DATA_ENTRY& Span) {
  const auto Resolved = [](UINT64 TimeStamp) { return TimeStamp == 1 ? 0 : TimeStamp; };
  const UINT64 Start = Resolved(Span.StartTimeStamp), End = Resolved(Span.EndTimeStamp);
  return End > Start ? End - Start : 0;
}

// The base name of the debug information of the image, or of the driver's image.
Result<AsciiView> ImageName(EFI_HANDLE Handle) {
  if (!HasProtocol(Handle, EFI_LOADED_IMAGE_PROTOCOL::Guid))
    Handle = TRY(HandleProtocol<EFI_DRIVER_BINDING_PROTOCOL>(Handle))->ImageHandle;
  const auto* Image = TRY(HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(Handle));
  const AsciiView Path = TRY(ImageDebugPath({static_cast<const UINT8*>(Image->ImageBase), Image->ImageSize}));
  const AsciiView File = Path.substr(Path.find_last_of("\\/") + 1);
  return File.substr(0, File.rfind('.'));
}

bool OutlastsBoot(EFI_MEMORY_TYPE Type) {
  return Type == EfiReservedMemoryType || Type == EfiRuntimeServicesData || Type == EfiACPIReclaimMemory ||
         Type == EfiACPIMemoryNVS;
}

// Anyone can write the variable, so the address counts only within data that is set aside for the operating system.
Result<PerfBuffer*> LocateBuffer() {
  const auto Address = TRY(ReadVariable<EFI_PHYSICAL_ADDRESS>(u"PerfDataMemAddr", PERFORMANCE_PROTOCOL::Guid));
  UINTN Key = 0, Stride = 0;
  UINT32 Version = 0;
  const Buffer Map = TRY(QuerySized([&](UINTN* Size, UINT8* Data) {
    return gBS->GetMemoryMap(Size, reinterpret_cast<EFI_MEMORY_DESCRIPTOR*>(Data), &Key, &Stride, &Version);
  }));
  for (UINTN Offset = 0; const auto* Range = ViewAt<EFI_MEMORY_DESCRIPTOR>(Map, Offset); Offset += Stride) {
    const ByteSpan Memory(reinterpret_cast<UINT8*>(Range->PhysicalStart), Range->NumberOfPages * EFI_PAGE_SIZE);
    if (OutlastsBoot(Range->Type) && Slice(Memory, Address - Range->PhysicalStart, sizeof(PerfBuffer)))
      return reinterpret_cast<PerfBuffer*>(Address);
  }
  return Failure(EFI_ACCESS_DENIED);
}

}  // namespace

EFI_STATUS BeginPerfSpan(const void* Handle, const CHAR8* Token, const CHAR8* Module, UINT64 TimeStamp,
                         UINT32 Identifier) {
  if (const auto Extended = LocateProtocol<PERFORMANCE_EX_PROTOCOL>())
    return (*Extended)->StartGaugeEx(Handle, Token, Module, TimeStamp, Identifier);
  const auto Plain = LocateProtocol<PERFORMANCE_PROTOCOL>();
  return Plain ? (*Plain)->StartGauge(Handle, Token, Module, TimeStamp) : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS FinishPerfSpan(const void* Handle, const CHAR8* Token, const CHAR8* Module, UINT32 Identifier) {
  if (const auto Extended = LocateProtocol<PERFORMANCE_EX_PROTOCOL>())
    return (*Extended)->EndGaugeEx(Handle, Token, Module, 0, Identifier);
  const auto Plain = LocateProtocol<PERFORMANCE_PROTOCOL>();
  return Plain ? (*Plain)->EndGauge(Handle, Token, Module, 0) : EFI_NOT_FOUND;
}

EFI_STATUS CollectBootPerfRecords() {
  FinishPerfSpan(nullptr, "BDS", nullptr, 0);
  const UINT64 Now = PlatCounterRead();
  const UINT64 TicksPerMillisecond = std::max<UINT64>(PlatCounterFrequency() / 1000, 1);
  PerfBuffer& Summary = *TRY(LocateBuffer());
  const Vector<EFI_HANDLE> Handles = TRY(LocateAllHandles());

  UINT32 Count = 0;
  for (UINTN Index = 0; Count < std::size(Summary.Records); ++Index) {
    const GAUGE_DATA_ENTRY* Span = LogEntry(Index);
    if (Span == nullptr)
      break;
    const UINT32 Milliseconds = std::min<UINT64>(TicksOf(*Span) / TicksPerMillisecond, MAX_UINT32);
    if (Milliseconds == 0)
      continue;
    const EFI_HANDLE* Owner = std::ranges::find(Handles, Span->Handle);
    const AsciiView Name = Owner != Handles.end() ? ImageName(*Owner).value_or(" ") : FieldView(Span->Token);
    PerfRecord& Record = Summary.Records[Count++] = {Milliseconds};
    Name.copy(Record.Name, sizeof Record.Name - 1);
  }

  std::ranges::fill(Summary.Unused, 0);
  Summary.TicksPerMillisecond = TicksPerMillisecond;
  Summary.TicksSinceStart = Now;
  Summary.RecordCount = Count;
  Summary.Signature = SIGNATURE_32("Perf");
  return EFI_SUCCESS;
}
