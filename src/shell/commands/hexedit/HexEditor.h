// The hex editor at work: the buffer, the clipboard, the mouse, and the commands that the keys run.
#pragma once

#include "shell/commands/editor/Editor.h"
#include "shell/commands/hexedit/HexBuffer.h"

class MainHexEditor : Pinned {
 public:
  MainHexEditor(const FrameSize& Size, UINTN Attribute, EFI_CPU_IO2_PROTOCOL* CpuIo, EFI_HII_HANDLE Strings);

  // Loads the first source; on success the screen is drawn and the keys are read until Exit. EFI_OUT_OF_RESOURCES
  // and the failure of the first load end the editor with an error.
  EFI_STATUS Run(const HexSourceRequest& Source);

  // The commands of the menu and the Ctrl keys.
  EFI_STATUS RunGoToOffset();
  EFI_STATUS RunSaveBuffer();
  EFI_STATUS RunHexExit();
  EFI_STATUS RunSelectStart();
  EFI_STATUS RunSelectEnd();
  EFI_STATUS RunCutBytes();
  EFI_STATUS RunPasteBytes();
  EFI_STATUS RunHexOpenFile();
  EFI_STATUS RunOpenDisk();
  EFI_STATUS RunOpenMemory();
  EFI_STATUS RunHexHelp();

  // A Ctrl command's status reaches nobody, but running out of memory must still end the editor.
  EFI_STATUS Note(EFI_STATUS Status) {
    if (Status == EFI_OUT_OF_RESOURCES)
      mOutOfResources = true;
    return Status;
  }

 private:
  void Dispatch(const EFI_INPUT_KEY& Key);
  EFI_STATUS EditingKey(const EFI_INPUT_KEY& Key);
  EFI_STATUS CharacterKey(CHAR16 Character);
  void MoveVertically(UINTN Line);
  void FollowPointer(const EditorPointer::Motion& Motion);
  void PointAt(bool Dragging);
  void CheckLength(const HexSnapshot& Before);
  void Refresh(const HexSnapshot& Before);
  void DrawTitle();

  // The questions. Esc is EFI_NOT_READY.
  Result<Text> AskUntilAnswered(TextView Question, UINTN Limit);
  Result<UINT64> AskForNumber(TextView Question, UINTN Limit, bool NonZero);
  // Yes, No or Cancel; Esc counts as Cancel.
  Result<CHAR16> AskYesNoCancel(TextView Question);
  // Before another source is opened: false when the user cancels or the buffer could not be saved.
  Result<bool> OfferToSave();
  EFI_STATUS ReloadAfterFailure(const HexSourceRequest& Previous, EFI_STATUS Status);
  EFI_STATUS WriteFileAs(TextView Name);

  FrameSize mSize;
  UINTN mAttribute;
  EFI_HII_HANDLE mStrings;
  HexBuffer mBuffer;
  Buffer mClipBoard;
  EditorPointer mPointer;

  bool mExit = false;
  bool mOutOfResources = false;
  bool mFirstDraw = true;
  bool mLengthDiffered = false;

  bool mButtonDown = false;  // in the pass before
  bool mDragging = false;
  UINT64 mDragOrigin = 0;  // the byte index from 1 where the button went down
};
