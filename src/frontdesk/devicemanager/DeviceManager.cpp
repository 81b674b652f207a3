// The three forms of the device manager, and which interface a form set belongs to.
#include "frontdesk/devicemanager/DeviceManager.h"

#include "lib/hii/StringTable.h"
#include "uefi/protocol/PciIo.h"

namespace {

struct DeviceMessages : StringTable {
  EFI_STRING_ID Title = Add(2, u"Device Manager", u"Gestionnaire de périphériques");
  EFI_STRING_ID Help =
      Add(3, u"This selection will take you to the Device Manager", u"Ce choix mène au gestionnaire de périphériques");
  EFI_STRING_ID Devices = Add(4, u"Devices List", u"Liste des périphériques");
  EFI_STRING_ID Missing = Add(5, u"Missing String", u"Texte manquant");
  EFI_STRING_ID Blank = Add(6, u"");
  EFI_STRING_ID Exit = Add(7, u"Press ESC to exit.", u"Appuyez sur Échap pour quitter.");
  EFI_STRING_ID InterfaceTitleHead = Add(8, u"Network Device", u"Périphérique réseau");
  EFI_STRING_ID InterfaceTitle = Add(9, u"");
  EFI_STRING_ID Interface = Add(10, u"Network Device", u"Périphérique réseau");
  EFI_STRING_ID InterfacesHelp = Add(11, u"Select the network device according the MAC address",
                                     u"Choisissez le périphérique réseau d'après son adresse MAC");
  EFI_STRING_ID InterfacesTitle = Add(12, u"Network Device List", u"Liste des périphériques réseau");
  EFI_STRING_ID Interfaces = Add(13, u"Network Device List", u"Liste des périphériques réseau");
  EFI_STRING_ID InterfaceHelp = Add(14, u"Network Device", u"Périphérique réseau");
};
constexpr DeviceMessages DeviceText;
constexpr auto kStrings = StringPackages<kEnglishAndFrench, DeviceMessages>();

constexpr EFI_GUID kFormSetGuid = "3EBFA8E6-511D-4B5B-A95F-FB38260F1C27"_guid;
constexpr EFI_GUID kVendorGuid = "102579A0-3686-466E-ACD8-80C087044F4A"_guid;
constexpr EFI_FORM_ID kDevicesForm = 0x1000, kInterfacesForm = 0x1001, kInterfaceForm = 0x1002;
constexpr EFI_QUESTION_ID kFirstInterface = 0x2000, kToInterfaces = 0x3FFF, kFirstLink = 0x4000;

constexpr UINT16 LabelOf(EFI_FORM_ID Form) { return Form + 0x100; }

// clang-format off
constexpr auto kForms = Ifr::FormPackage(Ifr::FormSet(
    {kFormSetGuid, DeviceText.Title, DeviceText.Help}, Ifr::Classes(FrontPageEntryClassGuid),
    Ifr::Form(kDevicesForm, DeviceText.Title,
        Ifr::Subtitle(DeviceText.Devices), Ifr::Label(LabelOf(kDevicesForm)), Ifr::Label(kEndLabel),
        Ifr::Subtitle(DeviceText.Blank), Ifr::Subtitle(DeviceText.Blank), Ifr::Subtitle(DeviceText.Exit)),
    Ifr::Form(kInterfacesForm, DeviceText.InterfacesTitle,
        Ifr::Subtitle(DeviceText.Interfaces), Ifr::Label(LabelOf(kInterfacesForm)), Ifr::Label(kEndLabel),
        Ifr::Subtitle(DeviceText.Blank), Ifr::Subtitle(DeviceText.Exit)),
    Ifr::Form(kInterfaceForm, DeviceText.InterfaceTitle,
        Ifr::Subtitle(DeviceText.Interface), Ifr::Label(LabelOf(kInterfaceForm)), Ifr::Label(kEndLabel),
        Ifr::Subtitle(DeviceText.Blank), Ifr::Subtitle(DeviceText.Exit))));
// clang-format on

// Adds a text such as "MAC:52:54:00:12:34:56\0064" if the path leads through a network interface.
EFI_STATUS CollectNetworkDevice(DevicePathView Path, Vector<Text>& Interfaces) {
  constexpr UINT8 kLastEthernetType = 1;
  constexpr UINTN kEthernetAddressSize = 6;
  const auto* const Mac = Path.Find<MAC_ADDR_DEVICE_PATH>();
  if (Mac == nullptr)
    return EFI_SUCCESS;

  Text Name(u"MAC");
  const ConstByteSpan Address = BytesOf(Mac->MacAddress);
  for (const UINT8 Byte : Mac->IfType <= kLastEthernetType ? Address.first(kEthernetAddressSize) : Address)
    Name.AppendFormat(u":%02X", Byte);
  UINT16 VlanId = 0;
  for (const DevicePathNode Node : Path)
    if (const auto* Vlan = Node.As<VLAN_DEVICE_PATH>())
      VlanId = Vlan->VlanId;
  if (VlanId != 0)
    Name.AppendFormat(u"\\%04X", VlanId);
  return Interfaces.Append(TRY(std::move(Name)));
}

// A form set belongs to the interface that its owner lies behind, or to the ports of the PCI card that owns it.
Result<Vector<Text>> InterfacesOf(const FormSetLink& Link) {
  Vector<Text> Interfaces;
  TRY(CollectNetworkDevice(Link.OwnerPath, Interfaces));
  if (!Interfaces.empty() || !Link.OwnerPath)
    return Interfaces;

  const auto Card = LocateDevicePath(EFI_DEVICE_PATH_PROTOCOL::Guid, Link.OwnerPath);
  if (!Card || !Card->Rest.empty())
    return Interfaces;
  if (const auto Openers = OpenersOfProtocol(Card->Handle, EFI_PCI_IO_PROTOCOL::Guid))
    for (const auto& Opener : *Openers)
      if ((Opener.Attributes & EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER) != 0)
        TRY(CollectNetworkDevice(PlatDevicePathFromHandle(Opener.ControllerHandle), Interfaces));
  return Interfaces;
}

bool Holds(const Vector<Text>& Interfaces, const Text& Wanted) {
  return std::find(Interfaces.begin(), Interfaces.end(), Wanted) != Interfaces.end();
}

Result<Vector<FormSetLink>> ListSetupFormSets() { return ListFormSetsOfClass(EFI_HII_PLATFORM_SETUP_FORMSET_GUID); }

EFI_STATUS AppendLink(OpcodeStream& Page, PageStrings& Strings, const FormSetLink& Link) {
  return AppendFormSetLink(Page, Strings, Link, kFirstLink + Link.HandleIndex, DeviceText.Missing);
}

OpcodeStream BeginPage(EFI_FORM_ID Form, PageStrings& Strings) {
  Strings.Rewind();
  OpcodeStream Page;
  Page.AppendLabelOpcode(LabelOf(Form));
  return Page;
}

}  // namespace

