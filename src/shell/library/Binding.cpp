// Binding to the running shell, and the questions that both kinds of shell can answer.
#include "shell/library/Binding.h"

#include "shell/library/OlderShell.h"

EFI_SHELL_PROTOCOL* gShell;
EFI_SHELL_PARAMETERS_PROTOCOL* gShellParameters;
EFI_SHELL_ENVIRONMENT2* mEfiShellEnvironment2;
EFI_SHELL_INTERFACE* mEfiShellInterface;
constinit FileOperationTable gFileOperations;

namespace {

// Where the shell protocol and the older environment were opened; nullptr for a shell protocol that was only located.
EFI_HANDLE mShellHandle;
EFI_HANDLE mEnvironmentHandle;

template <class Protocol>
Protocol* Open(EFI_HANDLE Handle, EFI_HANDLE Agent) {
  void* Interface = nullptr;
  const EFI_STATUS Status =
      gBS->OpenProtocol(Handle, &Protocol::Guid, &Interface, Agent, nullptr, EFI_OPEN_PROTOCOL_GET_PROTOCOL);
  return EFI_ERROR(Status) ? nullptr : static_cast<Protocol*>(Interface);
}

// A close fails when the instance was replaced or removed meanwhile, which is all the more reason to forget it.
template <class Protocol>
void Close(Protocol*& Bound, EFI_HANDLE Handle, EFI_HANDLE Agent) {
  if (std::exchange(Bound, nullptr) != nullptr && Handle != nullptr)
    gBS->CloseProtocol(Handle, &Protocol::Guid, Agent, nullptr);
}

void BindShell(EFI_HANDLE ImageHandle) {
  gShell = Open<EFI_SHELL_PROTOCOL>(ImageHandle, ImageHandle);
  mShellHandle = gShell != nullptr ? ImageHandle : nullptr;
  if (gShell == nullptr)
    gShell = LocateProtocol<EFI_SHELL_PROTOCOL>().value_or(nullptr);
}

bool BindEnvironmentOn(EFI_HANDLE Handle, EFI_HANDLE ImageHandle) {
  mEnvironmentHandle = Handle;
  mEfiShellEnvironment2 = Open<EFI_SHELL_ENVIRONMENT2>(Handle, ImageHandle);
  if (mEfiShellEnvironment2 != nullptr && mEfiShellEnvironment2->SESGuid != EFI_SHELL_ENVIRONMENT2::kSignature)
    Close(mEfiShellEnvironment2, Handle, ImageHandle);
  return mEfiShellEnvironment2 != nullptr;
}

EFI_STATUS BindOlderShell(EFI_HANDLE ImageHandle) {
  if (mEfiShellEnvironment2 == nullptr && !BindEnvironmentOn(ImageHandle, ImageHandle))
    for (const EFI_HANDLE Handle : TRY(LocateHandles(EFI_SHELL_ENVIRONMENT2::Guid)))
      if (BindEnvironmentOn(Handle, ImageHandle))
        break;
  if (mEfiShellInterface == nullptr)
    mEfiShellInterface = Open<EFI_SHELL_INTERFACE>(ImageHandle, ImageHandle);
  if (mEfiShellEnvironment2 == nullptr || mEfiShellInterface == nullptr)
    return EFI_NOT_FOUND;
  gFileOperations = kOlderFileOperations;
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS BindShellProtocols(EFI_HANDLE ImageHandle) {
  if (gShell == nullptr)
    BindShell(ImageHandle);
  if (gShellParameters == nullptr)
    gShellParameters = Open<EFI_SHELL_PARAMETERS_PROTOCOL>(ImageHandle, ImageHandle);
  if (gShell == nullptr)
    return BindOlderShell(ImageHandle);

  gFileOperations = {gShell->GetFileInfo, gShell->SetFileInfo, gShell->ReadFile,        gShell->WriteFile,
                     gShell->CloseFile,   gShell->DeleteFile,  gShell->GetFilePosition, gShell->SetFilePosition,
                     gShell->FlushFile,   gShell->GetFileSize};
  return EFI_SUCCESS;
}

EFI_STATUS ReleaseShellProtocols(EFI_HANDLE ImageHandle) {
  Close(gShell, mShellHandle, ImageHandle);
  Close(gShellParameters, ImageHandle, ImageHandle);
  Close(mEfiShellEnvironment2, mEnvironmentHandle, ImageHandle);
  Close(mEfiShellInterface, ImageHandle, ImageHandle);
  gFileOperations = {};
  return EFI_SUCCESS;
}

EFI_STATUS ReinitShellLibrary() {
  ReleaseShellProtocols(gImageHandle);
  return BindShellProtocols(gImageHandle);
}

std::span<const CHAR16* const> CommandArgumentVector() {
  if (gShellParameters != nullptr)
    return {gShellParameters->Argv, gShellParameters->Argc};
  if (mEfiShellInterface != nullptr)
    return {mEfiShellInterface->Argv, mEfiShellInterface->Argc};
  return {};
}

const CHAR16* QueryShellVariable(const CHAR16* Name) {
  if (gShell != nullptr)
    return gShell->GetEnv(Name);
  return mEfiShellEnvironment2 != nullptr ? mEfiShellEnvironment2->GetEnv(Name) : nullptr;
}

const CHAR16* QueryCurrentDirectory(const CHAR16* MapName) {
  if (gShell != nullptr)
    return gShell->GetCurDir(MapName);
  return mEfiShellEnvironment2 != nullptr ? mEfiShellEnvironment2->CurDir(MapName) : nullptr;
}

bool IsBreakRequested() {
  if (gShell != nullptr)
    return gBS->CheckEvent(gShell->ExecutionBreak) == EFI_SUCCESS;
  return mEfiShellEnvironment2 != nullptr && mEfiShellEnvironment2->GetExecutionBreak();
}

void EnablePageBreak() {
  if (gShell != nullptr)
    gShell->EnablePageBreak();
  else if (mEfiShellEnvironment2 != nullptr)
    mEfiShellEnvironment2->EnablePageBreak(/*StartRow=*/1, /*AutoWrap=*/false);
}
