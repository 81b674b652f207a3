// An application that carries its manual page as a resource.
#include "lib/hii/StringTable.h"
#include "uefi/SystemTable.h"
#include "uefi/hii/Package.h"

namespace {

struct ToolMessages : StringTable {
  EFI_STRING_ID Other = Add(2, u".TH other 0 \"Another.\"\r\n.SH NAME\r\nNot this one.\r\n");
  EFI_STRING_ID Page = Add(3, u".TH tool 0 \"A tool.\"\r\n.SH NAME\r\nFrom the image.\r\n");
};
constexpr auto kStrings = StringPackages<kEnglishOnly, ToolMessages>();

// The strings lose the length that their array begins with.
struct [[gnu::packed]] Resource {
  constexpr Resource() { std::copy(kStrings.begin() + sizeof(UINT32), kStrings.end(), Strings); }

  EFI_HII_PACKAGE_LIST_HEADER Header{"0B3C1F52-6A0E-4D57-9C41-7E5D20A8B6F3"_guid, sizeof(Resource)};
  UINT8 Strings[kStrings.size() - sizeof(UINT32)]{};
  UINT8 End[4] = {sizeof End, 0, 0, EFI_HII_PACKAGE_END};
};

}  // namespace

extern "C" [[gnu::visibility("default")]] constinit const Resource ImagePackageList{};

EFI_STATUS DocumentedToolEntry(EFI_HANDLE, EFI_SYSTEM_TABLE*) { return EFI_SUCCESS; }
