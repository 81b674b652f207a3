// Any bytes as the packages of a list, and as the elements of a configuration string. What the database takes in, it
// must take again after its strings and forms have been rewritten.
#include "lib/base/Debug.h"
#include "lib/hii/Config.h"
#include "lib/hii/Hii.h"
#include "lib/hii/OpcodeStream.h"
#include "lib/hii/Packages.h"
#include "tests/support/TestMachine.h"

namespace {

void TryAsPackages(ConstByteSpan Input) {
  // The array opens with a length that counts itself, so ten bytes of input give 14. It always
  // agrees with what follows, which leaves the packages themselves as the arbitrary part.
  const UINT32 Length = sizeof Length + Input.size();
  Buffer Array = Buffer::CopyOf(BytesOf(Length)).value();
  ASSERT_EFI_ERROR(Array.AppendAll(Input));
  const auto List = PublishPackageList({}, nullptr, {Array});
  if (!List)
    return;

  // Identifiers that the list does not define are asked for too, so a failed lookup is an expected
  // result and is dropped.
  for (EFI_STRING_ID Id = 1; Id < 8; ++Id)
    (void)LookupHiiString(*List, Id);
  (void)StoreHiiString(*List, 2, u"Set");
  (void)StoreHiiString(*List, 0, u"New");
  OpcodeStream Page;
  Page.AppendLabelOpcode(1);
  Page.AppendSubtitleOpcode(2);
  UpdateFormBetweenLabels(*List, nullptr, 1, Page);

  const Buffer Exported = ExportPackageList(*List).value();
  ASSERT_EFI_ERROR(gHiiDatabase->UpdatePackageList(gHiiDatabase, *List, HiiPackageList{Exported}.Get()));
}

void TryAsConfig(ConstByteSpan Input) {
  // Each byte becomes one UTF-16 unit from 0 to 255. The calls below get the text through c_str(),
  // so a zero byte ends it early for them.
  const std::u16string Config = std::u16string(DUMMY_CONFIG_HEADER) + std::u16string(Input.begin(), Input.end());
  UINT8 Block[32] = {};
  UINTN Size = sizeof Block;
  const CHAR16* Progress = nullptr;
  Owned<CHAR16> Answer;
  gHiiConfigRouting->ConfigToBlock(gHiiConfigRouting, Config.c_str(), Block, &Size, &Progress);
  // Size is in and out for ConfigToBlock, so the block's full size is given here instead of what
  // that call left.
  gHiiConfigRouting->BlockToConfig(gHiiConfigRouting, Config.c_str(), Block, sizeof Block, Answer.Out(), &Progress);
  gHiiConfigRouting->RouteConfig(gHiiConfigRouting, Config.c_str(), &Progress);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const UINT8* Data, size_t Size) {
  static TestMachine Machine;
  // The machine is static, so the services are started for the first input only and then shared by
  // the later ones.
  if (gHiiDatabase == nullptr) {
    Machine.StartDriver("HiiServices");
    LocateHiiServices();
  }
  TryAsPackages({Data, Size});
  TryAsConfig({Data, Size});
  return 0;
}