DeviceManager::DeviceManager() : FormSetOwner(kFormSetGuid, kVendorGuid) {}

EFI_STATUS DeviceManager::Open() { return Publish(kForms, kStrings); }

EFI_STATUS DeviceManager::ListDevices() {
  OpcodeStream Page = BeginPage(kDevicesForm, mDeviceStrings);
  bool HasInterfaces = false;
  for (const auto Links = TRY(ListSetupFormSets()); const FormSetLink& Link : Links) {
    if (TRY(InterfacesOf(Link)).empty())
      TRY(AppendLink(Page, mDeviceStrings, Link));
    else if (!std::exchange(HasInterfaces, true))
      Page.AppendGotoOpcode({.Id = kToInterfaces,
                             .Prompt = DeviceText.InterfacesTitle,
                             .Help = DeviceText.InterfacesHelp,
                             .Flags = EFI_IFR_FLAG_CALLBACK},
                            kInterfacesForm);
  }
  return UpdateForm(kDevicesForm, Page);
}

EFI_STATUS DeviceManager::ListInterfaces() {
  OpcodeStream Page = BeginPage(kInterfacesForm, mInterfaceStrings);
  mInterfaces.Clear();
  for (const auto Links = TRY(ListSetupFormSets()); const FormSetLink& Link : Links) {
    for (auto Interfaces = TRY(InterfacesOf(Link)); Text & Interface : Interfaces) {
      if (Holds(mInterfaces, Interface))
        continue;
      const EFI_QUESTION_ID Id = kFirstInterface + mInterfaces.size();
      const EFI_STRING_ID Prompt = TRY(mInterfaceStrings.Add(Interface));
      Page.AppendGotoOpcode(
          {.Id = Id, .Prompt = Prompt, .Help = DeviceText.InterfaceHelp, .Flags = EFI_IFR_FLAG_CALLBACK},
          kInterfaceForm);
      TRY(mInterfaces.Append(std::move(Interface)));
    }
  }
  return UpdateForm(kInterfacesForm, Page);
}

EFI_STATUS DeviceManager::ListFormsOfInterface(const Text& Interface) {
  const Text Head = TRY(LookupHiiString(Packages(), DeviceText.InterfaceTitleHead));
  TRY(StoreHiiString(Packages(), DeviceText.InterfaceTitle, TRY(Format(u"%s %s", Head, Interface))));
  OpcodeStream Page = BeginPage(kInterfaceForm, mFormStrings);
  for (const auto Links = TRY(ListSetupFormSets()); const FormSetLink& Link : Links)
    if (Holds(TRY(InterfacesOf(Link)), Interface))
      TRY(AppendLink(Page, mFormStrings, Link));
  return UpdateForm(kInterfaceForm, Page);
}

EFI_STATUS DeviceManager::OnCallback(const FormEvent& Event) {
  if (Event.Action != EFI_BROWSER_ACTION_CHANGING)
    return EFI_UNSUPPORTED;
  if (!Event.IsComplete())
    return EFI_INVALID_PARAMETER;
  if (Event.Question == kToInterfaces)
    return ListInterfaces();
  if (const UINTN Index = Event.Question - kFirstInterface; Index < mInterfaces.size())
    return ListFormsOfInterface(mInterfaces[Index]);
  return EFI_SUCCESS;
}
