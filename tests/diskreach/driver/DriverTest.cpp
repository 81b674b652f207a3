// The driver's own part, over the real network stack and the real ACPI tables, with doubles in place of the
// session and the settings: binding, ports, the pass-thru with its re-login, the iBFT and the ways out.
#include <cstring>
#include <numeric>

#include "diskreach/config/Settings.h"
#include "lib/base/DevicePath.h"
#include "lib/base/Protocol.h"
#include "lib/net/Address.h"
#include "tests/diskreach/driver/doubles/IscsiDoubles.h"
#include "tests/support/MachineTest.h"
#include "tests/support/Wire.h"
#include "tests/support/tcp/TcpPeer.h"
#include "uefi/Acpi.h"
#include "uefi/DevicePath.h"
#include "uefi/protocol/DriverBinding.h"
#include "uefi/protocol/ExtScsiPassThru.h"
#include "uefi/protocol/IscsiInitiatorName.h"
#include "uefi/protocol/PciIo.h"
#include "uefi/protocol/Tcp4.h"

namespace {

using Bytes = std::vector<UINT8>;

// The tests look for this protocol on a port's handle after a stop: it must be gone from there
// once the port is released.
constexpr EFI_GUID kMarker = "4579B72D-7EC4-4DD4-8486-083C86B182A7"_guid;
// The eight bytes as they travel in the LUN field; in the text form of the settings this is
// 4186-9.
constexpr UINT8 kBootLun[8] = {0x41, 0x86, 0x00, 0x09, 0, 0, 0, 0};

// Reads a little-endian number of up to four bytes, from the highest byte down, so the bytes 48 00
// in hex with a width of 2 give 72. It goes byte by byte and thus works at odd offsets of a table.
UINT32 Number(const UINT8* Data, int Width) {
  UINT32 Value = 0;
  for (int Index = Width - 1; Index >= 0; --Index)
    Value = Value << 8 | Data[Index];
  return Value;
}

// Gives the IPv4-mapped IPv6 form that the iBFT uses: ten zero bytes, two of FF, then the address
// with its high byte first. Mapped(0) still has the two FF bytes, so an address that is not set is
// not expected as sixteen zeros.
Bytes Mapped(UINT32 Address) {
  Bytes Ip(16, 0);
  Ip[10] = Ip[11] = 0xFF;
  for (int Index = 0; Index < 4; ++Index)
    Ip[12 + Index] = static_cast<UINT8>(Address >> (24 - 8 * Index));
  return Ip;
}

// The defaults describe an enabled port with a static address and no CHAP, so a test names just
// what differs. Chap is 0 for none, 1 for one-way and 2 for mutual, where the reverse name and
// secret count too.
struct PortSetup {
  bool Enabled = true;
  bool Dhcp = false;
  UINT32 Address = 0x0A000002;  // 10.0.0.2
  UINT32 Gateway = 0x0A0000FE;
  std::string Target = "iqn.2026-12.com.example:disk";
  UINT8 Chap = 0;
  std::string ChapName = "", ChapSecret = "", ReverseName = "", ReverseSecret = "";
};

class DiskreachDriver : public MachineTest {
 protected:
  // The driver under test is not started here, so that a test can first store settings and fill in
  // Script. The tests use one index for the wire, its MAC address and the entry in Ports, which
  // relies on the handles being located in the order of the wires.
  DiskreachDriver() {
    Install<IscsiDoubleScript>(&Script);
    for (unsigned Index = 0; Index < 4; ++Index)
      Attach<Wire>(Index);
    StartTransport(*this);
    StartDriver("AcpiTables");
    for (const EFI_HANDLE Handle : LocateHandles(EFI_TCP4_PROTOCOL::ServiceBindingGuid).value())
      Ports.push_back(Handle);
  }

  // The settings of port Index, stored where the doubles read them.
  static void Store(unsigned Index, const PortSetup& Setup) {
    IscsiPortSettings Settings{.Enabled = Setup.Enabled,
                               .InitiatorByDhcp = Setup.Dhcp,
                               .InitiatorAddress = ToIpv4Address(Setup.Address + Index),
                               .SubnetMask = ToIpv4Address(0xFFFFFF00),
                               .Gateway = ToIpv4Address(Setup.Gateway),
                               .TargetAddress = ToIpv4Address(0x0A000001),
                               .TargetPort = 3260};
    // The texts of a setup must fit their fields together with the NUL; the longest target name
    // used below has 223 characters.
    std::memcpy(Settings.TargetName, Setup.Target.c_str(), Setup.Target.size() + 1);
    std::memcpy(Settings.BootLun, kBootLun, sizeof kBootLun);
    IscsiChapSettings Chap{.CHAPType = Setup.Chap};
    std::strcpy(Chap.CHAPName, Setup.ChapName.c_str());
    std::strcpy(Chap.CHAPSecret, Setup.ChapSecret.c_str());
    std::strcpy(Chap.ReverseCHAPName, Setup.ReverseName.c_str());
    std::strcpy(Chap.ReverseCHAPSecret, Setup.ReverseSecret.c_str());
    // Both records have the port's MAC address as their name and differ in the vendor GUID. The
    // CHAP record is written even when Chap is 0, so storing a port again also replaces the names
    // and secrets of an earlier round.
    const std::u16string Name = MacText(Index);
    ASSERT_SUCCESS(
        gRT->SetVariable(Name.c_str(), &kIscsiSettingsVendor, kIscsiVariableAttributes, sizeof Settings, &Settings));
    ASSERT_SUCCESS(gRT->SetVariable(Name.c_str(), &kIscsiChapVendor, kIscsiVariableAttributes, sizeof Chap, &Chap));
  }

  static std::u16string MacText(unsigned Index) {
    // The last digit runs from 6 to 9 for ports 0 to 3, which matches MAC addresses that end in 56
    // to 59. A fifth port would run past the decimal digits.
    return u"52540012345" + std::u16string(1, static_cast<char16_t>(u'6' + Index));
  }

  // Sets Image, on which Binding, Start, UsedChildren and Stop depend, so it has to come before
  // them.
  void Load() { Image = StartDriver("DiskreachOverDoubles"); }

  EFI_DRIVER_BINDING_PROTOCOL* Binding() { return Find<EFI_DRIVER_BINDING_PROTOCOL>(Image); }

  // Calls the driver's Start directly, and not through ConnectController, so that a test sees the
  // driver's own status.
  EFI_STATUS Start(unsigned Index) { return Binding()->Start(Binding(), Ports[Index], nullptr); }

