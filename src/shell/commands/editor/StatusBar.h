// The last row of an editor's screen: where the cursor is, the last message, the insert mode and where help is.
// A message stays until the key after the one that produced it.
#pragma once

#include "shell/commands/editor/Frame.h"

// For a row or column that the bar does not show.
inline constexpr UINTN kNoPosition = MAX_UINTN;

EFI_STATUS SetStatusText(TextView Message);
TextView StatusText();
void FreeStatusText();

// The editors call this at every key: the message of the key before goes, unless it was set since the last draw.
void RequestStatusRefresh();

// Draws the bar when a refresh was asked for or the message changed since the last draw; otherwise draws nothing.
void DrawStatusBar(const FrameSize& Size, UINTN FileRow, UINTN FileColumn, bool InsertMode);
