// Laying out and installing the iBFT. Structures go upward from the header and texts downward from the end, and a
// port whose structures and texts do not fit in between is left out whole.
#include "diskreach/BootFirmwareTable.h"

#include "diskreach/IscsiPort.h"
#include "lib/base/Debug.h"
#include "lib/base/Strings.h"
#include "uefi/protocol/AcpiTable.h"
#include "uefi/protocol/PciIo.h"

namespace {

constexpr UINT8 kControlId = 1, kInitiatorId = 2, kNicId = 3, kTargetId = 4;
constexpr UINT8 kVersion = 1;
constexpr UINT8 kRevision = 1;
constexpr UINT8 kValid = 1, kBootSelected = 2, kGlobal = 4;
constexpr UINT8 kOriginManual = 1, kOriginDhcp = 3;

// The control structure has room for two ports at the least; the others follow.
constexpr UINTN ControlLength(UINTN Ports) { return sizeof(IbftControl) + 4 * std::max<UINTN>(Ports, 2); }
constexpr UINTN AlignUp8(UINTN Value) { return (Value + 7) & ~UINTN{7}; }
constexpr UINTN InitiatorOffset(UINTN Ports) { return kIbftHeaderSize + AlignUp8(ControlLength(Ports)); }
constexpr UINTN NicOffset(UINTN Ports, UINTN Index) {
  return InitiatorOffset(Ports) + AlignUp8(sizeof(IbftInitiator)) +
         Index * (AlignUp8(sizeof(IbftNic)) + AlignUp8(sizeof(IbftTarget)));
}
constexpr UINTN TargetOffset(UINTN Ports, UINTN Index) { return NicOffset(Ports, Index) + AlignUp8(sizeof(IbftNic)); }
constexpr UINTN StructuresEnd(UINTN Ports) {
  return Ports == 0 ? InitiatorOffset(0) + sizeof(IbftInitiator) : TargetOffset(Ports, Ports - 1) + sizeof(IbftTarget);
}
static_assert(InitiatorOffset(3) == 72 && InitiatorOffset(4) == 80 && NicOffset(1, 0) == 152);

EFI_IPv6_ADDRESS ExpandToMappedIpv6(EFI_IPv4_ADDRESS Address) {
  EFI_IPv6_ADDRESS Mapped{};
  Mapped.Addr[10] = Mapped.Addr[11] = 0xFF;
  PlatMemCopy(&Mapped.Addr[12], Address.Addr, sizeof(Address.Addr));
  return Mapped;
}

// The name as the initiator-name protocol gave it.
AsciiView InitiatorNameOf(const IscsiSessionState& Session) {
  return BoundedView(Session.InitiatorName,
                     std::min<UINTN>(Session.InitiatorNameLength, sizeof(Session.InitiatorName)));
}

template <UINTN Size>
AsciiView Terminated(const CHAR8 (&Field)[Size]) {
  return BoundedView(Field, Size);
}

// The texts that a port's target structure names, in the order in which they are placed.
struct PortTexts {
  explicit PortTexts(const IscsiSessionState& Session) : Chap(Session.AuthConfig) {
    Name = Terminated(Session.Config.Settings.TargetName);
    if (UsesChap()) {
      ChapName = Terminated(Chap.CHAPName);
      ChapSecret = Terminated(Chap.CHAPSecret);
    }
    if (IsMutual()) {
      ReverseName = Terminated(Chap.ReverseCHAPName);
      ReverseSecret = Terminated(Chap.ReverseCHAPSecret);
    }
  }

  bool UsesChap() const { return Chap.CHAPType == kChapOneWay || Chap.CHAPType == kChapMutual; }
  bool IsMutual() const { return Chap.CHAPType == kChapMutual; }

  // With a NUL after each.
  UINTN Size() const {
    UINTN Total = Name.size() + 1;
    if (UsesChap())
      Total += ChapName.size() + ChapSecret.size() + 2;
    if (IsMutual())
      Total += ReverseName.size() + ReverseSecret.size() + 2;
    return Total;
  }

