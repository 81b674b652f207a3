// Choosing among the languages that something supports.
#pragma once

#include <initializer_list>

#include "lib/base/Text.h"

enum class LanguageForm {
  Rfc4646,  // Codes such as "en-US", separated by ";".
  Iso639,   // Codes of three letters such as "eng", run together.
};

// The supported code that best serves the first of Wanted that any serves; empty when none does. An RFC 4646
// code is served by one that equals or refines it, and failing that is tried with ever fewer subtags. Of a wanted
// list only the first code counts, so Supported itself stands for its first language.
AsciiView PlatBestLanguage(AsciiView Supported, LanguageForm Form, std::initializer_list<AsciiView> Wanted);

// The "PlatformLang" variable; empty when there is none.
AsciiText PlatformLanguage();
