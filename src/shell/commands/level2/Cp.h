// cp: copies files and directory trees.
#pragma once

#include "shell/commands/level2/Level2.h"

CommandFunction CmdCp;

struct CpMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Cp.man"
  };
  EFI_STRING_ID Overwrite =
      Add(30, u"Destination file already exists.  Overwrite? %BY%Nes, %BN%No, %BA%Nll, %BC%Nancel ");
  EFI_STRING_ID NoRoom = Add(31, u"%H%s%N: Copy failure: insufficient capacity on destination media.\r\n");
  EFI_STRING_ID ReadError = Add(32, u"%H%s%N: reading '%B%s%N': IO Error \r\n");
  EFI_STRING_ID WriteError = Add(33, u"%H%s%N: writing '%B%s%N': IO Error \r\n");
  EFI_STRING_ID Copying = Add(126, u"Copying %s -> %s\r\n");
  EFI_STRING_ID NeedsRecursion = Add(127, u"%H%s%N: Copying a directory requires -r.\r\n");
  EFI_STRING_ID NoSuchPath = Add(128, u"%H%s%N: The specified path does not exist - '%H%s%N'\r\n");
  EFI_STRING_ID SamePlace = Add(129, u"%H%s%N: The source and destination are the same.\r\n");
  EFI_STRING_ID OntoParent = Add(130, u"%H%s%N: The destination is a parent of the source.\r\n");
  EFI_STRING_ID ReadOnly = Add(131, u"%H%s%N: The destination is read-only.\r\n");
  EFI_STRING_ID CannotCreateFile = Add(132, u"%H%s%N: The destination file '%B%s%N' failed to open with create.\r\n");
  EFI_STRING_ID CannotCreateDirectory =
      Add(133, u"%H%s%N: The destination directory '%B%s%N' could not be created.\r\n");
  EFI_STRING_ID CannotOpenSource = Add(134, u"%H%s%N: The source file '%B%s%N' failed to open with read.\r\n");
  EFI_STRING_ID Help = AddPage(137, kPage);
};
inline constexpr CpMessages CpText;
