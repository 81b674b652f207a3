// Language lookup after RFC 4647.
#include "lib/base/Language.h"

#include "lib/base/Strings.h"
#include "lib/base/Variable.h"

namespace {

constexpr UINTN kIso639Length = 3;

AsciiView MatchIso639(AsciiView Supported, AsciiView Wanted) {
  for (; Supported.size() >= kIso639Length; Supported.remove_prefix(kIso639Length))
    if (Supported.substr(0, kIso639Length) == Wanted.substr(0, kIso639Length))
      return Supported.substr(0, kIso639Length);
  return {};
}

AsciiView MatchRfc4646(AsciiView Supported, AsciiView WantedList) {
  for (AsciiView Wanted = TakeUntil(WantedList, ';'); !Wanted.empty();) {
    for (AsciiView Rest = Supported; !Rest.empty();) {
      const AsciiView Code = TakeUntil(Rest, ';');
      if (Code.starts_with(Wanted) && (Code.size() == Wanted.size() || Code[Wanted.size()] == '-'))
        return Code;
    }
    const UINTN LastSubtag = Wanted.rfind('-');
    Wanted = Wanted.substr(0, LastSubtag != AsciiView::npos ? LastSubtag : 0);
  }
  return {};
}

}  // namespace

AsciiView PlatBestLanguage(AsciiView Supported, LanguageForm Form, std::initializer_list<AsciiView> Wanted) {
  const auto Match = Form == LanguageForm::Iso639 ? MatchIso639 : MatchRfc4646;
  for (const AsciiView Language : Wanted)
    if (const AsciiView Code = Match(Supported, Language); !Code.empty())
      return Code;
  return {};
}

AsciiText PlatformLanguage() {
  const auto Stored = PlatGlobalVariableReadAlloc(u"PlatformLang");
  if (!Stored)
    return {};
  return AsciiText(BoundedView(reinterpret_cast<const CHAR8*>(Stored->data()), Stored->size()));
}
