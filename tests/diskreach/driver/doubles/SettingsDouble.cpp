// Settings read from the variables that the test wrote, named by the interface's MAC text, and a form that only
// counts its ports.
#include "diskreach/config/Config.h"
#include "lib/base/Protocol.h"
#include "lib/base/Variable.h"
#include "lib/net/Interface.h"
#include "tests/diskreach/driver/doubles/IscsiDoubles.h"

namespace {

// Shared by whatever runs without an installed script. Nothing here resets it, so its counts carry
// on from one use to the next.
IscsiDoubleScript mUntold;

// A nullptr marks a free place.
EFI_HANDLE mFormPorts[8];

EFI_STATUS GetName(EFI_ISCSI_INITIATOR_NAME_PROTOCOL*, UINTN* Size, void* Buffer) {
  if (Size == nullptr || Buffer == nullptr)
    return EFI_INVALID_PARAMETER;
  // A buffer that is too short gets no text, just the size to come back with, which counts the
  // closing NUL.
  if (*Size < sizeof(kDoubleInitiatorName)) {
    *Size = sizeof(kDoubleInitiatorName);
    return EFI_BUFFER_TOO_SMALL;
  }
  *Size = sizeof(kDoubleInitiatorName);
  PlatMemCopy(Buffer, kDoubleInitiatorName, sizeof(kDoubleInitiatorName));
  return EFI_SUCCESS;
}

}  // namespace

// The test's script, or one that answers as a good target would when there is none.
IscsiDoubleScript& Script() {
  // Looked up anew on every call and returned by reference, so the counts land in the test's own
  // object.
  const auto Installed = LocateProtocol<IscsiDoubleScript>();
  return Installed ? **Installed : mUntold;
}

EFI_ISCSI_INITIATOR_NAME_PROTOCOL gIscsiInitiatorName{GetName, kUnsupported};

Result<IscsiPortIdentity> ReadPortIdentity(EFI_HANDLE Controller) {
  const HardwareAddress Mac = TRY(ReadMacAddress(Controller));
  IscsiPortIdentity Port{
      .Mac = Mac.Address, .MacLength = static_cast<UINT8>(Mac.Size), .VlanId = ReadVlanId(Controller)};
  // This text is the variable name for both reads below; the vendor GUID alone tells the settings
  // from the CHAP secrets.
  Port.MacText = TRY(FormatMacString(Controller));
  return Port;
}

Result<IscsiPortSettings> ReadPortSettings(const IscsiPortIdentity& Port) {
  return ReadVariable<IscsiPortSettings>(Port.MacText.CStr(), kIscsiSettingsVendor);
}

Result<IscsiChapSettings> ReadChapSettings(const IscsiPortIdentity& Port) {
  return ReadVariable<IscsiChapSettings>(Port.MacText.CStr(), kIscsiChapVendor);
}

EFI_STATUS PublishIscsiForm(EFI_HANDLE) {
  Script().FormPublished = TRUE;
  return EFI_SUCCESS;
}

EFI_STATUS WithdrawIscsiForm() {
  for (EFI_HANDLE& Listed : mFormPorts)
    Listed = nullptr;
  Script().FormPorts = 0;
  Script().FormPublished = FALSE;
  return EFI_SUCCESS;
}

EFI_STATUS RefreshPortList(EFI_HANDLE Controller, bool Add) {
  UINT32 Count = 0;
  for (EFI_HANDLE& Listed : mFormPorts) {
    if (Listed == Controller && !Add)
      Listed = nullptr;
    else if (Listed == nullptr && Add) {
      Listed = Controller;
      // Ends the adding at the first free place. Without it one controller would fill an empty
      // list, and Count would be 8 instead of 1.
      Add = false;
    }
    Count += Listed != nullptr;
  }
  Script().FormPorts = Count;
  return EFI_SUCCESS;
}

UINT8 CountSubnetPrefixBits(EFI_IPv4_ADDRESS Mask) {
  // The cast comes before the shift because a first byte of 255 shifted by 24 does not fit an int.
  const UINT32 Bits = static_cast<UINT32>(Mask.Addr[0]) << 24 | Mask.Addr[1] << 16 | Mask.Addr[2] << 8 | Mask.Addr[3];
  const auto Length = static_cast<UINT8>(std::countl_one(Bits));
  return Bits == (Length == 0 ? 0 : ~UINT32{0} << (32 - Length)) ? Length : 0;
}

EFI_STATUS ConfigureByDhcp(EFI_HANDLE, EFI_HANDLE, IscsiSessionConfig& Config) {
  IscsiDoubleScript& Told = Script();
  ++Told.DhcpRuns;
  // A scripted failure leaves Config as it was, though the run has been counted.
  TRY(Told.DhcpStatus);
  Config.Settings.InitiatorAddress = Told.DhcpAddress;
  Config.Settings.SubnetMask = Told.DhcpMask;
  Config.Settings.Gateway = Told.DhcpGateway;
  Config.PrimaryDns = Told.DhcpDns[0];
  Config.SecondaryDns = Told.DhcpDns[1];
  Config.DhcpServer = Told.DhcpServer;
  return EFI_SUCCESS;
}
