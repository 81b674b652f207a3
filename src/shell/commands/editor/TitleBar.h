// The first row of an editor's screen: its title, the name of what is edited, and what kind of buffer it is.
#pragma once

#include "shell/commands/editor/Frame.h"

enum class EditorFileType : UINT8 {
  Ascii = 1,
  Ucs2 = 2,
  DiskBuffer = 3,
  MemoryBuffer = 4,
  FileBuffer = 5,  // hexedit's, which shows no type
};

struct TitleFields {
  const CHAR16* FileName = nullptr;  // A path, of which the last item is shown; nullptr for none.
  EditorFileType Type = EditorFileType::Ascii;
  bool ReadOnly = false;
  bool Modified = false;
  UINT64 Offset = 0;  // Of disk and memory buffers.
  UINT64 Size = 0;
};

EFI_STATUS SetTitleBarTitle(TextView Title);
void FreeTitleBar();

EFI_STATUS DrawTitleBar(const TitleFields& Fields, const FrameSize& Size);
