// A port's identity and its two variables. Anyone may have written the variables, so their sizes are exact and their
// texts are terminated here, before anything reads them.
#include "diskreach/config/PortStore.h"

#include "diskreach/config/TextForms.h"
#include "lib/base/Variable.h"
#include "lib/net/Address.h"
#include "lib/net/Interface.h"

namespace {

constexpr UINT8 kIsidTypeBits = 0xC0;  // The ISID's type, OUI format (RFC 7143, 10.12.5).

template <UINTN Capacity>
void Terminate(CHAR8 (&Field)[Capacity]) {
  Field[Capacity - 1] = 0;
}

// The variable's former content, to be put back should the next write fail.
struct Former {
  Result<Buffer> Data;

  EFI_STATUS Restore(const CHAR16* Name, const EFI_GUID& Vendor) const {
    if (Data)
      return WriteVariable(Name, Vendor, kIscsiVariableAttributes, *Data);
    return Data.error() == EFI_NOT_FOUND ? DeleteVariable(Name, Vendor) : Data.error();
  }
};

}  // namespace

Result<IscsiPortIdentity> ReadPortIdentity(EFI_HANDLE Controller) {
  const HardwareAddress Mac = TRY(ReadMacAddress(Controller));
  IscsiPortIdentity Port{
      .Mac = Mac.Address, .MacLength = static_cast<UINT8>(Mac.Size), .VlanId = ReadVlanId(Controller)};
  Port.MacText = TRY(FormatPortName(Mac.Bytes(), Port.VlanId));
  return Port;
}

Result<IscsiPortSettings> ReadPortSettings(const IscsiPortIdentity& Port) {
  IscsiPortSettings Settings = TRY(ReadVariable<IscsiPortSettings>(Port.MacText.CStr(), kIscsiSettingsVendor));
  Terminate(Settings.TargetName);
  return Settings;
}

Result<IscsiChapSettings> ReadChapSettings(const IscsiPortIdentity& Port) {
  IscsiChapSettings Chap = TRY(ReadVariable<IscsiChapSettings>(Port.MacText.CStr(), kIscsiChapVendor));
  Terminate(Chap.CHAPName);
  Terminate(Chap.CHAPSecret);
  Terminate(Chap.ReverseCHAPName);
  Terminate(Chap.ReverseCHAPSecret);
  return Chap;
}

IscsiPortSettings DefaultPortSettings(const IscsiPortIdentity& Port) {
  IscsiPortSettings Settings{};
  PlatMemCopy(Settings.Isid, Port.Mac.Addr, std::min<UINTN>(Port.MacLength, sizeof(Settings.Isid)));
  Settings.Isid[0] &= ~kIsidTypeBits;
  return Settings;
}

EFI_STATUS WritePortVariables(const IscsiPortIdentity& Port, const IscsiPortSettings& Settings,
                              const IscsiChapSettings& Chap) {
  const CHAR16* const Name = Port.MacText.CStr();
  const Former Before{PlatVariableReadAlloc(Name, kIscsiSettingsVendor)};
  if (!Before.Data && Before.Data.error() != EFI_NOT_FOUND)
    return Before.Data.error();
  TRY(WriteVariable(Name, kIscsiSettingsVendor, kIscsiVariableAttributes, BytesOf(Settings)));
  if (const EFI_STATUS Status = WriteVariable(Name, kIscsiChapVendor, kIscsiVariableAttributes, BytesOf(Chap));
      EFI_ERROR(Status)) {
    Before.Restore(Name, kIscsiSettingsVendor);
    return Status;
  }
  return EFI_SUCCESS;
}

void DeletePortVariables(TextView PortName) {
  const Text Name(PortName);
  if (EFI_ERROR(Name.Status()))
    return;
  DeleteVariable(Name.CStr(), kIscsiSettingsVendor);
  DeleteVariable(Name.CStr(), kIscsiChapVendor);
}

UINT8 CountSubnetPrefixBits(EFI_IPv4_ADDRESS Mask) {
  const UINT8 Length = MaskPrefixLength(ToHostOrder(Mask));
  return Length == kNotAMask ? 0 : Length;
}
