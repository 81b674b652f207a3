// Finding the end of an SMBIOS structure, and its strings.
#include "lib/base/Smbios.h"

Result<SmbiosStructure> SmbiosStructure::FromBytes(ConstByteSpan Bytes) {
  const auto Header = TRY(ReadAt<SMBIOS_STRUCTURE>(Bytes));
  if (Header.Length >= sizeof Header)
    for (UINTN Last = Header.Length + 1; Last < Bytes.size(); ++Last)
      if (Bytes[Last - 1] == 0 && Bytes[Last] == 0)
        return SmbiosStructure(Bytes.first(Last + 1));
  return Failure(EFI_BAD_BUFFER_SIZE);
}

Result<SmbiosStructure> SmbiosStructure::FromRecord(const SMBIOS_STRUCTURE* Record) {
  constexpr UINTN kLargestStructure = 1 << 20;  // Where the search for the closing NUL gives up.
  return FromBytes({reinterpret_cast<const UINT8*>(Record), Record != nullptr ? kLargestStructure : 0});
}

std::optional<std::string_view> SmbiosStructure::String(UINTN Number) const {
  Reader Strings(mBytes.subspan(Header().Length));
  for (UINTN Index = 1; Index <= Number; ++Index) {
    const auto Next = Strings.TakeString<CHAR8>();
    if (!Next || Next->empty())
      break;
    if (Index == Number)
      return *Next;
  }
  return std::nullopt;
}
