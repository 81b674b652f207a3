// What the display engine says, in two string packages: its dialogs', and those of the frame around a form.
//
// An answer is recognised by the first letter of its string. The letters are the same in every language.
#pragma once

#include "lib/base/Text.h"
#include "lib/hii/StringTable.h"

struct EngineMessages : StringTable {
  EFI_STRING_ID Unknown = Add(2, u"!");
  EFI_STRING_ID BrowserError = Add(3, u"Browser met some error, return!", u"Erreur du navigateur, retour !");
  EFI_STRING_ID SaveFailed = Add(4, u"Failed to Save", u"Échec de l'enregistrement");
  EFI_STRING_ID SaveBlocked = Add(5, u"NO_SUBMIT_IF check fail.", u"Échec du contrôle NO_SUBMIT_IF.");
  EFI_STRING_ID DefaultsKey = Add(6, u"F9=Reset to Defaults", u"F9=Valeurs par défaut");
  EFI_STRING_ID SaveKey = Add(7, u"F10=Save", u"F10=Enregistrer");
  EFI_STRING_ID FormMissing = Add(8, u"Form not found, return!", u"Formulaire introuvable, retour !");
  EFI_STRING_ID FormHidden =
      Add(9, u"Form is suppressed. Nothing is displayed.", u"Le formulaire est masqué. Rien n'est affiché.");
  EFI_STRING_ID MoreBelow = Add(10, u"More (D/d)", u"Suite (D/d)");
  EFI_STRING_ID MoreAbove = Add(11, u"More (U/u)", u"Retour (U/u)");
  EFI_STRING_ID PathFailed = Add(12, u"Convert string to device path fail. Can't goto the destination.",
                                 u"Chemin de périphérique incorrect. La destination est inaccessible.");
  EFI_STRING_ID ReconnectNeeded =
      Add(13, u"Reconnect is required, exit and reconnect", u"Reconnexion nécessaire : quitter et reconnecter");
  EFI_STRING_ID ReconnectFailed =
      Add(14, u"Reconnect the controller failed!", u"Échec de la reconnexion du contrôleur !");
  EFI_STRING_ID ReconnectSave = Add(15, u"Reconnect is required, confirm the changes then exit and reconnect",
                                    u"Reconnexion nécessaire : confirmer, puis quitter et reconnecter");
  EFI_STRING_ID DiscardOrGo = Add(16, u"Press D(d) to discard changes for this form, Press G(g) to go to this form",
                                  u"D(d) pour abandonner les modifications, G(g) pour aller à ce formulaire");
  EFI_STRING_ID DiscardOrCheck = Add(17, u"Press D(d) to discard changes for this form, Press C(c) to check the error",
                                     u"D(d) pour abandonner les modifications, C(c) pour voir l'erreur");
  EFI_STRING_ID SaveOrDiscard =
      Add(18, u"Press 'Y' to save, 'N' to discard", u"'Y' pour enregistrer, 'N' pour abandonner");
  EFI_STRING_ID Empty = Add(19, u"");
  EFI_STRING_ID PressEnter = Add(20, u"Press ENTER to continue", u"Appuyez sur ENTRÉE pour continuer");
  EFI_STRING_ID TypeData = Add(21, u"Please type in your data", u"Veuillez saisir vos données");
  EFI_STRING_ID TypePassword = Add(22, u"Please type in your password", u"Veuillez saisir votre mot de passe");
  EFI_STRING_ID TypeNewPassword =
      Add(23, u"Please type in your new password", u"Veuillez saisir votre nouveau mot de passe");
  EFI_STRING_ID ConfirmPassword =
      Add(24, u"Please confirm your new password", u"Veuillez confirmer votre nouveau mot de passe");
  EFI_STRING_ID PasswordsDiffer = Add(25, u"Passwords are not the same", u"Les mots de passe sont différents");
  EFI_STRING_ID WrongPassword = Add(26, u"Incorrect password", u"Mot de passe incorrect");
  EFI_STRING_ID PasswordUnsupported = Add(27, u"Unsupported! Because no interactieve flag or no ConfigAccess protocol!",
                                          u"Impossible : question non interactive ou protocole ConfigAccess absent !");
  EFI_STRING_ID TooShort = Add(28, u"Please enter enough characters", u"Veuillez saisir assez de caractères");
  EFI_STRING_ID Mismatch =
      Add(29, u"Question value mismatch with Option value!", u"La valeur ne correspond à aucune option !");
  EFI_STRING_ID Discard = Add(30, u"Discard configuration changes", u"Abandonner les modifications");
  EFI_STRING_ID LoadDefaults = Add(31, u"Load default configuration", u"Charger la configuration par défaut");
  EFI_STRING_ID ThenLoadDefaults = Add(32, u"load default configuration", u"charger la configuration par défaut");
  EFI_STRING_ID Save = Add(33, u"Save configuration changes", u"Enregistrer les modifications");
  EFI_STRING_ID ThenSave = Add(34, u"save configuration changes", u"enregistrer les modifications");
  EFI_STRING_ID Reset = Add(35, u"Reset", u"Redémarrer");
  EFI_STRING_ID ThenReset = Add(36, u"reset", u"redémarrer");
  EFI_STRING_ID Exit = Add(37, u"Exit", u"Quitter");
  EFI_STRING_ID ThenExit = Add(38, u"exit", u"quitter");
  EFI_STRING_ID YesAnswer = Add(39, u"Y (y)");
  EFI_STRING_ID NoAnswer = Add(40, u"N (n)");
  EFI_STRING_ID OkAnswer = Add(41, u"O (o)");
  EFI_STRING_ID CancelAnswer = Add(42, u"C (c)");
  EFI_STRING_ID DiscardAnswer = Add(43, u"D (d)");
  EFI_STRING_ID GoAnswer = Add(44, u"G (g)");
  EFI_STRING_ID CheckAnswer = Add(45, u"C (c)");
  EFI_STRING_ID And = Add(46, u" and ", u" et ");
  EFI_STRING_ID QuestionMark = Add(47, u"?", u" ?");
  EFI_STRING_ID ConfirmOrIgnore =
      Add(48, u"Press 'Y' to confirm, 'N'/'ESC' to ignore.", u"'Y' pour confirmer, 'N'/'ESC' pour ignorer.");
  EFI_STRING_ID ClockFailed =
      Add(49, u" Get date/time fail, display ??.", u" Date ou heure illisible, affichée comme ??.");
  EFI_STRING_ID EmptyValue = Add(50, u"_");
  EFI_STRING_ID OkButton = Add(51, u"[ Ok ]");
  EFI_STRING_ID CancelButton = Add(52, u"[Cancel]", u"[Annuler]");
  EFI_STRING_ID YesButton = Add(53, u"[ Yes ]", u"[Oui (Y)]");
  EFI_STRING_ID NoButton = Add(54, u"[ No ]", u"[Non (N)]");
  EFI_STRING_ID ErrorTitle = Add(55, u"ERROR", u"ERREUR");
  EFI_STRING_ID WarningTitle = Add(56, u"WARNING", u"ATTENTION");
  EFI_STRING_ID InfoTitle = Add(57, u"INFO");
};
inline constexpr EngineMessages EngineText;

