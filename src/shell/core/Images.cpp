// Loading an image, giving it its arguments and standard files, and running it. A nested shell is one such image.
#include "shell/core/Images.h"

#include "lib/base/Protocol.h"
#include "lib/base/Variable.h"
#include "shell/core/CommandLine.h"
#include "shell/core/CorePrint.h"
#include "shell/core/Environment.h"
#include "shell/core/Nesting.h"
#include "shell/core/Paths.h"
#include "shell/core/Splitting.h"
#include "uefi/protocol/LoadedImage.h"

namespace {

// Argument 0 is the image's own path, whatever was typed. An image outside any file system has none.
Result<ArgumentVector> ArgumentsFor(DevicePathView Path, TextView Line) {
  ArgumentVector Arguments = TRY(SplitLineIntoArguments(Line));
  if (CHAR16* const Name = ShellProtoGetFilePathFromDevicePath(Path.Raw()))
    TRY(Arguments.SetName(Text::Adopt(Name)));
  return Arguments;
}

// An image whose start fails here is left for the caller to unload.
EFI_STATUS StartWithParameters(EFI_HANDLE Image, ArgumentVector& Arguments, bool& Started, EFI_STATUS& ImageStatus) {
  EFI_SHELL_PARAMETERS_PROTOCOL Parameters = *ShellInfoObject.NewShellParametersProtocol;
  Parameters.Argv = Arguments.Argv();
  Parameters.Argc = Arguments.Argc();
  const auto Handed = TRY(InstalledProtocol::Install<EFI_SHELL_PARAMETERS_PROTOCOL>(Image, &Parameters));
  const auto Counted = TRY(InstalledProtocol::Install<NestingRecord>(Image, gNesting));
  Started = true;
  ImageStatus = gBS->StartImage(Image, nullptr, nullptr);
  return EFI_SUCCESS;
}

bool RunsInPlace() {
  if (!ShellInfoObject.ShellInitSettings.SwitchNoNest)
    return false;
  const auto Stored = PlatVariableReadAlloc(u"nonesting", kShellVariableGuid);
  return Stored && EqualIgnoringCase(TextFromBytes(*Stored), u"True");
}

EFI_STATUS ExecuteNested(const EFI_HANDLE* ParentImageHandle, const CHAR16* CommandLine,
                         const CHAR16* const* Environment, EFI_STATUS& ExitStatus) {
  if (ParentImageHandle == nullptr)
    return EFI_INVALID_PARAMETER;
  const DevicePath Path =
      TRY(PlatDevicePathAppend(ShellInfoObject.ShellImageDevicePath, ShellInfoObject.ShellFileDevicePath));
  const Text Line = TRY(Format(u"Shell.efi -exit %s", CommandLine));
  return StartImageFromDevicePath(*ParentImageHandle, Path, Line, Environment, ExitStatus);
}

}  // namespace

EFI_STATUS StartImageFromDevicePath(EFI_HANDLE ParentImageHandle, DevicePathView Path, TextView CommandLine,
                                    const CHAR16* const* Environment, EFI_STATUS& ImageStatus) {
  const NestingLevel Level(NestingLevel::kImage);
  if (Level.IsTooDeep())
    return EFI_OUT_OF_RESOURCES;
  Text Line = TRY(Text(CommandLine));
  UnescapeCommentMarks(Line);
  ArgumentVector Arguments = TRY(ArgumentsFor(Path, Line));

  // An image that policy refuses to start has a handle all the same. One that was started unloads itself.
  EFI_HANDLE Image = nullptr;
  bool Started = false;
  const Finally Unload([&] {
    if (Image != nullptr && !Started)
      gBS->UnloadImage(Image);
  });
  TRY(gBS->LoadImage(false, ParentImageHandle, Path.Raw(), nullptr, 0, &Image));

  EFI_LOADED_IMAGE_PROTOCOL& Loaded = *TRY(HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(Image));
  if (Loaded.ImageCodeType != EfiLoaderCode) {
    Say(CoreText.NotAnApplication);
    ImageStatus = EFI_UNSUPPORTED;
    return EFI_SUCCESS;
  }
  Loaded.LoadOptions = Line.begin();
  Loaded.LoadOptionsSize = Line.empty() ? 0 : Line.BytesWithTerminator().size();
  const EFI_STATUS Status =
      WithEnvironment(Environment, [&] { return StartWithParameters(Image, Arguments, Started, ImageStatus); });
  ReclaimOwnVariables();
  return Status;
}

EFI_STATUS ShellProtoExecute(const EFI_HANDLE* ParentImageHandle, const CHAR16* CommandLine,
                             const CHAR16* const* Environment, EFI_STATUS* StatusCode) {
  if (CommandLine == nullptr)
    return EFI_INVALID_PARAMETER;
  EFI_STATUS Unwanted;
  EFI_STATUS& ExitStatus = StatusCode != nullptr ? *StatusCode : Unwanted;
  if (!RunsInPlace())
    return ExecuteNested(ParentImageHandle, CommandLine, Environment, ExitStatus);

  // The caller's own frames lie between its start and this line.
  const NestingLevel Caller(NestingLevel::kLine);
  return WithEnvironment(Environment, [&] { return ExecuteCommandLine(CommandLine, &ExitStatus); });
}
