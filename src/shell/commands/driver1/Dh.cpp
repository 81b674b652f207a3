// dh's views of a handle: its protocols, and its place in the driver model as a controller and as a driver.
#include "shell/commands/driver1/Dh.h"

#include "lib/base/DevicePathText.h"
#include "lib/base/Parse.h"
#include "shell/commands/driver1/DriverModel.h"
#include "shell/library/Collation.h"
#include "shell/library/DriverNames.h"
#include "shell/library/GuidNames.h"
#include "shell/library/ProtocolDumps.h"
#include "uefi/protocol/DriverBinding.h"

namespace {

constexpr OptionSpec kOptions[] = {{u"-p", OPTION_VALUE}, {u"-d"},   {u"-v"},
                                   {u"-verbose"},         {u"-sfo"}, {u"-l", OPTION_VALUE}};
constexpr const CHAR16* kUnknown = u"<Unknown>";
constexpr const CHAR16* kNone = u"<None>";

Result<EFI_GUID> ParseGuidText(TextView Word) {
  constexpr UINTN kGuidTextLength = 36;
  return Word.size() == kGuidTextLength ? PlatStrToGuid(Word) : Failure(EFI_UNSUPPORTED);
}

Text GetImagePathText(EFI_HANDLE Handle) {
  const auto Image = HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(Handle);
  return Image && (*Image)->FilePath != nullptr ? PlatDevicePathToText((*Image)->FilePath, kDisplayStyle)
                                                : Text(kUnknown);
}

const CHAR16* YesIfKind(EFI_HANDLE Handle, RelationBits Kind) { return KindsOfHandle(Handle) & Kind ? u"YES" : u"NO"; }

class HandleDisplay {
 public:
  HandleDisplay(const Invocation& Call, const AsciiText& Language)
      : mCall(Call), mLanguage(Language), mSfo(Call.Has(u"-sfo")), mVerbose(Call.Has(u"-v") || Call.Has(u"-verbose")) {}

  void ShowHandle(EFI_HANDLE Handle, bool Multiple) const {
    const UINTN Index = LookupIndexOfHandle(Handle);
    const Text Protocols = BuildProtocolListText(Handle, mSfo ? u";" : mVerbose && !Multiple ? u"\r\n" : u" ");
    if (mSfo)
      mCall.Print(DhText.SfoRow, Multiple ? u"HandlesInfo" : u"HandleInfo", u"DriverName", u"ControllerName", Index,
                  u"DevPath", Protocols);
    else if (mVerbose && !Multiple)
      mCall.Print(DhText.SingleVerbose, Index, Handle, Protocols);
    else
      mCall.Print(Multiple ? DhText.OneOfMany : DhText.Single, Index, Protocols);

    if (mCall.Has(u"-d") && !mSfo) {
      ShowAsController(Handle);
      ShowAsDriver(Handle);
    }
  }

  SHELL_STATUS ShowHandles(const EFI_GUID* Protocol) const {
    if (!mSfo)
      ShowHeading(Protocol);
    for (const EFI_HANDLE Handle : ListHandlesWithProtocol(Protocol)) {
      ShowHandle(Handle, /*Multiple=*/true);
      if (IsBreakRequested())
        return SHELL_ABORTED;
    }
    return SHELL_SUCCESS;
  }

  // Of a name or a GUID; of nullptr, every one that is known.
  SHELL_STATUS Decode(const CHAR16* Protocol) const {
    if (Protocol == nullptr) {
      for (const EFI_GUID& Guid : TRY(ListNamedGuids()))
        if (!IsBreakRequested())
          DecodeGuid(Guid);
    } else if (const Result<EFI_GUID> Typed = ParseGuidText(Protocol)) {
      DecodeGuid(*Typed);
    } else if (const Result<EFI_GUID> Named = LookupGuidByName(Protocol, mLanguage)) {
      mCall.Print(DhText.Decoded, Protocol, *Named);
    } else {
      mCall.Print(DhText.UnknownName, Protocol);
    }
    return SHELL_SUCCESS;
  }

 private:
  void DecodeGuid(const EFI_GUID& Guid) const {
    if (const Result<Text> Name = LookupNameOfGuid(Guid, mLanguage))
      mCall.Print(DhText.Decoded, *Name, Guid);
    else
      mCall.Print(DhText.UnknownGuid, Guid);
  }

  void ShowHeading(const EFI_GUID* Protocol) const {
    if (Protocol == nullptr)
      mCall.Print(DhText.AllHandles);
    else if (const Result<Text> Name = LookupNameOfGuid(*Protocol, mLanguage))
      mCall.Print(DhText.HandlesByName, *Name);
    else
      mCall.Print(DhText.HandlesByGuid, Protocol);
  }

  Text BuildProtocolListText(EFI_HANDLE Handle, TextView Separator) const {
    Text List;
    for (const EFI_GUID* const Protocol : ProtocolsOnHandle(Handle).value_or(Vector<EFI_GUID*>())) {
      if (const Result<Text> Name = LookupNameOfGuid(*Protocol, mLanguage))
        List.AppendFormat(u"%%H%s%%N", *Name);
      else
        List.AppendFormat(u"%%H%g%%N", Protocol);
      if (!mSfo)
        AppendDetails(List, Handle, *Protocol, Separator);
      List.Append(Separator);
    }
    return List;
  }

