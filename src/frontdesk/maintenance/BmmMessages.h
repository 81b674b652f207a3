// The strings of the boot maintenance forms.
#pragma once

#include "lib/hii/StringTable.h"

struct BmmMessages : StringTable {
  // Texts that are the same in each language, under consecutive ids. Gives the first.
  constexpr EFI_STRING_ID AddRun(EFI_STRING_ID First, std::initializer_list<const CHAR16*> Texts) const {
    for (EFI_STRING_ID Id = First; const CHAR16* const Each : Texts)
      Add(Id++, Each);
    return First;
  }

  EFI_STRING_ID Blank = Add(2, u" ");
  EFI_STRING_ID NoBootNext = Add(3, u"NONE", u"AUCUNE");
  EFI_STRING_ID Missing = Add(4, u"Missing String", u"Texte manquant");
  EFI_STRING_ID Title = Add(5, u"Boot Maintenance Manager", u"Maintenance du démarrage");
  EFI_STRING_ID BootOptions = Add(6, u"Boot Options", u"Options de démarrage");
  EFI_STRING_ID Help = Add(7, u"This selection will take you to the Boot Maintenance Manager",
                           u"Ce choix mène à la maintenance du démarrage");
  EFI_STRING_ID BootOptionsHelp =
      Add(8, u"Add, delete and order the boot options", u"Ajouter, supprimer et ordonner les options de démarrage");
  EFI_STRING_ID DriverOptions = Add(9, u"Driver Options", u"Options de pilotes");
  EFI_STRING_ID DriverOptionsHelp = Add(10, u"Add, delete and order the drivers that are loaded at start-up",
                                        u"Ajouter, supprimer et ordonner les pilotes chargés au démarrage");
  EFI_STRING_ID AddBoot = Add(11, u"Add Boot Option", u"Ajouter une option");
  EFI_STRING_ID AddBootHelp = Add(12, u"Choose a program on a volume and make it a boot option",
                                  u"Choisir un programme sur un volume et en faire une option de démarrage");
  EFI_STRING_ID DeleteBoot = Add(13, u"Delete Boot Option", u"Supprimer une option");
  EFI_STRING_ID BootChangeHelp =
      Add(14, u"The change is stored when you commit it", u"La modification est enregistrée quand vous la validez");
  EFI_STRING_ID BootOrder = Add(15, u"Change Boot Order", u"Changer l'ordre de démarrage");
  EFI_STRING_ID AddDriver = Add(16, u"Add Driver Option", u"Ajouter un pilote");
  EFI_STRING_ID AddDriverHelp = Add(17, u"Choose a driver on a volume to be loaded at start-up",
                                    u"Choisir sur un volume un pilote à charger au démarrage");
  EFI_STRING_ID DeleteDriver = Add(18, u"Delete Driver Option", u"Supprimer un pilote");
  EFI_STRING_ID DriverOrder = Add(19, u"Change Driver Order", u"Changer l'ordre des pilotes");
  EFI_STRING_ID DriverChangeHelp =
      Add(20, u"The change takes effect at the next start-up", u"La modification prend effet au prochain démarrage");
  EFI_STRING_ID Consoles = Add(21, u"Console Options", u"Options de console");
  EFI_STRING_ID ConsolesHelp = Add(22, u"Choose the console devices, the text mode and the serial port settings",
                                   u"Choisir les consoles, le mode texte et les réglages des ports série");
  EFI_STRING_ID ConsoleInput = Add(23, u"Console Input Device Select", u"Périphériques d'entrée");
  EFI_STRING_ID ConsoleInputHelp =
      Add(24, u"Choose the devices that keys are read from", u"Choisir les périphériques dont les touches sont lues");
  EFI_STRING_ID ConsoleOutput = Add(25, u"Console Output Device Select", u"Périphériques de sortie");
  EFI_STRING_ID ConsoleOutputHelp =
      Add(26, u"Choose the devices that text is shown on", u"Choisir les périphériques qui affichent le texte");
  EFI_STRING_ID StandardError = Add(27, u"Console Standard Error Device Select", u"Périphériques d'erreur standard");
  EFI_STRING_ID StandardErrorHelp =
      Add(28, u"Choose the devices that errors are shown on", u"Choisir les périphériques qui affichent les erreurs");
  EFI_STRING_ID ConsoleMode = Add(29, u"Console Output Mode Select", u"Mode de la console");
  EFI_STRING_ID ConsoleModeHelp =
      Add(30, u"Choose the number of columns and rows", u"Choisir le nombre de colonnes et de lignes");
  EFI_STRING_ID Terminals = Add(31, u"COM Attribute Setup Page", u"Réglages des ports COM");
  EFI_STRING_ID TerminalsHelp = Add(32, u"Set the line and the terminal type of each serial port",
                                    u"Régler la ligne et le type de terminal de chaque port série");
  EFI_STRING_ID AddDriverFile = Add(33, u"Add Driver Option Using File", u"Ajouter un pilote depuis un fichier");
  EFI_STRING_ID AddDriverHandle = Add(34, u"Add Driver Option Using Handle", u"Ajouter un pilote depuis un handle");
  EFI_STRING_ID NewBoot = Add(35, u"Modify Boot Option Description", u"Décrire l'option de démarrage");
  EFI_STRING_ID NewDriver = Add(36, u"Modify Driver Option Description", u"Décrire l'option de pilote");
  EFI_STRING_ID Timeout = Add(37, u"Auto Boot Time-out", u"Délai avant démarrage");
  EFI_STRING_ID TimeoutHelp = Add(38, u"Range: 0 to 65535 seconds, 0 means no wait, 65535 means waiting for key",
                                  u"De 0 à 65535 secondes ; 0 : sans attente, 65535 : attendre une touche");
  EFI_STRING_ID BootNext = Add(39, u"Boot Next Value", u"Prochain démarrage");
  EFI_STRING_ID BootNextHelp =
      Add(40, u"Next boot use this boot option", u"Le prochain démarrage utilisera cette option");
  EFI_STRING_ID Description = Add(41, u"Input the description", u"Saisir la description");
  EFI_STRING_ID OptionalData = Add(42, u"Input Optional Data", u"Saisir les données facultatives");
  EFI_STRING_ID Commit = Add(43, u"Commit Changes and Exit", u"Valider et quitter");
  EFI_STRING_ID Discard = Add(44, u"Discard Changes and Exit", u"Abandonner et quitter");
  EFI_STRING_ID SetMode = Add(45, u"Set Console Output Mode", u"Choisir le mode de la console");
  EFI_STRING_ID Terminal = Add(46, u"Set COM Attributes", u"Régler le port COM");
  EFI_STRING_ID SetTerminalType = Add(47, u"Set COM Terminal Type", u"Type de terminal");
  EFI_STRING_ID SetFlowControl = Add(48, u"Set COM Flow Control", u"Contrôle de flux");
  EFI_STRING_ID SetBaudRate = Add(49, u"Set COM Baud Rate", u"Débit en bauds");
  EFI_STRING_ID SetDataBits = Add(50, u"Set COM Data Bits", u"Bits de données");
  EFI_STRING_ID SetParity = Add(51, u"Set COM Parity", u"Parité");
  EFI_STRING_ID SetStopBits = Add(52, u"Set COM Stop Bits", u"Bits d'arrêt");
  EFI_STRING_ID BaudRates =
      AddRun(53, {u"115200", u"57600", u"38400", u"19200", u"9600", u"7200", u"4800", u"3600", u"2400", u"2000",
                  u"1800", u"1200", u"600", u"300", u"150", u"134", u"110", u"75", u"50"});
  EFI_STRING_ID DataBits = AddRun(72, {u"5", u"6", u"7", u"8"});
  EFI_STRING_ID ParityNone = Add(76, u"None", u"Aucune");
  EFI_STRING_ID ParityEven = Add(77, u"Even", u"Paire");
  EFI_STRING_ID ParityOdd = Add(78, u"Odd", u"Impaire");
  EFI_STRING_ID ParityMark = Add(79, u"Mark", u"Marque");
  EFI_STRING_ID ParitySpace = Add(80, u"Space", u"Espace");
  EFI_STRING_ID StopOne = Add(81, u"One", u"Un");
  EFI_STRING_ID StopOneAndAHalf = Add(82, u"One And A Half", u"Un et demi");
  EFI_STRING_ID StopTwo = Add(83, u"Two", u"Deux");
  EFI_STRING_ID TerminalTypes = AddRun(84, {u"PC_ANSI", u"VT_100", u"VT_100_PLUS", u"VT_UTF8", u"TTY_TERM"});
  EFI_STRING_ID BackToMain = Add(89, u"Go Back To Main Page", u"Retour à la page principale");
  EFI_STRING_ID BootFromFile = Add(90, u"Boot From File", u"Démarrer depuis un fichier");
  EFI_STRING_ID BootFromFileHelp =
      Add(91, u"Boot system from a file or device", u"Démarrer le système depuis un fichier ou un périphérique");
  EFI_STRING_ID Reconnect = Add(92, u"Load Option Reconnect", u"Reconnecter après chargement");
  EFI_STRING_ID ChangeOrder = Add(93, u"Change the order", u"Changer l'ordre");
  EFI_STRING_ID FlowHardware = Add(94, u"Hardware", u"Matériel");
  EFI_STRING_ID FlowNone = Add(95, u"None", u"Aucun");
};
inline constexpr BmmMessages BmmText;