  const IscsiChapSettings& Chap;
  AsciiView Name, ChapName, ChapSecret, ReverseName, ReverseSecret;
};

UINT16 PciLocationOf(EFI_HANDLE Controller) {
  const auto Located = LocateDevicePath(EFI_PCI_IO_PROTOCOL::Guid, PlatDevicePathFromHandle(Controller));
  if (!Located)
    return 0;
  const auto PciIo = HandleProtocol<EFI_PCI_IO_PROTOCOL>(Located->Handle);
  UINTN Segment = 0, Bus = 0, Device = 0, Function = 0;
  if (!PciIo || EFI_ERROR((*PciIo)->GetLocation(*PciIo, &Segment, &Bus, &Device, &Function)))
    return 0;
  return static_cast<UINT16>(Bus << 8 | Device << 3 | Function);
}

class TableImage {
 public:
  static Result<TableImage> Make() {
    TableImage Image;
    Image.mBytes = TRY(Vector<UINT8>::OfSize(kIbftSize));
    return Image;
  }
  TableImage() = default;
  TableImage(TableImage&&) = default;
  // The table names the CHAP secrets; the firmware keeps its own copy, and this one is cleared.
  ~TableImage() { WipeBytes(Bytes()); }

  template <class Structure>
  Structure& At(UINTN Offset) {
    ASSERT(Offset + sizeof(Structure) <= mHeap);
    return *reinterpret_cast<Structure*>(&mBytes[Offset]);
  }

  // Texts are placed from the end downward, each followed by a NUL.
  IbftString PlaceIbftString(AsciiView Text) {
    ASSERT(Text.size() + 1 <= mHeap);
    mHeap -= Text.size() + 1;
    PlatMemCopy(&mBytes[mHeap], Text.data(), Text.size());
    mBytes[mHeap + Text.size()] = 0;
    return {static_cast<UINT16>(Text.size()), static_cast<UINT16>(mHeap)};
  }

  ByteSpan Bytes() { return {mBytes.data(), mBytes.size()}; }