  // The port's pass-thru child, found as the SCSI stack finds it.
  EFI_EXT_SCSI_PASS_THRU_PROTOCOL* PassThru(EFI_HANDLE* Child = nullptr) {
    // Works with exactly one child in the system. None gives null, but so do two or more, so a
    // test that needs the protocol asks for it while a single port is started.
    const auto Handles = LocateHandles(EFI_EXT_SCSI_PASS_THRU_PROTOCOL::Guid);
    if (!Handles || Handles->size() != 1)
      return nullptr;
    if (Child != nullptr)
      *Child = Handles->front();
    return Find<EFI_EXT_SCSI_PASS_THRU_PROTOCOL>(Handles->front());
  }

  // The TCPv4 children that the driver holds open, through which it is stopped.
  std::vector<EFI_HANDLE> UsedChildren() {
    std::vector<EFI_HANDLE> Used;
    // When the system has no TCPv4 child, the failed lookup becomes an empty list. StopAll ends
    // its loop on that.
    for (const EFI_HANDLE Handle : LocateHandles(EFI_TCP4_PROTOCOL::Guid).value_or(Vector<EFI_HANDLE>()))
      for (const auto& Opener : OpenersOfProtocol(Handle, EFI_TCP4_PROTOCOL::Guid).value())
        if (Opener.AgentHandle == Image && (Opener.Attributes & EFI_OPEN_PROTOCOL_BY_DRIVER))
          Used.push_back(Handle);
    return Used;
  }

  // Stops the port as the firmware does, through the TCPv4 child of its own.
  EFI_STATUS Stop(unsigned Index) {
    // A child belongs to the port if this driver opened it on behalf of the port's handle. The
    // first match is enough, since disconnecting one child takes the whole port down, and the
    // lists being walked are out of date after that.
    for (const EFI_HANDLE Child : UsedChildren())
      for (const auto& Opener : OpenersOfProtocol(Child, EFI_TCP4_PROTOCOL::Guid).value())
        if (Opener.AgentHandle == Image && Opener.ControllerHandle == Ports[Index])
          return gBS->DisconnectController(Child, Image, nullptr);
    return EFI_NOT_FOUND;
  }

  void StopAll() {
    // The list is read again in each round because one disconnect can remove several children: a
    // logged-in port has two. A disconnect that fails leaves the function, so the loop cannot spin
    // on it.
    while (!UsedChildren().empty())
      ASSERT_SUCCESS(gBS->DisconnectController(UsedChildren().front(), Image, nullptr));
  }

  // The iBFT as an operating system finds it, through the XSDT; empty when there is none.
  static Bytes Ibft() {
    const auto* const Rsdp = static_cast<const UINT8*>(PlatConfigTableLookup(EFI_ACPI_20_TABLE_GUID));
    UINT64 XsdtAddress;
    // The XSDT's address is at byte 24 of the RSDP. Behind its 36-byte header the XSDT holds
    // 8-byte entries up to the length in its bytes 4 to 7; 36 is no multiple of 8, hence the
    // copies into aligned variables.
    std::memcpy(&XsdtAddress, Rsdp + 24, 8);
    const auto* const Xsdt = reinterpret_cast<const UINT8*>(static_cast<uintptr_t>(XsdtAddress));
    Bytes Found;
    for (UINT32 Offset = 36; Offset + 8 <= Number(Xsdt + 4, 4); Offset += 8) {
      UINT64 Entry;
      std::memcpy(&Entry, Xsdt + Offset, 8);
      const auto* const Table = reinterpret_cast<const UINT8*>(static_cast<uintptr_t>(Entry));
      if (std::memcmp(Table, "iBFT", 4) == 0) {
        EXPECT_TRUE(Found.empty()) << "one table at a time";
        // The bytes are copied, so a result stays valid after a later start or stop has replaced
        // the table. A test can then compare the tables before and after.
        Found.assign(Table, Table + Number(Table + 4, 4));
        // These 14 bytes are the OEM ID of six bytes and the OEM table ID of eight.
        EXPECT_EQ(std::memcmp(Table + 10, Xsdt + 10, 14), 0) << "the OEM of the XSDT";
      }
    }
    return Found;
  }

