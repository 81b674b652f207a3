// The strings of the front page.
#pragma once

#include "lib/hii/StringTable.h"

struct FrontPageMessages : StringTable {
  EFI_STRING_ID Title = Add(2, u"Front Page", u"Page d'accueil");
  EFI_STRING_ID Product = Add(3, u"");
  EFI_STRING_ID Processor = Add(4, u"");
  EFI_STRING_ID Speed = Add(5, u"");
  EFI_STRING_ID Memory = Add(6, u"");
  EFI_STRING_ID Firmware = Add(7, u"");
  EFI_STRING_ID Continue = Add(8, u"Continue", u"Continuer");
  EFI_STRING_ID Language = Add(9, u"Select Language", u"Choisir la langue");
  EFI_STRING_ID LanguageHelp = Add(10, u"This is the option one adjusts to change the language for the current system",
                                   u"Cette option permet de changer la langue du système");
  EFI_STRING_ID Missing = Add(11, u"Missing String", u"Texte manquant");
  EFI_STRING_ID NoHelp = Add(12, u"");
  EFI_STRING_ID Reset = Add(13, u"Reset", u"Redémarrer");
  EFI_STRING_ID Line4Left = Add(14, u"");
  EFI_STRING_ID Line4Right = Add(15, u"");
  EFI_STRING_ID Line5Left = Add(16, u"");
  EFI_STRING_ID Line5Right = Add(17, u"");
  EFI_STRING_ID TestKey = Add(18, u"WARNING: Test key detected.", u"ATTENTION : clé de test détectée.");
  EFI_STRING_ID Blank = Add(19, u" ");
};
inline constexpr FrontPageMessages FrontPageText;