 private:
  Vector<UINT8> mBytes;
  UINTN mHeap = kIbftSize;
};

void FillHeader(TableImage& Table, const EFI_ACPI_DESCRIPTION_HEADER& Root) {
  auto& Header = Table.At<EFI_ACPI_DESCRIPTION_HEADER>(0);
  Header.Signature = kIbftSignature;
  Header.Length = kIbftSize;
  Header.Revision = kRevision;
  PlatMemCopy(Header.OemId, Root.OemId, sizeof(Header.OemId));
  Header.OemTableId = Root.OemTableId;
}

void FillInitiator(TableImage& Table, UINTN Ports, const IscsiSessionState& First) {
  auto& Control = Table.At<IbftControl>(kIbftHeaderSize);
  Control.Header = {kControlId, kVersion, static_cast<UINT16>(ControlLength(Ports)), 0, 0};
  Control.InitiatorOffset = static_cast<UINT16>(InitiatorOffset(Ports));

  auto& Initiator = Table.At<IbftInitiator>(InitiatorOffset(Ports));
  Initiator.Header = {kInitiatorId, kVersion, sizeof(IbftInitiator), 0, kValid | kBootSelected};
  Initiator.Name = Table.PlaceIbftString(InitiatorNameOf(First));
}

void FillPort(TableImage& Table, UINTN Ports, UINTN Index, const IscsiPortContext& Port) {
  const auto Nic = static_cast<UINT16>(NicOffset(Ports, Index)),
             Target = static_cast<UINT16>(TargetOffset(Ports, Index));
  Table.At<IbftPortOffsets>(kIbftHeaderSize + sizeof(IbftControl) + sizeof(IbftPortOffsets) * Index) = {Nic, Target};

  const IscsiSessionConfig& Config = Port.Session.Config;
  auto& NicPart = Table.At<IbftNic>(Nic);
  NicPart.Header = {kNicId, kVersion, sizeof(IbftNic), static_cast<UINT8>(Index), kValid | kBootSelected | kGlobal};
  NicPart.Address = ExpandToMappedIpv6(Config.Settings.InitiatorAddress);
  NicPart.PrefixLength = CountSubnetPrefixBits(Config.Settings.SubnetMask);
  NicPart.Origin = Config.Settings.InitiatorByDhcp ? kOriginDhcp : kOriginManual;
  NicPart.Gateway = ExpandToMappedIpv6(Config.Settings.Gateway);
  NicPart.PrimaryDns = ExpandToMappedIpv6(Config.PrimaryDns);
  NicPart.SecondaryDns = ExpandToMappedIpv6(Config.SecondaryDns);
  NicPart.DhcpServer = ExpandToMappedIpv6(Config.DhcpServer);
  NicPart.VlanId = Port.Identity.VlanId;
  PlatMemCopy(NicPart.Mac, Port.Identity.Mac.Addr, sizeof(NicPart.Mac));
  NicPart.PciLocation = PciLocationOf(Port.Controller());

  const PortTexts Texts(Port.Session);
  auto& TargetPart = Table.At<IbftTarget>(Target);
  TargetPart.Header = {kTargetId, kVersion, sizeof(IbftTarget), static_cast<UINT8>(Index), kValid | kBootSelected};
  TargetPart.Address = ExpandToMappedIpv6(Config.Settings.TargetAddress);
  TargetPart.Port = Config.Settings.TargetPort;
  PlatMemCopy(TargetPart.Lun, Config.Settings.BootLun, sizeof(TargetPart.Lun));
  TargetPart.ChapType = Texts.UsesChap() ? Texts.Chap.CHAPType : 0;
  TargetPart.NicAssociation = static_cast<UINT8>(Index);
  TargetPart.Name = Table.PlaceIbftString(Texts.Name);
  if (Texts.UsesChap()) {
    TargetPart.ChapName = Table.PlaceIbftString(Texts.ChapName);
    TargetPart.ChapSecret = Table.PlaceIbftString(Texts.ChapSecret);
  }
  if (Texts.IsMutual()) {
    TargetPart.ReverseChapName = Table.PlaceIbftString(Texts.ReverseName);
    TargetPart.ReverseChapSecret = Table.PlaceIbftString(Texts.ReverseSecret);
  }
}

// The ports that are logged in, in the order of their handles, as many as fit.
Result<Vector<const IscsiPortContext*>> ListedPorts() {
  const Vector<EFI_HANDLE> Marked = TRY(LocateHandles(IscsiPortContext::kMarkerGuid));
  Vector<const IscsiPortContext*> Listed;
  UINTN TextsSize = 0;
  for (const EFI_HANDLE Controller : Marked) {
    const IscsiPortContext* const Port = IscsiPortContext::OnController(Controller);
    if (Port == nullptr || Port->Session.State != SessionState::LoggedIn)
      continue;
    // The first port listed names the initiator too.
    const UINTN Added =
        PortTexts(Port->Session).Size() + (Listed.empty() ? InitiatorNameOf(Port->Session).size() + 1 : 0);
    if (StructuresEnd(Listed.size() + 1) + TextsSize + Added > kIbftSize)
      continue;
    TRY(Listed.Append(Port));
    TextsSize += Added;
  }
  return Listed;
}

// The OEM of the root table that the table protocol lists new tables in.
const EFI_ACPI_DESCRIPTION_HEADER* RootTable() {
  const auto* Rsdp =
      static_cast<const EFI_ACPI_ROOT_SYSTEM_DESCRIPTION_POINTER*>(PlatConfigTableLookup(EFI_ACPI_20_TABLE_GUID));
  if (Rsdp == nullptr)
    Rsdp = static_cast<const EFI_ACPI_ROOT_SYSTEM_DESCRIPTION_POINTER*>(PlatConfigTableLookup(ACPI_10_TABLE_GUID));
  if (Rsdp == nullptr)
    return nullptr;
  const UINT64 Root = Rsdp->Revision > 1 && Rsdp->XsdtAddress != 0 ? Rsdp->XsdtAddress : Rsdp->RsdtAddress;
  return reinterpret_cast<const EFI_ACPI_DESCRIPTION_HEADER*>(static_cast<UINTN>(Root));
}

bool mTableInstalled = false;
UINTN mTableKey = 0;

}  // namespace

void InstallBootFirmwareTable() {
  const auto Acpi = LocateProtocol<EFI_ACPI_TABLE_PROTOCOL>();
  const EFI_ACPI_DESCRIPTION_HEADER* const Root = RootTable();
  if (!Acpi || Root == nullptr)
    return;
  if (mTableInstalled) {
    if (EFI_ERROR((*Acpi)->UninstallAcpiTable(*Acpi, mTableKey)))
      return;
    mTableInstalled = false;
  }

  const auto Ports = ListedPorts();
  auto Table = TableImage::Make();
  if (!Ports || Ports->empty() || !Table)
    return;
  FillHeader(*Table, *Root);
  FillInitiator(*Table, Ports->size(), (*Ports)[0]->Session);
  for (UINTN Index = 0; Index < Ports->size(); ++Index)
    FillPort(*Table, Ports->size(), Index, *(*Ports)[Index]);
  Table->At<EFI_ACPI_DESCRIPTION_HEADER>(0).Checksum = PlatChecksum8(Table->Bytes());
  mTableInstalled = !EFI_ERROR((*Acpi)->InstallAcpiTable(*Acpi, Table->Bytes().data(), kIbftSize, &mTableKey));
}
