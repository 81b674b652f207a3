// Starts Frontdesk on arbitrary variables, SMBIOS records and a file to boot, and walks through its pages.
//
// The input is a run of pieces, each a byte that says where it goes, a byte that gives its length, and its content.

#include "lib/base/Variable.h"
#include "platform/host/devices/storage/Volume.h"
#include "tests/support/FuzzCheck.h"
#include "tests/support/forms/FormPilot.h"
#include "uefi/Smbios.h"

namespace {

constexpr const CHAR16* kGlobals[] = {u"Boot0000",   u"Boot0001",    u"BootOrder",    u"Driver0000",
                                      u"Driver0001", u"DriverOrder", u"BootNext",     u"Timeout",
                                      u"ConIn",      u"ConOut",      u"ErrOut",       u"ConInDev",
                                      u"ConOutDev",  u"ErrOutDev",   u"PlatformLang", u"PlatformLangCodes"};
enum Place : UINT8 { kCache = std::size(kGlobals), kSmbios, kFile, kPlaceCount };

constexpr EFI_GUID kCacheVendor = "FAB7E9E1-39DD-4F2B-8408-E20E906CB6DE"_guid;

void Store(const CHAR16* Name, const EFI_GUID& Vendor, std::string_view Value) {
  DeleteVariable(Name, Vendor);
  WriteVariable(Name, Vendor, kVariableNvBsRt, BytesOfElements(Value));
}

void Plant(TestMachine& Machine, UINT8 Where, std::string_view Content) {
  if (Where == kCache) {
    Store(u"HDDP", kCacheVendor, Content);
  } else if (Where == kFile) {
    Machine.VolumeDirectory().Write("EFI/BOOT/BOOTAA64.EFI", Content);
  } else if (Where == kSmbios) {
    auto& Table = Machine.Keep<std::vector<char>>(Content.begin(), Content.end());
    auto& Entry = Machine.Keep<SMBIOS_TABLE_3_0_ENTRY_POINT>();
    Entry = {.AnchorString = {'_', 'S', 'M', '3', '_'},
             .TableMaximumSize = static_cast<UINT32>(Table.size()),
             .TableAddress = reinterpret_cast<UINTN>(Table.data())};
    gBS->InstallConfigurationTable(&SMBIOS_TABLE_3_0_ENTRY_POINT::Guid, &Entry);
  } else {
    Store(kGlobals[Where], EFI_GLOBAL_VARIABLE, Content);
  }
}

// What cannot be found on the screen throws, which is a finding.
void Walk(TestMachine& Machine) {
  FormPilot Form(Machine);
  Store(u"PlatformLang", EFI_GLOBAL_VARIABLE, {"en", sizeof "en"});
  Machine.Type(Key::Down + Key::Enter + Key::Esc);  // Into the device manager, and back to a page in English.
  Form.Select("Boot Manager");
  Machine.Type(Key::Enter + "x" + Key::Down + Key::Enter + "x" + Key::Esc);

  // Each page's first row is changed, unless it has nothing but Commit and Discard.
  const auto Change = [&](std::string_view Page, std::string_view Keys) {
    Form.Select(Page);
    if (Form.HighlightedRow().starts_with("Commit Changes"))
      return Form.Back();
    Machine.Type(Keys);
    Form.Save();
    Form.Back();
  };
  Form.Select("Boot Maintenance");
  for (const std::string Kind : {"Boot", "Driver"}) {
    Form.Select(Kind + " Options");
    Change("Change", "\n-\n");
    Change("Delete", "\n");
    Form.Back();
  }
  Form.Select("Console Options");
  Change("Console Output Device", "\n");
  Form.Select("COM Attribute");
  Machine.Type(Key::Enter + "+");
  Form.Save();
  Machine.Type(Key::Esc + Key::Esc + Key::Esc + Key::Esc);
  Form.Select("Continue");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const UINT8* Data, size_t Size) {
  TestMachine Machine;
  for (Reader Input({Data, Size}); Input.Rest().size() >= 2;) {
    const UINT8 Where = *Input.Read<UINT8>() % kPlaceCount;
    const UINTN Length = *Input.Read<UINT8>();
    const ConstByteSpan Content = *Input.Take(std::min(Length, Input.Rest().size()));
    Plant(Machine, Where, std::string(Content.begin(), Content.end()));
  }
  Machine.AttachVolume();
  for (const char* const Driver : {"CoreServices", "PlatformRecords", "HiiServices", "FormBrowser", "Formwright"})
    Machine.StartDriver(Driver);

  Machine.Start("Frontdesk");
  Require(Machine.Term().Find("Device Manager") || Machine.Term().Find("Gestionnaire"), Machine.Term().Rows());
  Walk(Machine);
  Require(Machine.ExitStatus() == EFI_SUCCESS, Machine.Term().Rows());
  const std::string Leaks = Machine.Leaks();
  Require(Leaks.empty(), Leaks);
  return 0;
}