  // The doubles get the address of this object, so it is both their input and their record of
  // calls. Assigning a new value to it resets the counters without cutting the connection.
  IscsiDoubleScript Script;
  std::vector<EFI_HANDLE> Ports;
  EFI_HANDLE Image = nullptr;
};

// A text of the table, checked to end in its NUL.
std::string TextAt(const Bytes& Table, UINTN Field) {
  // A text field is a two-byte length without the NUL, then a two-byte offset from the start of
  // the table. Both are zero for a text that is absent.
  const UINT32 Length = Number(&Table[Field], 2), Offset = Number(&Table[Field + 2], 2);
  if (Length == 0 && Offset == 0)
    return "";
  EXPECT_LT(Offset + Length, Table.size());
  EXPECT_EQ(Table[Offset + Length], 0);
  return std::string(reinterpret_cast<const char*>(&Table[Offset]), Length);
}

TEST_F(DiskreachDriver, ASecondInstanceIsRefused) {
  Load();
  EXPECT_TRUE(Script.FormPublished);
  // This is the machine's Load, which the fixture's own hides: it loads the image without starting
  // it, so that the status of StartImage can be checked.
  const EFI_HANDLE Second = TestMachine::Load("DiskreachOverDoubles");
  EXPECT_EQ(gBS->StartImage(Second, nullptr, nullptr), EFI_ACCESS_DENIED);
  gBS->UnloadImage(Second);
  // The refused instance must not take the form of the first one with it.
  EXPECT_TRUE(Script.FormPublished);
}

TEST_F(DiskreachDriver, SupportsWhatItCanLogInFrom) {
  Store(0, {});
  Store(1, {.Dhcp = true});
  Load();
  ASSERT_SUCCESS(Start(0));

  // A controller that has a TCPv4 service but no DHCPv4 service.
  EFI_SIMPLE_NETWORK_MODE Mode{.HwAddressSize = 6, .CurrentAddress = {{0x52, 0x54, 0x00, 0x12, 0x34, 0x57}}};
  EFI_SIMPLE_NETWORK_PROTOCOL Snp{.Mode = &Mode};
  const EFI_HANDLE Bare = Install<EFI_SIMPLE_NETWORK_PROTOCOL>(&Snp);
  Install(EFI_TCP4_PROTOCOL::ServiceBindingGuid, &Snp, Bare);

  const struct {
    ISCSI_DEVICE_PATH Iscsi;
    END_DEVICE_PATH End;
  } IscsiNode;
  const struct {
    MAC_ADDR_DEVICE_PATH Mac;
    END_DEVICE_PATH End;
  } MacNode;

  const struct {
    const char* Case;
    EFI_HANDLE Controller;
    const void* Remaining;
    EFI_STATUS Status;
  } Cases[] = {
      {"a started port", Ports[0], nullptr, EFI_ALREADY_STARTED},
      {"no TCPv4 service", Image, nullptr, EFI_UNSUPPORTED},
      {"a remaining path without an iSCSI node", Ports[3], &MacNode, EFI_UNSUPPORTED},
      {"a remaining path with one", Ports[3], &IscsiNode, EFI_SUCCESS},
      {"no settings", Ports[3], nullptr, EFI_SUCCESS},
      {"DHCP with a DHCPv4 service", Ports[1], nullptr, EFI_SUCCESS},
      {"DHCP without one", Bare, nullptr, EFI_UNSUPPORTED},
  };
  // Port 3 has no settings and is supported all the same: that is what lets it reach Start and
  // show up in the form.
  for (const auto& [Case, Controller, Remaining, Status] : Cases)
    EXPECT_EQ(Binding()->Supported(Binding(), Controller, static_cast<const EFI_DEVICE_PATH_PROTOCOL*>(Remaining)),
              Status)
        << Case;
  // Mode and Snp live on the stack, so their protocols must be gone before the test returns.
  gBS->UninstallProtocolInterface(Bare, &EFI_TCP4_PROTOCOL::ServiceBindingGuid, &Snp);
  gBS->UninstallProtocolInterface(Bare, &EFI_SIMPLE_NETWORK_PROTOCOL::Guid, &Snp);
}

TEST_F(DiskreachDriver, APortThatIsNotEnabledStaysInTheForm) {
  Store(0, {.Enabled = false});
  Load();
  // An error from Start does not mean that nothing was made. The port is kept for the form, which
  // is why the second Start finds it already started and why it has to be stopped like a working
  // one.
  EXPECT_EQ(Start(0), EFI_ABORTED);
  EXPECT_EQ(Script.FormPorts, 1);
  EXPECT_EQ(Script.Logins, 0);
  EXPECT_EQ(Start(0), EFI_ALREADY_STARTED);
  EXPECT_TRUE(Ibft().empty());
  // Its pass-thru is there, but commands never make it log in.
  EFI_EXT_SCSI_PASS_THRU_PROTOCOL* const Scsi = PassThru();
  ASSERT_NE(Scsi, nullptr);
  const UINT8 Target[TARGET_MAX_BYTES] = {}, Cdb[6] = {};
  EFI_EXT_SCSI_PASS_THRU_SCSI_REQUEST_PACKET Packet{.Cdb = Cdb, .CdbLength = sizeof Cdb};
  UINT64 BootLun;
  // The LUN argument is the eight bytes of the wire in their order, not a number to be converted,
  // so they are copied as they are.
  std::memcpy(&BootLun, kBootLun, 8);
  EXPECT_EQ(Scsi->PassThru(Scsi, Target, BootLun, &Packet, nullptr), EFI_DEVICE_ERROR);
  // The command failed without an attempt to log in, unlike one on an enabled port whose session
  // was lost.
  EXPECT_EQ(Script.Logins, 0);
  // A port without settings is in the form too, until it is stopped.
  EXPECT_EQ(Start(3), EFI_NOT_FOUND);
  EXPECT_EQ(Script.FormPorts, 2);
  // Both starts returned an error, yet each port holds a TCPv4 child through which it can be
  // stopped.
  StopAll();
  EXPECT_EQ(Script.FormPorts, 0);
  EXPECT_FALSE(HasProtocol(Ports[0], kMarker));
}

TEST_F(DiskreachDriver, ARedirectionCostsOneMoreLogin) {
  Store(0, {});
  Store(1, {});
  Load();
  // With one redirection the first login is sent elsewhere and the second succeeds. With two, the
  // second login is redirected as well and Start gives up with EFI_MEDIA_CHANGED. The counter is
  // not reset between the ports, so it goes from 2 to 4.
  Script.Redirections = 1;
  EXPECT_SUCCESS(Start(0));
  EXPECT_EQ(Script.Logins, 2);
  Script.Redirections = 2;
  EXPECT_EQ(Start(1), EFI_MEDIA_CHANGED);
  EXPECT_EQ(Script.Logins, 4);
}

// Its IPv4 node tells how the initiator got its address, and the gateway and mask that it uses.
TEST_F(DiskreachDriver, TheChildIsNamedAfterItsConnection) {
  Script.DhcpAddress = ToIpv4Address(0xC0A80164);
  Script.DhcpMask = ToIpv4Address(0xFFFF0000);
  Script.DhcpGateway = ToIpv4Address(0xC0A80001);
  const struct {
    bool Dhcp;
    UINT32 Address, Gateway, Mask;
  } Cases[] = {{false, 0x0A000002, 0x0A0000FE, 0xFFFFFF00}, {true, 0xC0A80164, 0xC0A80001, 0xFFFF0000}};
  // The driver is loaded once, before any settings are stored. Start reads them afresh, so the
  // second round sees the port changed to DHCP.
  Load();
  for (const auto& [Dhcp, Address, Gateway, Mask] : Cases) {
    Store(0, {.Dhcp = Dhcp});
    ASSERT_SUCCESS(Start(0));
    EFI_HANDLE Child = nullptr;
    ASSERT_NE(PassThru(&Child), nullptr);
    const DevicePathView Path = PlatDevicePathFromHandle(Child);
    // The child's path has to continue that of its port, so that the child is found below the
    // adapter.
    ASSERT_TRUE(Path.StartsWith(PlatDevicePathFromHandle(Ports[0])));
    const auto* const Ip = Path.Find<IPv4_DEVICE_PATH>();
    ASSERT_NE(Ip, nullptr);
    EXPECT_EQ(Ip->LocalIpAddress, ToIpv4Address(Address)) << Dhcp;
    EXPECT_EQ(Ip->RemoteIpAddress, ToIpv4Address(0x0A000001)) << Dhcp;
    // The local port is given as 0, while the remote one is the 3260 of the settings.
    EXPECT_EQ(Ip->LocalPort, 0) << Dhcp;
    EXPECT_EQ(Ip->RemotePort, 3260) << Dhcp;
    EXPECT_EQ(Ip->StaticIpAddress, !Dhcp) << Dhcp;
    EXPECT_EQ(Ip->GatewayIpAddress, ToIpv4Address(Gateway)) << Dhcp;
    EXPECT_EQ(Ip->SubnetMask, ToIpv4Address(Mask)) << Dhcp;
    // The port must be stopped in each round, or the next Start would answer that it is already
    // started.
    StopAll();
  }
}

TEST_F(DiskreachDriver, OneTargetWithOneUnit) {
  Store(0, {});
  Load();
  ASSERT_SUCCESS(Start(0));
  EFI_EXT_SCSI_PASS_THRU_PROTOCOL* const Scsi = PassThru();
  ASSERT_NE(Scsi, nullptr);
  EXPECT_EQ(Scsi->Mode->AdapterId, 2);
  EXPECT_EQ(Scsi->Mode->Attributes, 3);
  EXPECT_EQ(Scsi->Mode->IoAlign, 4);
  UINT64 BootLun;
  std::memcpy(&BootLun, kBootLun, 8);

  UINT8 Target[TARGET_MAX_BYTES];
  // A target of FF bytes asks for the first one. The answer is written through Cursor into Target,
  // and the next call goes on from there, so the same call finds nothing more. A target that was
  // not handed out before, such as 1, is an invalid parameter and not the end of the list.
  std::memset(Target, 0xFF, sizeof Target);
  UINT8* Cursor = Target;
  UINT64 Lun = 0;
  ASSERT_SUCCESS(Scsi->GetNextTargetLun(Scsi, &Cursor, &Lun));
  EXPECT_EQ(Target[0], 0);
  EXPECT_EQ(Lun, BootLun);
  EXPECT_EQ(Scsi->GetNextTargetLun(Scsi, &Cursor, &Lun), EFI_NOT_FOUND);
  Target[0] = 1;
  EXPECT_EQ(Scsi->GetNextTargetLun(Scsi, &Cursor, &Lun), EFI_INVALID_PARAMETER);

  std::memset(Target, 0xFF, sizeof Target);
  ASSERT_SUCCESS(Scsi->GetNextTarget(Scsi, &Cursor));
  EXPECT_EQ(Target[0], 0);
  EXPECT_EQ(Scsi->GetNextTarget(Scsi, &Cursor), EFI_NOT_FOUND);
  Target[0] = 7;
  EXPECT_EQ(Scsi->GetNextTarget(Scsi, &Cursor), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Scsi->ResetChannel(Scsi), EFI_UNSUPPORTED);
  EXPECT_EQ(Scsi->ResetTargetLun(Scsi, Target, Lun), EFI_UNSUPPORTED);

  // A unit that is not the boot LUN is refused before anything goes to the target.
  Target[0] = 0;
  const UINT8 Cdb[6] = {};
  UINT8 Data[512];
  // This packet is valid, as its success at the end of the test shows. Each refusal before that is
  // therefore due to the one argument or field that was changed.
  EFI_EXT_SCSI_PASS_THRU_SCSI_REQUEST_PACKET Packet{
      .InDataBuffer = Data, .Cdb = Cdb, .InTransferLength = 512, .CdbLength = 6};
  // Adding 1 changes the first byte of the LUN from 41 to 42 in hex, which names another unit.
  EXPECT_EQ(Scsi->PassThru(Scsi, Target, BootLun + 1, &Packet, nullptr), EFI_INVALID_PARAMETER);
  Target[0] = 1;
  EXPECT_EQ(Scsi->PassThru(Scsi, Target, BootLun, &Packet, nullptr), EFI_INVALID_PARAMETER);
  Target[0] = 0;
  EXPECT_EQ(Scsi->PassThru(Scsi, Target, BootLun, nullptr, nullptr), EFI_INVALID_PARAMETER);
  // So is a request that could never run, and it costs the session nothing.
  const struct {
    const char* Case;
    void (*Spoil)(EFI_EXT_SCSI_PASS_THRU_SCSI_REQUEST_PACKET&);
  } Malformed[] = {
      {"a length without its buffer", [](auto& Bad) { Bad.InDataBuffer = nullptr; }},
      {"sense without a buffer", [](auto& Bad) { Bad.SenseDataLength = 18; }},
      {"an empty CDB", [](auto& Bad) { Bad.CdbLength = 0; }},
      {"no CDB", [](auto& Bad) { Bad.Cdb = nullptr; }},
      {"a direction that is none of the three", [](auto& Bad) { Bad.DataDirection = 3; }},
  };
  for (const auto& [Case, Spoil] : Malformed) {
    // Each case spoils a fresh copy, so the faults do not add up.
    EFI_EXT_SCSI_PASS_THRU_SCSI_REQUEST_PACKET Bad = Packet;
    Spoil(Bad);
    EXPECT_EQ(Scsi->PassThru(Scsi, Target, BootLun, &Bad, nullptr), EFI_INVALID_PARAMETER) << Case;
  }
  // The counts prove that the refusals came early: no command reached the session, and the single
  // login is the one from Start. A malformed packet that was treated as a failed command would
  // have cost a teardown and a new login.
  EXPECT_EQ(Script.Commands, 0);
  EXPECT_EQ(Script.Logins, 1);
  EXPECT_EQ(Script.Teardowns, 0);
  EXPECT_SUCCESS(Scsi->PassThru(Scsi, Target, BootLun, &Packet, nullptr));
  EXPECT_EQ(Script.Commands, 1);
}

TEST_F(DiskreachDriver, TheUnitsPathNamesTheTargetAndHowItLogsIn) {
  // The login options of the iSCSI path node: 0x0800 means no authentication and 0x1000 one-way
  // CHAP. Mutual CHAP has neither bit and gives 0.
  const struct {
    UINT8 Chap;
    UINT16 LoginOption;
  } Cases[] = {{0, 0x0800}, {1, 0x1000}, {2, 0}};
  UINT64 BootLun;
  std::memcpy(&BootLun, kBootLun, 8);
  Load();
  for (const auto& [Chap, LoginOption] : Cases) {
    Store(0, {.Chap = Chap,
              .ChapName = "me",
              .ChapSecret = "twelve chars",
              .ReverseName = "it",
              .ReverseSecret = "twelve chars"});
    ASSERT_SUCCESS(Start(0));
    EFI_EXT_SCSI_PASS_THRU_PROTOCOL* const Scsi = PassThru();
    ASSERT_NE(Scsi, nullptr);
    UINT8 Target[TARGET_MAX_BYTES] = {};
    EFI_DEVICE_PATH_PROTOCOL* Node = nullptr;
    // Without a place for the result the call is invalid, whereas a LUN that is not the boot LUN
    // is simply not found.
    EXPECT_EQ(Scsi->BuildDevicePath(Scsi, Target, BootLun, nullptr), EFI_INVALID_PARAMETER);
    EXPECT_EQ(Scsi->BuildDevicePath(Scsi, Target, 0, &Node), EFI_NOT_FOUND);
    ASSERT_SUCCESS(Scsi->BuildDevicePath(Scsi, Target, BootLun, &Node));
    const std::string Name = "iqn.2026-12.com.example:disk";
    const auto* const Raw = reinterpret_cast<const UINT8*>(Node);
    const Bytes Expected = [&] {
      // The node starts with type 3, subtype 19 and a two-byte length. The fixed part has 18
      // bytes: header 4, protocol 2, options 2, LUN 8 and tag 2. With the name of 28 characters
      // and its NUL this makes 47, which is 19 plus 28.
      Bytes Node{3, 19, static_cast<UINT8>(19 + Name.size()), 0,
                 0, 0,  static_cast<UINT8>(LoginOption),      static_cast<UINT8>(LoginOption >> 8)};
      Node.insert(Node.end(), kBootLun, kBootLun + 8);
      Node.insert(Node.end(), {1, 0});  // The portal group tag of the login.
      Node.insert(Node.end(), Name.begin(), Name.end());
      Node.push_back(0);
      return Node;
    }();
    EXPECT_EQ(Bytes(Raw, Raw + Expected.size()), Expected) << int(Chap);

    // Found starts as zeros, so the FF expected in its last byte shows that the whole target was
    // written and not just its first byte.
    UINT8 Found[TARGET_MAX_BYTES] = {};
    UINT8* Cursor = Found;
    UINT64 Lun = 0;
    ASSERT_SUCCESS(Scsi->GetTargetLun(Scsi, Node, &Cursor, &Lun));
    EXPECT_EQ(Found[0], 0);
    EXPECT_EQ(Found[15], 0xFF);
    EXPECT_EQ(Lun, BootLun);
    // Replaces the last character of the name, just before the NUL. The node then names another
    // target and must not be matched to this one.
    reinterpret_cast<UINT8*>(Node)[Expected.size() - 2] = 'X';
    EXPECT_EQ(Scsi->GetTargetLun(Scsi, Node, &Cursor, &Lun), EFI_UNSUPPORTED);
    // A length of 18 covers the fixed part alone and leaves no room for a name or its NUL.
    Node->Length = 18;
    EXPECT_EQ(Scsi->GetTargetLun(Scsi, Node, &Cursor, &Lun), EFI_UNSUPPORTED);
    EXPECT_EQ(Scsi->GetTargetLun(Scsi, nullptr, &Cursor, &Lun), EFI_INVALID_PARAMETER);
    // BuildDevicePath allocates the node and the caller owns it, so it has to be freed in each
    // round.
    gBS->FreePool(Node);
    StopAll();
  }
}

// A command that fails is tried once more after a new login, with the lengths that the caller gave.
TEST_F(DiskreachDriver, AFailedCommandCostsOneLoginAndOneRetry) {
  // Failures is how many commands in a row fail with Failure, and LoginAgain is what the new login
  // returns. Logins and Commands are the counts expected for one call. If the new login fails, the
  // caller gets the command's error, not that of the login. A closed window and a wrong buffer
  // size are returned at once, without a login or a retry.
  const struct {
    const char* Case;
    UINT32 Failures;
    EFI_STATUS Failure;
    EFI_STATUS LoginAgain;
    EFI_STATUS Status;
    UINT32 Logins;
    UINT32 Commands;
  } Cases[] = {
      {"a protocol error", 1, EFI_PROTOCOL_ERROR, EFI_SUCCESS, EFI_SUCCESS, 1, 2},
      {"a time-out, twice", 2, EFI_TIMEOUT, EFI_SUCCESS, EFI_TIMEOUT, 1, 2},
      {"a login that fails again", 1, EFI_DEVICE_ERROR, EFI_NO_RESPONSE, EFI_DEVICE_ERROR, 1, 1},
      {"a closed window", 1, EFI_NOT_READY, EFI_SUCCESS, EFI_NOT_READY, 0, 1},
      {"a buffer of the wrong size", 1, EFI_BAD_BUFFER_SIZE, EFI_SUCCESS, EFI_BAD_BUFFER_SIZE, 0, 1},
  };
  UINT64 BootLun;
  std::memcpy(&BootLun, kBootLun, 8);
  Store(0, {});
  Load();
  ASSERT_SUCCESS(Start(0));
  for (const auto& [Case, Failures, Failure, LoginAgain, Status, Logins, Commands] : Cases) {
    // The reset comes after Start, so its login is not in the count and Logins holds just the new
    // ones.
    Script = {.LoginStatus = LoginAgain, .FailingCommands = Failures, .CommandFailure = Failure};
    EFI_EXT_SCSI_PASS_THRU_PROTOCOL* const Scsi = PassThru();
    ASSERT_NE(Scsi, nullptr) << Case;
    UINT8 Target[TARGET_MAX_BYTES] = {};
    const UINT8 Cdb[10] = {0x28};
    // The three sizes differ, so lengths that were mixed up would show.
    UINT8 In[512], Out[16], Sense[18];
    EFI_EXT_SCSI_PASS_THRU_SCSI_REQUEST_PACKET Packet{.InDataBuffer = In,
                                                      .OutDataBuffer = Out,
                                                      .SenseData = Sense,
                                                      .Cdb = Cdb,
                                                      .InTransferLength = sizeof In,
                                                      .OutTransferLength = sizeof Out,
                                                      .CdbLength = sizeof Cdb,
                                                      .SenseDataLength = sizeof Sense};
    EXPECT_EQ(Scsi->PassThru(Scsi, Target, BootLun, &Packet, nullptr), Status) << Case;
    EXPECT_EQ(Script.Logins, Logins) << Case;
    // Each new login is preceded by one teardown of the old session, even when that login then
    // fails.
    EXPECT_EQ(Script.Teardowns, Logins) << Case;
    // Has to stop the test on a mismatch, because the loop below reads one record for each
    // expected command.
    ASSERT_EQ(Script.Commands, Commands) << Case;
    for (UINT32 Run = 0; Run < Commands; ++Run) {
      // The lengths in the packet are outputs as well, and a failed run may change them. The retry
      // must see the caller's values again, not those the first run left.
      EXPECT_EQ(Script.SeenIn[Run], sizeof In) << Case;
      EXPECT_EQ(Script.SeenOut[Run], sizeof Out) << Case;
      EXPECT_EQ(Script.SeenSense[Run], sizeof Sense) << Case;
    }
    Script.LoginStatus = EFI_SUCCESS;
    if (Status == EFI_DEVICE_ERROR) {  // The session stays failed until the next command logs in again.
      // The failed call may have changed this length, so it is set again before the packet is
      // reused.
      Packet.InTransferLength = sizeof In;
      EXPECT_SUCCESS(Scsi->PassThru(Scsi, Target, BootLun, &Packet, nullptr));
      // One login failed during the first call and one succeeded for this command.
      EXPECT_EQ(Script.Logins, 2);
    }
  }
}

TEST_F(DiskreachDriver, TheTableListsEachPortThatLoggedIn) {
  Store(0, {.Chap = 1, .ChapName = "initiator", .ChapSecret = "secret123456"});
  // This port is disabled and stands between two that log in. It must leave no gap: port 2 gets
  // index 1 in the table.
  Store(1, {.Enabled = false});
  Store(2, {.Dhcp = true});
  Script.DhcpAddress = ToIpv4Address(0xC0A80164);
  Script.DhcpMask = ToIpv4Address(0xFFFF0000);
  Script.DhcpGateway = ToIpv4Address(0xC0A80001);
  Script.DhcpDns[0] = ToIpv4Address(0xC0A80002);
  Script.DhcpDns[1] = ToIpv4Address(0xC0A80003);
  Script.DhcpServer = ToIpv4Address(0xC0A80004);
  // The adapters sit on one PCI function, which its PCI I/O places at function 1 of device 3 on bus 2.
  const DevicePathView Port = PlatDevicePathFromHandle(Ports[2]);
  // Dropping the last node of the port's path leaves the path of the function above it. A handle
  // with that path and PCI I/O lets the driver find the location from the port.
  const DevicePath Function = DevicePath::Join({Port.BytesBefore(Port.Last())}).value();
  EFI_PCI_IO_PROTOCOL PciIo{
      .GetLocation = [](EFI_PCI_IO_PROTOCOL*, UINTN* Segment, UINTN* Bus, UINTN* Device, UINTN* Function) {
        *Segment = 0, *Bus = 2, *Device = 3, *Function = 1;
        return EFI_SUCCESS;
      }};
  const EFI_HANDLE Pci = Install<EFI_DEVICE_PATH_PROTOCOL>(Function.Raw());
  Install<EFI_PCI_IO_PROTOCOL>(&PciIo, Pci);
  Load();
  ASSERT_SUCCESS(Start(0));
  EXPECT_EQ(Start(1), EFI_ABORTED);
  ASSERT_SUCCESS(Start(2));
  // Port 0 has a static address, so the single run belongs to port 2.
  EXPECT_EQ(Script.DhcpRuns, 1);

  // The structures start at byte 48, behind the table's header, and each begins on an 8-byte
  // boundary. The control structure takes 48 to 66, the initiator 72 to 146, the first NIC 152 to
  // 254 and its target 256 to 310. The second pair follows at 312 and 416.
  const Bytes Table = Ibft();
  // The table keeps this size however many ports it lists: structures grow from the front, texts
  // from the end.
  ASSERT_EQ(Table.size(), 2048);
  // The sum is kept in a UINT8 and wraps at 256, so a correct checksum byte brings it to 0.
  EXPECT_EQ(std::accumulate(Table.begin(), Table.end(), UINT8{0}), 0) << "checksum";
  EXPECT_EQ(Table[8], 1) << "revision";
  // The control structure, with room for two ports.
  EXPECT_EQ(Bytes(&Table[48], &Table[66]), (Bytes{1, 1, 18, 0, 0, 0, 0, 0, 72, 0, 152, 0, 0, 1, 56, 1, 160, 1}));
  // The initiator, whose name is the first text from the end.
  EXPECT_EQ(Bytes(&Table[72], &Table[78]), (Bytes{2, 1, 74, 0, 0, 3}));
  const std::string Initiator = kDoubleInitiatorName;
  EXPECT_EQ(TextAt(Table, 72 + 70), Initiator);
  // The name and its NUL take the last bytes of the table.
  EXPECT_EQ(Number(&Table[72 + 72], 2), 2048 - Initiator.size() - 1);

  struct Nic {
    // At is where the structure begins in the table and Index its place among the listed ports.
    // Origin is 1 for a static address and 3 for one from DHCP.
    UINTN At;
    UINT8 Index;
    UINT32 Address;
    UINT8 Prefix, Origin;
    UINT32 Gateway, Dns1, Dns2, Dhcp;
    UINT8 LastMacByte;
  };
  for (const auto& [At, Index, Address, Prefix, Origin, Gateway, Dns1, Dns2, Dhcp, LastMacByte] :
       {Nic{152, 0, 0x0A000002, 24, 1, 0x0A0000FE, 0, 0, 0, 0x56},
        Nic{312, 1, 0xC0A80164, 16, 3, 0xC0A80001, 0xC0A80002, 0xC0A80003, 0xC0A80004, 0x58}}) {
    EXPECT_EQ(Bytes(&Table[At], &Table[At + 6]), (Bytes{3, 1, 102, 0, Index, 7})) << At;
    EXPECT_EQ(Bytes(&Table[At + 6], &Table[At + 22]), Mapped(Address)) << At;
    EXPECT_EQ(Table[At + 22], Prefix) << At;
    EXPECT_EQ(Table[At + 23], Origin) << At;
    EXPECT_EQ(Bytes(&Table[At + 24], &Table[At + 40]), Mapped(Gateway)) << At;
    EXPECT_EQ(Bytes(&Table[At + 40], &Table[At + 56]), Mapped(Dns1)) << At;
    EXPECT_EQ(Bytes(&Table[At + 56], &Table[At + 72]), Mapped(Dns2)) << At;
    EXPECT_EQ(Bytes(&Table[At + 72], &Table[At + 88]), Mapped(Dhcp)) << At;
    EXPECT_EQ(Number(&Table[At + 88], 2), 0) << "VLAN";
    EXPECT_EQ(Bytes(&Table[At + 90], &Table[At + 96]), (Bytes{0x52, 0x54, 0x00, 0x12, 0x34, LastMacByte})) << At;
    // The bus goes into the high byte, the device into the next five bits and the function into
    // the low three: 512 + 24 + 1 = 537.
    EXPECT_EQ(Number(&Table[At + 96], 2), 2 * 256 + 3 * 8 + 1) << "bus, device and function";
  }

  // Targets: the first logs in by one-way CHAP, so it names the CHAP name and secret but no reverse ones.
  for (const UINTN At : {256u, 416u}) {
    // The second target belongs to port 2, which uses no CHAP, so its CHAP type is 0 and its name
    // and secret are empty.
    const bool First = At == 256;
    EXPECT_EQ(Bytes(&Table[At], &Table[At + 6]), (Bytes{4, 1, 54, 0, static_cast<UINT8>(First ? 0 : 1), 3})) << At;
    EXPECT_EQ(Bytes(&Table[At + 6], &Table[At + 22]), Mapped(0x0A000001)) << At;
    EXPECT_EQ(Number(&Table[At + 22], 2), 3260) << At;
    EXPECT_EQ(Bytes(&Table[At + 24], &Table[At + 32]), Bytes(kBootLun, kBootLun + 8)) << At;
    EXPECT_EQ(Table[At + 32], First ? 1 : 0) << "CHAP";
    // Links the target to its NIC by the index in the table, not by the number of the port.
    EXPECT_EQ(Table[At + 33], First ? 0 : 1) << "NIC";
    EXPECT_EQ(TextAt(Table, At + 34), "iqn.2026-12.com.example:disk") << At;
    EXPECT_EQ(TextAt(Table, At + 38), First ? "initiator" : "") << At;
    EXPECT_EQ(TextAt(Table, At + 42), First ? "secret123456" : "") << At;
    // The fields of the reverse name and the reverse secret, four bytes each, are zero in length
    // and offset for both targets.
    EXPECT_EQ(Bytes(&Table[At + 46], &Table[At + 54]), Bytes(8, 0)) << At;
  }
  // The texts lie one below the other, from the end down.
  EXPECT_EQ(Number(&Table[256 + 36], 2) + 29, Number(&Table[72 + 72], 2));
  // The CHAP name has 9 characters and a NUL, so it begins 10 bytes below the target name. That in
  // turn lies 29 bytes below the initiator's name, for 28 characters and a NUL.
  EXPECT_EQ(Number(&Table[256 + 40], 2) + 10, Number(&Table[256 + 36], 2));

  // Stopped ports are dropped from the table, and with the last the table goes.
  ASSERT_SUCCESS(Stop(0));
  const Bytes Fewer = Ibft();
  ASSERT_EQ(Fewer.size(), 2048);
  // The control structure still has room for two ports, so the second NIC offset is there but
  // zero.
  EXPECT_EQ(Number(&Fewer[48 + 14], 2), 0) << "one port";
  // The port that is left has moved up into the first place, as its MAC address at the first NIC
  // shows.
  EXPECT_EQ(Bytes(&Fewer[152 + 90], &Fewer[152 + 96]), (Bytes{0x52, 0x54, 0x00, 0x12, 0x34, 0x58}));
  StopAll();
  EXPECT_TRUE(Ibft().empty());
  // PciIo and Function are local to the test, so the handle must let go of them before it returns.
  gBS->UninstallProtocolInterface(Pci, &EFI_PCI_IO_PROTOCOL::Guid, &PciIo);
  gBS->UninstallProtocolInterface(Pci, &EFI_DEVICE_PATH_PROTOCOL::Guid, Function.Raw());
}

TEST_F(DiskreachDriver, APortThatDoesNotFitIsLeftOutWhole) {
  const std::string Long = "iqn." + std::string(219, 'a');
  // Its texts with their NULs take 224 + 127 + 17 + 127 + 17 = 512 bytes. Two such ports fit and
  // the third does not, but the small port after it needs just 29 bytes for its target name.
  const PortSetup Large{.Target = Long,
                        .Chap = 2,
                        .ChapName = std::string(126, 'n'),
                        .ChapSecret = std::string(16, 's'),
                        .ReverseName = std::string(126, 'r'),
                        .ReverseSecret = std::string(16, 't')};
  for (unsigned Index = 0; Index < 3; ++Index)
    Store(Index, Large);
  Store(3, {});
  Load();
  // Start succeeds for the third port as well: being left out of the table is no error for the
  // port itself.
  for (unsigned Index = 0; Index < 4; ++Index)
    ASSERT_SUCCESS(Start(Index));

  const Bytes Table = Ibft();
  ASSERT_EQ(Table.size(), 2048);
  EXPECT_EQ(std::accumulate(Table.begin(), Table.end(), UINT8{0}), 0);
  EXPECT_EQ(Number(&Table[50], 2), 22) << "three ports";
  EXPECT_EQ(Number(&Table[56], 2), 72);
  // The third port, whose address ends in 58, is missing, and the fourth takes its place.
  const UINT8 LastMacBytes[] = {0x56, 0x57, 0x59};
  for (UINT8 Index = 0; Index < 3; ++Index) {
    // The control structure lists a NIC offset and a target offset for each port, two bytes each,
    // from byte 58 on.
    const UINT32 Nic = Number(&Table[58 + 4 * Index], 2), Target = Number(&Table[60 + 4 * Index], 2);
    EXPECT_EQ(Nic, 152 + 160 * Index);
    EXPECT_EQ(Target, Nic + 104);
    // The index counts the listed ports without a gap, so the fourth port has index 2 here.
    EXPECT_EQ(Table[Nic + 4], Index);
    EXPECT_EQ(Table[Nic + 95], LastMacBytes[Index]);
    EXPECT_EQ(TextAt(Table, Target + 34), Index < 2 ? Long : "iqn.2026-12.com.example:disk");
    EXPECT_EQ(TextAt(Table, Target + 50), Index < 2 ? std::string(16, 't') : "");
  }
}

// The control structure has room for two ports at the least, then grows by one pair of offsets for each; the
// initiator follows it on an 8-byte boundary, and each port's NIC and target follow the initiator.
TEST_F(DiskreachDriver, TheStructuresMakeRoomForEachPort) {
  // With four ports the control structure has 18 + 2 * 4 = 26 bytes and ends at 74, so the
  // initiator moves to 80. Its 74 bytes end at 154, which puts the first NIC at 160. One port
  // gives the same layout as two.
  const struct {
    unsigned Ports;
    UINT16 ControlLength, Initiator, FirstNic;
  } Cases[] = {{1, 18, 72, 152}, {2, 18, 72, 152}, {4, 26, 80, 160}};
  for (unsigned Index = 0; Index < 4; ++Index)
    Store(Index, {});
  Load();
  // Ports is the count of the case here and hides the fixture's handles. Start still uses the
  // handles, as it is a member of the fixture.
  for (const auto& [Ports, ControlLength, Initiator, FirstNic] : Cases) {
    for (unsigned Index = 0; Index < Ports; ++Index)
      ASSERT_SUCCESS(Start(Index));
    const Bytes Table = Ibft();
    ASSERT_EQ(Table.size(), 2048) << Ports;
    EXPECT_EQ(Number(&Table[50], 2), ControlLength) << Ports;
    EXPECT_EQ(Number(&Table[56], 2), Initiator) << Ports;
    EXPECT_EQ(Table[Initiator], 2) << Ports;
    // With a single port the second pair of offsets is checked too: it exists and must be zero.
    for (unsigned Index = 0; Index < std::max(Ports, 2u); ++Index) {
      const UINT32 Nic = Number(&Table[58 + 4 * Index], 2), Target = Number(&Table[60 + 4 * Index], 2);
      EXPECT_EQ(Nic, Index < Ports ? FirstNic + 160 * Index : 0) << Ports << " " << Index;
      EXPECT_EQ(Target, Index < Ports ? Nic + 104 : 0) << Ports << " " << Index;
      if (Index < Ports)
        EXPECT_EQ(Bytes(&Table[Nic], &Table[Nic + 5]), (Bytes{3, 1, 102, 0, static_cast<UINT8>(Index)})) << Ports;
    }
    StopAll();
  }
}

// Three ports take the structures to byte 630 and their texts down to it: a port fits to the last byte, or is left
// out for one byte more.
TEST_F(DiskreachDriver, APortFitsToTheLastByte) {
  const std::string Long = "iqn." + std::string(219, 'a');
  // Builds a port with mutual CHAP whose size is set by the lengths of the two names. The texts
  // take 224 + 17 + 17 bytes, plus each name and its NUL.
  const auto Mutual = [&Long](UINTN Name, UINTN ReverseName) {
    return PortSetup{.Target = Long,
                     .Chap = 2,
                     .ChapName = std::string(Name, 'n'),
                     .ChapSecret = std::string(16, 's'),
                     .ReverseName = std::string(ReverseName, 'r'),
                     .ReverseSecret = std::string(16, 't')};
  };
  // The initiator's name and two ports of 512 bytes of texts each leave 362 bytes for the third.
  const struct {
    UINTN ReverseName;
    bool Listed;
  } Cases[] = {{51, true}, {52, false}};
  Load();
  for (const auto& [ReverseName, Listed] : Cases) {
    Store(0, Mutual(126, 126));
    Store(1, Mutual(126, 126));
    // With 51 characters in each name the third port needs 224 + 52 + 17 + 52 + 17 = 362 bytes,
    // exactly what is left. One more character in the reverse name makes it 363.
    Store(2, Mutual(51, ReverseName));
    for (unsigned Index = 0; Index < 3; ++Index)
      ASSERT_SUCCESS(Start(Index));
    const Bytes Table = Ibft();
    ASSERT_EQ(Table.size(), 2048);
    EXPECT_EQ(std::accumulate(Table.begin(), Table.end(), UINT8{0}), 0);
    // A port that is left out takes no room in the control structure either, which then stays at
    // the length for two.
    EXPECT_EQ(Number(&Table[50], 2), Listed ? 22 : 18) << ReverseName;
    if (Listed) {
      // Byte 66 holds the third NIC offset: 152 + 2 * 160 = 472. Its target begins 104 bytes later
      // at 576 and ends at 630.
      EXPECT_EQ(Number(&Table[66], 2), 472);
      EXPECT_EQ(TextAt(Table, 576 + 46), std::string(51, 'r'));
      EXPECT_EQ(Number(&Table[576 + 52], 2), 630) << "the last text placed begins where the structures end";
    }
    StopAll();
  }
}

// Boot services end: each session is halted and keeps its records, which Stop takes away if boot services stay.
TEST_F(DiskreachDriver, LeavingBootServicesHaltsTheSessionsAndKeepsTheirRecords) {
  Store(0, {});
  Store(1, {});
  Load();
  ASSERT_SUCCESS(Start(0));
  ASSERT_SUCCESS(Start(1));
  const Usage Before = InUse();
  EFI_EVENT Exit = nullptr;
  // Signalling one event of this group signals the others in it, so the driver's handler runs
  // while boot services stay up and the test can look at the result. The empty function is there
  // because an event of this type needs one.
  ASSERT_SUCCESS(gBS->CreateEventEx(
      EVT_NOTIFY_SIGNAL, TPL_CALLBACK, [](EFI_EVENT, void*) {}, nullptr, &EFI_EVENT_GROUP_EXIT_BOOT_SERVICES, &Exit));
  ASSERT_SUCCESS(gBS->SignalEvent(Exit));
  // The event must be closed before the usage is compared, or it would itself count as a
  // difference.
  gBS->CloseEvent(Exit);
  EXPECT_EQ(Script.Halts, 2);
  EXPECT_EQ(Script.Teardowns, 0);
  EXPECT_EQ(InUse(), Before) << "nothing is freed, closed or uninstalled";
  EXPECT_EQ(Ibft().size(), 2048) << "the table is for the operating system";
  StopAll();
  EXPECT_EQ(Script.Teardowns, 2) << "Stop takes the connections that were kept";
}

// What Start made, Stop takes away, and Start can make it again; unloading takes the rest.
TEST_F(DiskreachDriver, StopAndUnloadLeaveNothingBehind) {
  Store(0, {});
  Load();
  ASSERT_SUCCESS(Start(0));
  StopAll();
  // The measure is taken after one full round of Start and Stop, so that whatever the first round
  // leaves in place for good is part of it.
  const Usage Before = InUse();
  ASSERT_SUCCESS(Start(0));
  EFI_HANDLE Child = nullptr;
  ASSERT_NE(PassThru(&Child), nullptr);
  // Port 1 is no child of this controller, so the request is refused, and the port must stay as it
  // was: both of its children are still in use afterwards.
  EXPECT_EQ(Binding()->Stop(Binding(), UsedChildren().front(), 1, &Ports[1]), EFI_DEVICE_ERROR);
  const auto Used = UsedChildren();
  EXPECT_EQ(Used.size(), 2) << "the port's child and the connection's";
  // Stopping through the other of the two children must release the whole port too, with its
  // pass-thru, marker and session.
  ASSERT_SUCCESS(gBS->DisconnectController(Used.back(), Image, nullptr));
  EXPECT_EQ(PassThru(), nullptr);
  EXPECT_FALSE(HasProtocol(Ports[0], kMarker));
  // One teardown for each of the two rounds so far.
  EXPECT_EQ(Script.Teardowns, 2);
  EXPECT_EQ(InUse(), Before);
  // This time the firmware's own connect path starts the port, to show that a stopped port can be
  // used again.
  ASSERT_SUCCESS(gBS->ConnectController(Ports[0], nullptr, nullptr, TRUE));
  EXPECT_NE(PassThru(), nullptr);
  EXPECT_EQ(Ibft().size(), 2048);
  // The port is still started here, so unloading has to stop it first and then remove the table,
  // the form and the initiator name protocol.
  ASSERT_SUCCESS(gBS->UnloadImage(Image));
  EXPECT_EQ(PassThru(), nullptr);
  EXPECT_TRUE(Ibft().empty());
  EXPECT_FALSE(Script.FormPublished);
  EXPECT_FALSE(Find<EFI_ISCSI_INITIATOR_NAME_PROTOCOL>());
}

}  // namespace