  void AppendDetails(Text& List, EFI_HANDLE Handle, const EFI_GUID& Protocol, TextView Separator) const {
    if (mVerbose)
      if (const Result<void*> Interface = HandleProtocol<void>(Handle, Protocol))
        List.AppendFormat(u"(%%H%lx%%N)", *Interface);
    const Result<Text> Description = DescribeProtocolOnHandle(Handle, Protocol, mVerbose);
    if (Description && mVerbose)
      List.Append(Separator).Append(*Description);
    else if (Description)
      List.AppendFormat(u"(%s)", *Description);
  }

  void ShowDevice(EFI_STRING_ID Row, EFI_HANDLE Device) const {
    mCall.Print(Row, LookupIndexOfHandle(Device), OrElse(DeviceNameOf(Device, mLanguage).Get(), kUnknown));
  }

  void ShowDevices(EFI_STRING_ID Heading, EFI_STRING_ID Row, const HandleList& Devices) const {
    mCall.Print(Heading, Devices.empty() ? kNone : u"");
    for (const EFI_HANDLE Device : Devices)
      ShowDevice(Row, Device);
  }

  void ShowAsController(EFI_HANDLE Handle) const {
    const HandleList Drivers = ListManagingDrivers(Handle);
    const HandleList Parents = ListParentControllers(Handle);
    const HandleList Children = ListChildControllers(Handle);
    if (Drivers.empty() && Parents.empty() && Children.empty())
      return;

    const DevicePathView Path = PlatDevicePathFromHandle(Handle);
    const CHAR16* const Type = Parents.empty() ? u"ROOT" : !Children.empty() ? u"BUS" : u"DEVICE";
    mCall.Print(DhText.ControllerName, OrElse(DeviceNameOf(Handle, mLanguage).Get(), kUnknown));
    mCall.Print(DhText.ControllerFacts, Path ? PlatDevicePathToText(Path, {.DisplayOnly = true}) : Text(kNone), Type,
                YesIfKind(Handle, REL_DRIVER_CONFIG), YesIfKind(Handle, REL_DRIVER_DIAG));
    mCall.Print(DhText.ManagedBy, Drivers.empty() ? kNone : u"");
    for (const EFI_HANDLE Driver : Drivers)
      mCall.Print(DhText.Driver, LookupIndexOfHandle(Driver),
                  OrElse(GetDriverNameOfHandle(Driver, mLanguage), GetImagePathText(Driver).CStr()));
    ShowDevices(DhText.Parents, DhText.Parent, Parents);
    ShowDevices(DhText.Children, DhText.Child, Children);
  }

  void ShowAsDriver(EFI_HANDLE Handle) const {
    const auto Binding = HandleProtocol<EFI_DRIVER_BINDING_PROTOCOL>(Handle);
    if (!Binding)
      return;
    const HandleList Controllers = ListManagedControllers(Handle);
    const bool IsBus = CountManagedChildren(Handle, Controllers) != 0;
    const CHAR16* const Type = IsBus ? u"Bus" : !Controllers.empty() ? u"Device" : kUnknown;
    mCall.Print(DhText.DriverName, LookupIndexOfHandle(Handle),
                OrElse(GetDriverNameOfHandle(Handle, mLanguage), kUnknown));
    mCall.Print(DhText.DriverImage, GetImagePathText((*Binding)->ImageHandle));
    mCall.Print(DhText.DriverFacts, (*Binding)->Version, Type, YesIfKind(Handle, REL_DRIVER_CONFIG),
                YesIfKind(Handle, REL_DRIVER_DIAG));
    mCall.Print(DhText.Managing, Controllers.empty() ? u"None" : u"");
    for (const EFI_HANDLE Controller : Controllers) {
      ShowDevice(DhText.ManagedController, Controller);
      for (const EFI_HANDLE Child : ListManagedChildren(Handle, Controller))
        ShowDevice(DhText.ManagedChild, Child);
    }
  }

  const Invocation& mCall;
  const AsciiText& mLanguage;
  const bool mSfo;
  const bool mVerbose;
};

}  // namespace

SHELL_STATUS CmdDh(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  Invocation Call(Driver1, u"dh", kOptions, {.Most = 1});
  if (!Call)
    return Call.Status();
  const AsciiText Language = TRY(TakeLanguage(Call, u"en-us"));
  const HandleDisplay Display(Call, Language);

  if (Call[1] != nullptr && !SameName(Call[1], u"decode")) {
    if (Call.Has(u"-p"))
      return Call.TooMany();
    Display.ShowHandle(TRY(HandleArgument(Call, 1)), /*Multiple=*/false);
    return SHELL_SUCCESS;
  }

  const CHAR16* const Protocol = TRY(Call.CheckedValue(u"-p"));
  if (Call[1] != nullptr)
    return Display.Decode(Protocol);
  if (Protocol == nullptr)
    return Display.ShowHandles(nullptr);
  Result<EFI_GUID> Guid = ParseGuidText(Protocol);
  if (!Guid)
    Guid = LookupGuidByName(Protocol, Language);
  if (!Guid)
    return Call.FailPlainly(SHELL_NOT_FOUND, DhText.UnknownName, Protocol);
  return Display.ShowHandles(&*Guid);
}
