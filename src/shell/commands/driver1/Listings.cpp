// The two tables, the tree, and the list of who has opened what.
#include "shell/commands/driver1/Listings.h"

#include "lib/base/DevicePathText.h"
#include "shell/commands/driver1/DriverModel.h"
#include "shell/library/DriverNames.h"
#include "shell/library/GuidNames.h"
#include "uefi/protocol/DriverBinding.h"
#include "uefi/protocol/DriverConfiguration.h"

namespace {

using RowPrinter = void(const Invocation& Call, const AsciiText& Language, EFI_HANDLE Handle);

// A heading, then what there is to say of each handle with that protocol.
SHELL_STATUS PrintTable(const CHAR16* Command, EFI_STRING_ID Header, const EFI_GUID* Protocol, RowPrinter* PrintRow) {
  static constexpr OptionSpec kOptions[] = {{u"-sfo"}, {u"-l", OPTION_VALUE}};
  Invocation Call(Driver1, Command, kOptions, {.Most = 0});
  if (!Call)
    return Call.Status();
  const AsciiText Language = TRY(TakeLanguage(Call));

  Call.Print(Call.Has(u"-sfo") ? Driver1Text.SfoHeader : Header, Command);
  for (const EFI_HANDLE Handle : ListHandlesWithProtocol(Protocol)) {
    PrintRow(Call, Language, Handle);
    if (IsBreakRequested())
      return SHELL_ABORTED;
  }
  return SHELL_SUCCESS;
}

// The columns CFG and DIAG. The first counts the first version of the protocol only.
struct Abilities {
  void Add(EFI_HANDLE Driver) {
    Configuration |= HasProtocol(Driver, EFI_DRIVER_CONFIGURATION_PROTOCOL::Guid);
    Diagnostics |= (KindsOfHandle(Driver) & REL_DRIVER_DIAG) != 0;
  }

  bool Configuration = false;
  bool Diagnostics = false;
};

CHAR16 Mark(bool Set, bool Sfo) { return Sfo ? (Set ? u'Y' : u'N') : (Set ? u'X' : u'-'); }

Text CountOrDash(UINTN Count) { return Count != 0 ? Format(u"%d", Count) : Text(u"-"); }

// As a file name of the shell's where it has one.
Text WholePathOf(const EFI_LOADED_IMAGE_PROTOCOL& Image) {
  const Result<DevicePath> Path = PlatDevicePathAppend(PlatDevicePathFromHandle(Image.DeviceHandle), Image.FilePath);
  if (!Path)
    return {};
  CHAR16* const FileName = gShell->GetFilePathFromDevicePath(Path->Raw());
  return FileName != nullptr ? Text::Adopt(FileName) : PlatDevicePathToText(*Path, kDisplayStyle);
}

void PrintDriverRow(const Invocation& Call, const AsciiText& Language, EFI_HANDLE Driver) {
  constexpr UINTN kNameWidth = 35;
  const bool Sfo = Call.Has(u"-sfo");
  const HandleList Controllers = ListManagedControllers(Driver);
  const UINTN Children = CountManagedChildren(Driver, Controllers);
  const CHAR16 Type = Children != 0 ? u'B' : !Controllers.empty() ? u'D' : u'?';
  Abilities Can;
  Can.Add(Driver);

  const auto Binding = HandleProtocol<EFI_DRIVER_BINDING_PROTOCOL>(Driver);
  const auto Image = HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(Binding ? (*Binding)->ImageHandle : Driver);
  const UINT32 Version = Binding ? (*Binding)->Version : MAX_UINT32;
  const CHAR16* const Name = GetDriverNameOfHandle(Driver, Language);
  if (Sfo)
    Call.Print(ListingText.DriverSfoRow, LookupIndexOfHandle(Driver), Version, Type, Mark(Can.Configuration, Sfo),
               Mark(Can.Diagnostics, Sfo), Controllers.size(), Children, Name, Image ? WholePathOf(**Image) : Text());
  else
    Call.Print(ListingText.DriverRow, LookupIndexOfHandle(Driver), Version, Type, Mark(Can.Configuration, Sfo),
               Mark(Can.Diagnostics, Sfo), CountOrDash(Controllers.size()), CountOrDash(Children),
               Name != nullptr ? FormatArgument(BoundedView(Name, kNameWidth)) : FormatArgument(Name),
               Image ? ImageNameOf(**Image) : Text());
}

void PrintDeviceRow(const Invocation& Call, const AsciiText& Language, EFI_HANDLE Device) {
  const Owned<CHAR16> Name = DeviceNameOf(Device, Language);
  if (!Name)
    return;
  const HandleList Drivers = ListManagingDrivers(Device);
  const UINTN Parents = ListParentControllers(Device).size();
  const UINTN Children = ListChildControllers(Device).size();
  if (Drivers.empty() && Parents == 0 && Children == 0)
    return;

  const bool Sfo = Call.Has(u"-sfo");
  const CHAR16 Type = Parents == 0 ? u'R' : Children != 0 ? u'B' : u'D';
  Abilities Can;
  for (const EFI_HANDLE Driver : Drivers)
    Can.Add(Driver);
  Call.Print(Sfo ? ListingText.DeviceSfoRow : ListingText.DeviceRow, LookupIndexOfHandle(Device), Type,
             Mark(Can.Configuration, Sfo), Mark(Can.Diagnostics, Sfo), Parents, Drivers.size(), Children, Name.Get());
}

// The way from the root to a controller. A faulty driver can make a controller its own descendant.
struct Lineage {
  static constexpr UINTN kDeepest = 32;

  bool IsEndless() const {
    for (const Lineage* Older = Parent; Older != nullptr; Older = Older->Parent)
      if (Older->Controller == Controller)
        return true;
    return Depth > kDeepest;
  }

