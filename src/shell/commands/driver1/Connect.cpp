// The firmware does the work. A handle's number is taken first, since the work may do away with the handle.
#include "shell/commands/driver1/Connect.h"

#include "shell/commands/driver1/Consoles.h"
#include "shell/commands/driver1/DriverModel.h"
#include "shell/library/Prompt.h"
#include "shell/library/ProtocolDumps.h"
#include "uefi/protocol/DriverBinding.h"
#include "uefi/protocol/LoadedImage.h"

namespace {

bool IsDriver(EFI_HANDLE Handle) { return HasProtocol(Handle, EFI_DRIVER_BINDING_PROTOCOL::Guid); }

// No Controller stands for every device, and no Driver for the firmware's own choice.
SHELL_STATUS ConnectControllers(const Invocation& Call, EFI_HANDLE Controller, EFI_HANDLE Driver) {
  const EFI_HANDLE Drivers[] = {Driver, nullptr};
  bool Connected = false;
  for (const EFI_HANDLE Device :
       GivenOr(Controller, [] { return ListHandlesWithProtocol(&EFI_DEVICE_PATH_PROTOCOL::Guid); })) {
    const EFI_STATUS Status =
        gBS->ConnectController(Device, Driver != nullptr ? Drivers : nullptr, nullptr, Call.Has(u"-r"));
    Connected |= !EFI_ERROR(Status);
    if (!EFI_ERROR(Status) || (Controller != nullptr && Driver != nullptr))
      Call.Print(Driver1Text.ResultForHandle, u"Connect", LookupIndexOfHandle(Device), Status);
  }
  return Connected ? SHELL_SUCCESS : Call.FailPlainly(SHELL_DEVICE_ERROR, ConnectText.NoneConnected);
}

// reconnect's line may end in a child, which is for disconnect alone.
SHELL_STATUS Connect(bool InReconnect) {
  static constexpr OptionSpec kOptions[] = {{u"-c"}, {u"-r"}};
  const Invocation Call(Driver1, u"connect", kOptions, {.Most = InReconnect ? 3u : 2u});
  if (!Call)
    return Call.Status();
  if (Call.Has(u"-c")) {
    if (Call.Count() > 0 || Call.Has(u"-r"))
      return Call.TooMany();
    return ConnectConsoles() ? SHELL_SUCCESS : SHELL_DEVICE_ERROR;
  }
  if (Call.Has(u"-r") && Call.Count() > 1)
    return Call.TooMany();

  const EFI_HANDLE First = TRY(HandleArgument(Call, 1));
  const EFI_HANDLE Second = TRY(HandleArgument(Call, 2));
  if (Second != nullptr && !IsDriver(Second))
    return Call.Fail(SHELL_INVALID_PARAMETER, Driver1Text.HandleNotFound, Call[2]);
  if (Call.Count() == 1 && IsDriver(First))
    return ConnectControllers(Call, nullptr, First);
  return ConnectControllers(Call, First, Second);
}

SHELL_STATUS DisconnectEverything(const Invocation& Call) {
  TRY(Call.CheckCount(0, 0));
  for (const EFI_HANDLE Handle : ListHandlesWithProtocol())
    gBS->DisconnectController(Handle, nullptr, nullptr);
  if (!Call.Has(u"-nc"))
    ConnectConsoles();
  return SHELL_SUCCESS;
}

}  // namespace

SHELL_STATUS CmdConnect(EFI_HANDLE, EFI_SYSTEM_TABLE*) { return Connect(/*InReconnect=*/false); }

SHELL_STATUS CmdDisconnect(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  static constexpr OptionSpec kOptions[] = {{u"-r"}, {u"-nc"}};
  const Invocation Call(Driver1, u"disconnect", kOptions);
  if (!Call)
    return Call.Status();
  if (Call.Has(u"-r"))
    return DisconnectEverything(Call);
  if (Call.Has(u"-nc"))
    return Call.TooFew();
  TRY(Call.CheckCount(1, 3));

  const EFI_HANDLE Controller = TRY(HandleArgument(Call, 1));
  const EFI_HANDLE Driver = TRY(HandleArgument(Call, 2));
  const EFI_HANDLE Child = TRY(HandleArgument(Call, 3));
  const UINTN ControllerIndex = LookupIndexOfHandle(Controller);
  const UINTN DriverIndex = LookupIndexOfHandle(Driver);
  const UINTN ChildIndex = LookupIndexOfHandle(Child);
  if (Driver != nullptr && !IsDriver(Driver))
    return Call.Fail(SHELL_INVALID_PARAMETER, Driver1Text.WrongKindOfHandle, DriverIndex, u"driver handle");

  const EFI_STATUS Status = gBS->DisconnectController(Controller, Driver, Child);
  Call.Print(Driver1Text.ResultForThreeHandles, u"Disconnect", ControllerIndex, DriverIndex, ChildIndex, Status);
  return ShellStatusOfService(Status);
}

SHELL_STATUS CmdReconnect(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable) {
  static constexpr OptionSpec kOptions[] = {{u"-r"}};
  const Invocation Call(Driver1, u"reconnect", kOptions);
  if (!Call)
    return Call.Status();

  TRY(CmdDisconnect(ImageHandle, SystemTable));
  if (Call.Has(u"-r"))
    ConnectConsoles();
  return Connect(/*InReconnect=*/true);
}

SHELL_STATUS CmdUnload(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  static constexpr OptionSpec kOptions[] = {{u"-n"}, {u"-v"}, {u"-verbose"}};
  const Invocation Call(Driver1, u"unload", kOptions, {.Least = 1, .Most = 1});
  if (!Call)
    return Call.Status();
  const EFI_HANDLE Image = TRY(HandleArgument(Call, 1));
  const UINTN Index = LookupIndexOfHandle(Image);

  if (Call.Has(u"-v") || Call.Has(u"-verbose"))
    if (const Result<Text> Description = DescribeProtocolOnHandle(Image, EFI_LOADED_IMAGE_PROTOCOL::Guid, true))
      Print(u"%s\r\n", *Description);
  if (!Call.Has(u"-n")) {
    Call.Print(ConnectText.ConfirmUnload, Index);
    if (const Result<PromptAnswer> Answer = PromptForAnswer(PROMPT_YES_NO); Answer != ANSWER_YES)
      return ShellStatusOfService(StatusOf(Answer));
  }
  const EFI_STATUS Status = gBS->UnloadImage(Image);
  Call.Print(Driver1Text.ResultForHandle, u"Unload", Index, Status);
  return ShellStatusOfService(Status);
}
