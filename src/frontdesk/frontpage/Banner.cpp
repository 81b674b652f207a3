// The banner, from the SMBIOS records and the platform's test-key setting.
#include "frontdesk/frontpage/Banner.h"

#include "frontdesk/frontpage/FrontPageMessages.h"
#include "lib/base/Protocol.h"
#include "lib/base/Smbios.h"
#include "uefi/protocol/Pcd.h"
#include "uefi/protocol/Smbios.h"

namespace {

constexpr TextView kFirmwareVersion = u"18.02";
constexpr UINTN kTestKeyUsedToken = 1;

// Offsets in the records (SMBIOS 7.2, 7.5, 7.20).
constexpr UINTN kProductName = 5;
constexpr UINTN kProcessorVersion = 16, kCurrentSpeed = 22, kProcessorStatus = 24;
constexpr UINTN kStartingAddress = 4, kEndingAddress = 8, kExtendedStartingAddress = 15, kExtendedEndingAddress = 23;
constexpr UINT8 kSocketPopulated = 0x40;

// The string whose number stands at Offset.
Result<Text> SmbiosStringAt(EFI_HII_HANDLE Page, const SmbiosStructure& Record, UINTN Offset) {
  const UINT8 Number = TRY(Record.Field<UINT8>(Offset));
  const AsciiView String = Record.String(Number).value_or("");
  if (Number != 0 && String.empty())
    return LookupHiiString(Page, FrontPageText.Missing);
  return Checked(PlatAsciiToStr(String));
}

Result<UINT64> MegabytesOf(const SmbiosStructure& Range) {
  constexpr UINT64 kKilo = 1024;
  UINT64 First = TRY(Range.Field<UINT32>(kStartingAddress)), Last = TRY(Range.Field<UINT32>(kEndingAddress));
  UINT64 UnitsPerMegabyte = kKilo;
  if (First == MAX_UINT32) {
    First = TRY(Range.Field<UINT64>(kExtendedStartingAddress));
    Last = TRY(Range.Field<UINT64>(kExtendedEndingAddress));
    UnitsPerMegabyte *= kKilo;
  }
  return Last < First ? 0 : (Last - First + 1) / UnitsPerMegabyte;
}

void DescribeMachine(EFI_HII_HANDLE Page, const EFI_SMBIOS_PROTOCOL& Smbios) {
  const auto Show = [Page](EFI_STRING_ID Line, const Result<Text>& String) {
    if (String)
      StoreHiiString(Page, Line, *String);
  };
  bool HasProcessor = false;
  UINT64 Megabytes = 0;
  SMBIOS_HANDLE Handle = SMBIOS_HANDLE_PI_RESERVED;
  const SMBIOS_STRUCTURE* Raw = nullptr;
  // Records that share a handle could lead the walk in a circle.
  for (UINTN Count = 0; Count < SMBIOS_HANDLE_PI_RESERVED; ++Count) {
    if (EFI_ERROR(Smbios.GetNext(&Smbios, &Handle, nullptr, &Raw, nullptr)))
      break;
    const auto Record = SmbiosStructure::FromRecord(Raw);
    if (!Record)
      continue;
    if (Raw->Type == SMBIOS_TYPE_BIOS_INFORMATION) {
      Show(FrontPageText.Firmware, Text(kFirmwareVersion));
    } else if (Raw->Type == SMBIOS_TYPE_SYSTEM_INFORMATION) {
      Show(FrontPageText.Product, SmbiosStringAt(Page, *Record, kProductName));
    } else if (Raw->Type == SMBIOS_TYPE_MEMORY_ARRAY_MAPPED_ADDRESS) {
      Megabytes += MegabytesOf(*Record).value_or(0);
    } else if (Raw->Type == SMBIOS_TYPE_PROCESSOR_INFORMATION && !HasProcessor &&
               (Record->Field<UINT8>(kProcessorStatus).value_or(0) & kSocketPopulated) != 0) {
      HasProcessor = true;
      const UINT16 Megahertz = Record->Field<UINT16>(kCurrentSpeed).value_or(0);
      Show(FrontPageText.Processor, SmbiosStringAt(Page, *Record, kProcessorVersion));
      Show(FrontPageText.Speed, Format(u"%d.%02d GHz", Megahertz / 1000, Megahertz % 1000 / 10));
    }
  }
  Show(FrontPageText.Memory, Format(u"%Lu MB RAM", Megabytes));
}

}  // namespace

void FillBanner(EFI_HII_HANDLE FrontPage) {
  if (const auto Pcd = LocateProtocol<PcdProtocol>(); Pcd && (*Pcd)->GetBool(kTestKeyUsedToken))
    if (const auto Warning = LookupHiiString(FrontPage, FrontPageText.TestKey))
      StoreHiiString(FrontPage, FrontPageText.Line5Left, *Warning);
  if (const auto Smbios = LocateProtocol<EFI_SMBIOS_PROTOCOL>())
    DescribeMachine(FrontPage, **Smbios);
}