  EFI_HANDLE Controller;
  const Lineage* Parent = nullptr;
  UINTN Depth = 0;
};

SHELL_STATUS PrintControllerTree(const Invocation& Call, const AsciiText& Language, const Lineage& Place) {
  constexpr UINTN kIndentPerLevel = 2;
  if (IsBreakRequested())
    return SHELL_ABORTED;
  if ((KindsOfHandle(Place.Controller) & (REL_DRIVER_BINDING | REL_IMAGE)) != 0 || Place.IsEndless())
    return SHELL_SUCCESS;

  const auto Flags = Call.Has(u"-d") ? EFI_DEVICE_NAME_USE_DEVICE_PATH : kBestName;
  Print(u"%*s", 1 + kIndentPerLevel * Place.Depth, u"");
  Call.Print(ListingText.TreeRow, LookupIndexOfHandle(Place.Controller),
             OrElse(DeviceNameOf(Place.Controller, Language, Flags).Get(), u"Unknown"));
  for (const EFI_HANDLE Child : ListChildControllers(Place.Controller))
    TRY(PrintControllerTree(Call, Language, {Child, &Place, Place.Depth + 1}));
  return SHELL_SUCCESS;
}

const CHAR16* NameOfOpenType(UINT32 Attributes) {
  switch (Attributes) {
    case EFI_OPEN_PROTOCOL_BY_HANDLE_PROTOCOL: return u"HandProt ";
    case EFI_OPEN_PROTOCOL_GET_PROTOCOL: return u"GetProt  ";
    case EFI_OPEN_PROTOCOL_TEST_PROTOCOL: return u"TestProt ";
    case EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER: return u"Child    ";
    case EFI_OPEN_PROTOCOL_BY_DRIVER: return u"Driver   ";
    case EFI_OPEN_PROTOCOL_EXCLUSIVE: return u"Exclusive";
    case EFI_OPEN_PROTOCOL_BY_DRIVER | EFI_OPEN_PROTOCOL_EXCLUSIVE: return u"DriverEx ";
    default: return u"Unknown  ";
  }
}

EFI_STATUS PrintOpeners(const Invocation& Call, EFI_HANDLE Handle, const EFI_GUID& Protocol) {
  for (const EFI_OPEN_PROTOCOL_INFORMATION_ENTRY& Entry : TRY(OpenersOfProtocol(Handle, Protocol))) {
    const UINTN Agent = LookupIndexOfHandle(Entry.AgentHandle);
    const CHAR16* const Type = NameOfOpenType(Entry.Attributes);
    const CHAR16* const Name = GetDriverNameOfHandle(Entry.AgentHandle);
    if (const UINTN Controller = LookupIndexOfHandle(Entry.ControllerHandle))
      Call.Print(ListingText.Opener, Agent, Controller, Entry.OpenCount, Type, Name);
    else
      Call.Print(ListingText.OpenerWithoutController, Agent, Entry.OpenCount, Type, Name);
  }
  return EFI_SUCCESS;
}

EFI_STATUS PrintOpenInformation(const Invocation& Call, EFI_HANDLE Handle) {
  EFI_STATUS Last = EFI_SUCCESS;
  for (const EFI_GUID* const Protocol : TRY(ProtocolsOnHandle(Handle))) {
    if (const Result<Text> Name = LookupNameOfGuid(*Protocol)) {
      Print(u"%H%s%N\r\n", *Name);
      Last = PrintOpeners(Call, Handle, *Protocol);
    }
  }
  return Last;
}

}  // namespace

SHELL_STATUS CmdDrivers(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  return PrintTable(u"drivers", ListingText.DriversHeader, &EFI_DRIVER_BINDING_PROTOCOL::Guid, PrintDriverRow);
}

SHELL_STATUS CmdDevices(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  return PrintTable(u"devices", ListingText.DevicesHeader, nullptr, PrintDeviceRow);
}

SHELL_STATUS CmdDevtree(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  static constexpr OptionSpec kOptions[] = {{u"-d"}, {u"-l", OPTION_VALUE}};
  Invocation Call(Driver1, u"devtree", kOptions, {.Most = 1});
  if (!Call)
    return Call.Status();
  const AsciiText Language = TRY(TakeLanguage(Call));
  if (const EFI_HANDLE Root = TRY(HandleArgument(Call, 1)))
    return PrintControllerTree(Call, Language, {Root});

  // Asking gives a number to each device that has come since the last listing.
  UINTN Highest = 0;
  for (const EFI_HANDLE Device : ListHandlesWithProtocol(&EFI_DEVICE_PATH_PROTOCOL::Guid))
    Highest = std::max(Highest, LookupIndexOfHandle(Device));
  for (UINTN Index = 1; Index <= Highest; ++Index) {
    const EFI_HANDLE Handle = LookupHandleByIndex(Index);
    if (Handle != nullptr && (KindsOfHandle(Handle) & REL_DEVICE) != 0 && ListParentControllers(Handle).empty())
      TRY(PrintControllerTree(Call, Language, {Handle}));
  }
  return SHELL_SUCCESS;
}

SHELL_STATUS CmdOpeninfo(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  const Invocation Call(Driver1, u"openinfo", EmptyOptionTable, {.Least = 1, .Most = 1});
  if (!Call)
    return Call.Status();

  const EFI_HANDLE Handle = TRY(HandleArgument(Call, 1));
  Call.Print(ListingText.OpenedHandle, LookupIndexOfHandle(Handle), Handle);
  if (EFI_ERROR(PrintOpenInformation(Call, Handle)))
    return Call.Fail(SHELL_NOT_FOUND, Driver1Text.HandleNotFound, Call[1]);
  return IsBreakRequested() ? SHELL_ABORTED : SHELL_SUCCESS;
}