struct LibraryMessages : StringTable {
  EFI_STRING_ID SelectEntry = Add(2, u"<Enter>=Select Entry", u"<Entrée>=Sélectionner");
  EFI_STRING_ID CompleteEntry = Add(3, u"<Enter>=Complete Entry", u"<Entrée>=Valider");
  EFI_STRING_ID ExitEntry = Add(4, u"Esc=Exit Entry", u"Échap=Annuler la saisie");
  EFI_STRING_ID Exit = Add(5, u"Esc=Exit", u"Échap=Quitter");
  EFI_STRING_ID AdjustValue = Add(6, u"+/- =Adjust Value", u"+/- =Régler la valeur");
  EFI_STRING_ID MoveUp = Add(7, u"+ =Move Selection Up", u"+ =Monter le choix");
  EFI_STRING_ID MoveDown = Add(8, u"- =Move Selection Down", u"- =Descendre le choix");
  EFI_STRING_ID MoveHighlight = Add(9, u"=Move Highlight", u"=Se déplacer");
  EFI_STRING_ID DecimalDigits = Add(10, u"0123456789 are valid inputs", u"0123456789 sont acceptés");
  EFI_STRING_ID HexadecimalDigits = Add(11, u"0-9 a-f are valid inputs", u"0-9 a-f sont acceptés");
  EFI_STRING_ID ToggleCheckbox = Add(12, u"<Spacebar>Toggle Checkbox", u"<Espace>Cocher/décocher");
  EFI_STRING_ID Changed = Add(13, u"Configuration changed");
  EFI_STRING_ID InputError = Add(14, u"!!");
  EFI_STRING_ID Empty = Add(15, u"");
  EFI_STRING_ID YesAnswer = Add(16, u"Y");
  EFI_STRING_ID NoAnswer = Add(17, u"N");
  EFI_STRING_ID SaveQuestion = Add(18, u"Changes have not saved. Save Changes and exit?",
                                   u"Modifications non enregistrées. Enregistrer et quitter ?");
  EFI_STRING_ID SaveAnswers = Add(19, u"Press 'Y' to save and exit, 'N' to discard and exit, 'ESC' to cancel.",
                                  u"'Y' : enregistrer et quitter, 'N' : abandonner et quitter, 'ESC' : annuler.");
};
inline constexpr LibraryMessages LibraryText;

// Publishes both packages and keeps their strings, so that a dialog can be shown even when the pool has run out.
EFI_STATUS PublishMessages();
void WithdrawMessages();

// The strings kept, in the language that the platform had at the start.
TextView EngineString(EFI_STRING_ID Id);
TextView LibraryString(EFI_STRING_ID Id);

// These look a string up now. One that cannot be had is "!"; id 0 is empty.
Text FetchString(EFI_HII_HANDLE Package, EFI_STRING_ID Id);
Text FetchEngineString(EFI_STRING_ID Id);
