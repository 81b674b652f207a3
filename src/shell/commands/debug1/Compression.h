// eficompress and efidecompress: a whole file into the UEFI compressed format, and back.
#pragma once

#include "shell/commands/debug1/Debug1.h"

CommandFunction CmdEficompress, CmdEfidecompress;

struct CompressionMessages : StringTable {
  static constexpr char kCompressPage[] = {
#embed "Eficompress.man"
  };
  static constexpr char kDecompressPage[] = {
#embed "Efidecompress.man"
  };
  EFI_STRING_ID CannotOpenWith = Add(540, u"Unable to open file on '%B%s%N' with: %r.\r\n");
  EFI_STRING_ID CompressFailed = Add(568, u"Unable to compress: %r.\r\n");
  EFI_STRING_ID DecompressFailed = Add(569, u"Unable to decompress: %r.\r\n");
  EFI_STRING_ID NotCompressed =
      Add(570, u"The file does not appear to be a compressed file.  Cannot continue. \"%H%s%N\"\r\n");
  EFI_STRING_ID CompressHelp = AddPage(780, kCompressPage);
  EFI_STRING_ID DecompressHelp = AddPage(781, kDecompressPage);
};
inline constexpr CompressionMessages CompressionText;
