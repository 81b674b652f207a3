// The two collation instances: that of the platform language, and the first there is.
#include "shell/library/Collation.h"

#include "lib/base/Debug.h"
#include "lib/base/DevicePathText.h"
#include "lib/base/Language.h"
#include "lib/base/Protocol.h"
#include "lib/base/Strings.h"

namespace {

using Collation = EFI_UNICODE_COLLATION_PROTOCOL;

Collation* SelectedCollation;
Collation* SortCollation;

Collation* FirstCollation() {
  if (SortCollation == nullptr) {
    auto First = LocateProtocol<Collation>();
    if (!First)
      First = LocateProtocol<Collation>(EFI_UNICODE_COLLATION_PROTOCOL_GUID);
    ASSERT_EFI_ERROR(First);
    SortCollation = *First;
  }
  return SortCollation;
}

// The user can delete "PlatformLang" or name a language that nothing serves, and must still be able to type commands.
Collation* NameCollation() { return SelectedCollation != nullptr ? SelectedCollation : FirstCollation(); }

}  // namespace

EFI_STATUS SelectCollationProtocol() {
  if (SelectedCollation != nullptr)
    return EFI_SUCCESS;
  const AsciiText Language = PlatformLanguage();
  const auto Handles = LocateHandles(Collation::Guid);
  if (Language.empty() || !Handles)
    return EFI_UNSUPPORTED;

  for (const EFI_HANDLE Handle : *Handles) {
    const auto Instance = HandleProtocol<Collation>(Handle);
    if (Instance &&
        !PlatBestLanguage(BoundedView((*Instance)->SupportedLanguages), LanguageForm::Rfc4646, {Language}).empty()) {
      SelectedCollation = *Instance;
      return EFI_SUCCESS;
    }
  }
  return EFI_UNSUPPORTED;
}

void ForgetCollationProtocol() { SelectedCollation = SortCollation = nullptr; }

INTN CompareNames(const CHAR16* First, const CHAR16* Second) {
  Collation* const Instance = NameCollation();
  return Instance->StriColl(Instance, First, Second);
}

bool MatchesPattern(const CHAR16* Name, const CHAR16* Pattern) {
  Collation* const Instance = NameCollation();
  return Instance->MetaiMatch(Instance, Name, Pattern);
}

INTN CompareTextIgnoringCase(const CHAR16* First, const CHAR16* Second) {
  Collation* const Instance = FirstCollation();
  return Instance->StriColl(Instance, First, Second);
}

INTN CompareDevicePathsAsText(const EFI_DEVICE_PATH_PROTOCOL* First, const EFI_DEVICE_PATH_PROTOCOL* Second) {
  if (First == nullptr || Second == nullptr)
    return (First != nullptr) - (Second != nullptr);
  const Text FirstText = PlatDevicePathToText(First);
  if (EFI_ERROR(FirstText.Status()))
    return -1;
  const Text SecondText = PlatDevicePathToText(Second);
  if (EFI_ERROR(SecondText.Status()))
    return 1;
  return CompareTextIgnoringCase(FirstText.CStr(), SecondText.CStr());
}

// A comparison makes two texts and a move costs next to nothing, so each path is inserted where bisection puts it.
void SortDevicePathArray(std::span<const EFI_DEVICE_PATH_PROTOCOL*> Paths) {
  const auto Before = [](auto* First, auto* Second) { return CompareDevicePathsAsText(First, Second) < 0; };
  for (auto Next = Paths.begin(); Next != Paths.end(); ++Next) {
    const EFI_DEVICE_PATH_PROTOCOL* const Path = *Next;
    const auto Place = std::upper_bound(Paths.begin(), Next, Path, Before);
    std::move_backward(Place, Next, Next + 1);
    *Place = Path;
  }
}
