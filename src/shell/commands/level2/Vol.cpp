// vol keeps labels to what FAT can store.
#include "shell/commands/level2/Vol.h"

#include "shell/library/Trees.h"

namespace {

constexpr UINTN kLongestLabel = 11;
constexpr TextView kRefusedInLabel = u"%^*+=[]|:;\"<>?/ ";

// nullptr when the label is to stay.
Result<const CHAR16*> ReadNewLabel(const Invocation& Call) {
  if (Call.Has(u"-d") && Call.Has(u"-n"))
    return Call.Fail(SHELL_INVALID_PARAMETER, Level2Text.FlagsConflict, u"-d", u"-n");
  const CHAR16* const Label = Call.Has(u"-d") ? u"" : TRY(Call.CheckedValue(u"-n"));
  if (BoundedView(Label).size() > kLongestLabel)
    return Call.Fail(SHELL_INVALID_PARAMETER, Level2Text.BadValue, Label, u"-n");
  if (BoundedView(Label).find_first_of(kRefusedInLabel) != TextView::npos)
    return Call.InvalidArgument(Label);
  return Label;
}

EFI_STATUS WriteLabel(EFI_FILE_PROTOCOL* Root, TextView Label) {
  const UINTN Size = SIZE_OF_EFI_FILE_SYSTEM_INFO + (Label.size() + 1) * sizeof(CHAR16);
  const auto Old = TRY(GetFileSystemInfo(Root));
  const auto New = TRY(MakeSized<EFI_FILE_SYSTEM_INFO>(std::max(Size, sizeof(EFI_FILE_SYSTEM_INFO))));
  PlatMemCopy(New.Get(), Old.Get(), SIZE_OF_EFI_FILE_SYSTEM_INFO);
  std::ranges::copy(Label, New->VolumeLabel);
  New->Size = Size;
  return Root->SetInfo(Root, &EFI_FILE_SYSTEM_INFO::Guid, Size, New.Get());
}

}  // namespace

SHELL_STATUS CmdVol(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  static constexpr OptionSpec kOptions[] = {{u"-d"}, {u"-n", OPTION_VALUE}};
  const Invocation Call(Level2, u"vol", kOptions, {.Most = 1});
  if (!Call)
    return Call.Status();
  const CHAR16* const Named = Call.Count() != 0 ? Call[1] : QueryCurrentDirectory();
  if (Named == nullptr)
    return Call.Fail(SHELL_NOT_FOUND, Level2Text.NoCurrentDirectory);
  const Text RootPath = TRY(Format(u"%s:\\", TextView(Named).substr(0, TextView(Named).find_first_of(u":\\"))));
  const CHAR16* const Label = TRY(ReadNewLabel(Call));

  const auto Root = OpenFileByPath(RootPath.CStr(), Label != nullptr ? kOpenToWrite : kOpenToRead);
  if (!Root)
    return Call.Fail(SHELL_ACCESS_DENIED, Level2Text.CannotOpen, RootPath);
  const EFI_STATUS Written = Label != nullptr ? WriteLabel(AsFileProtocol(Root->Get()), Label) : EFI_SUCCESS;
  if (Written == EFI_OUT_OF_RESOURCES)
    return Call.Fail(SHELL_OUT_OF_RESOURCES, Level2Text.AllocationFailed);

  const auto Volume = GetFileSystemInfo(AsFileProtocol(Root->Get()));
  const bool Failed = EFI_ERROR(Written) || !Volume;
  if (Failed)
    Call.Complain(Level2Text.AccessError, RootPath);
  if (Volume) {
    const EFI_FILE_SYSTEM_INFO& Info = **Volume;
    MoveCursorToLineStart();
    Call.Print(VolText.Summary, +Info.VolumeLabel, Info.ReadOnly ? u"r" : u"rw", Info.VolumeSize, Info.FreeSpace,
               Info.BlockSize);
  }
  return Failed ? SHELL_ACCESS_DENIED : SHELL_SUCCESS;
}
