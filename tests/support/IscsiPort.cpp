// The stored forms of a port's iSCSI settings.
#include "tests/support/IscsiPort.h"

#include <stdexcept>

#include "lib/base/DevicePath.h"
#include "lib/base/Services.h"
#include "platform/host/HostFile.h"
#include "platform/host/Unicode.h"
#include "tests/support/Printers.h"

namespace {

// Turns a port's iSCSI settings into the byte records kept in variables. SettingsBytes and
// ChapBytes fill zeroed records at fixed offsets; Store writes them through the runtime services,
// and SetvarLines spells the same variables as Shell commands. FindIscsiDisk goes the other way
// and looks for the disk that a connection has produced.
constexpr UINT32 kStoredAttributes = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;
constexpr size_t kSettingsSize = 259;
constexpr size_t kChapSize = 289;
// The width includes the NUL: the name starts at 15 and its field ends at 239, where the target's
// address begins.
constexpr size_t kNameField = 224;
constexpr size_t kChapNameField = 127;
constexpr size_t kChapSecretField = 17;

using Bytes = std::vector<UINT8>;

// A text in a field of its own width, NUL-padded. One that leaves no room for the NUL is a mistake of the test's.
void Put(Bytes& Record, size_t Offset, const std::string& Text, size_t Width) {
  // A secret of 16 characters fits its field of 17; one of 17 would leave no NUL.
  if (Text.size() >= Width)
    throw std::invalid_argument("no room for " + Text);
  std::copy(Text.begin(), Text.end(), Record.begin() + static_cast<ptrdiff_t>(Offset));
}

template <size_t Size>
void Put(Bytes& Record, size_t Offset, const std::array<UINT8, Size>& Field) {
  std::copy(Field.begin(), Field.end(), Record.begin() + static_cast<ptrdiff_t>(Offset));
}

void Write(const std::string& Name, const EFI_GUID& Vendor, const Bytes& Data) {
  std::u16string WideName = ToUcs2(Name);
  const EFI_STATUS Status =
      gRT->SetVariable(WideName.data(), &Vendor, kStoredAttributes, Data.size(), const_cast<UINT8*>(Data.data()));
  if (EFI_ERROR(Status))
    throw std::runtime_error("storing " + Name + ": " + StatusText(Status));
}

std::string SetvarLine(const std::string& Name, const EFI_GUID& Vendor, const Bytes& Data) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string Line = "setvar " + Name + " -guid " + GuidText(Vendor) + " -bs -nv =H";
  // The high half of the byte comes first, so 0xAF becomes AF.
  for (const UINT8 Byte : Data)
    Line += {kDigits[Byte >> 4], kDigits[Byte & 15]};
  return Line + '\n';
}

}  // namespace

Bytes IscsiPortSetup::SettingsBytes() const {
  Bytes Record(kSettingsSize);
  Record[0] = Enabled;
  Record[1] = InitiatorByDhcp;
  Put(Record, 2, InitiatorAddress);
  Put(Record, 6, SubnetMask);
  Put(Record, 10, Gateway);
  Record[14] = TargetByDhcp;
  Put(Record, 15, TargetName, kNameField);
  Put(Record, 239, TargetAddress);
  // The low byte goes first: port 3260, 0x0CBC, is stored as BC 0C.
  Record[243] = static_cast<UINT8>(TargetPort);
  Record[244] = static_cast<UINT8>(TargetPort >> 8);
  Put(Record, 245, BootLun);
  Put(Record, 253, Isid);
  return Record;
}

Bytes IscsiPortSetup::ChapBytes() const {
  // The fields follow each other without a gap: 1 + 127 = 128, + 17 = 145, + 127 = 272, + 17 =
  // 289, the size of the record.
  Bytes Record(kChapSize);
  Record[0] = Chap;
  Put(Record, 1, ChapName, kChapNameField);
  Put(Record, 128, ChapSecret, kChapSecretField);
  Put(Record, 145, ReverseChapName, kChapNameField);
  Put(Record, 272, ReverseChapSecret, kChapSecretField);
  return Record;
}

void IscsiPortSetup::Store(const std::string& MacText) const {
  Bytes Name(InitiatorName.begin(), InitiatorName.end());
  // The stored name includes its terminating NUL.
  Name.push_back(0);
  Write("I_NAME", kSettingsVendor, Name);
  Write(MacText, kSettingsVendor, SettingsBytes());
  Write(MacText, kChapVendor, ChapBytes());
}

std::string IscsiPortSetup::SetvarLines(const std::string& MacText) const {
  Bytes Name(InitiatorName.begin(), InitiatorName.end());
  Name.push_back(0);
  return SetvarLine("I_NAME", kSettingsVendor, Name) + SetvarLine(MacText, kSettingsVendor, SettingsBytes()) +
         SetvarLine(MacText, kChapVendor, ChapBytes());
}

EFI_BLOCK_IO_PROTOCOL* FindIscsiDisk() {
  UINTN Count = 0;
  EFI_HANDLE* Handles = nullptr;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &EFI_BLOCK_IO_PROTOCOL::Guid, nullptr, &Count, &Handles)))
    return nullptr;
  EFI_BLOCK_IO_PROTOCOL* Found = nullptr;
  for (UINTN Index = 0; Index < Count && !Found; ++Index) {
    void* BlockIo = nullptr;
    gBS->HandleProtocol(Handles[Index], &EFI_BLOCK_IO_PROTOCOL::Guid, &BlockIo);
    // A partition's device path also contains the iSCSI node of its disk, so the node alone is not
    // enough and partitions are ruled out by their media.
    for (const DevicePathNode Node : PlatDevicePathFromHandle(Handles[Index]))
      if (Node.Is<ISCSI_DEVICE_PATH>() && !static_cast<EFI_BLOCK_IO_PROTOCOL*>(BlockIo)->Media->LogicalPartition)
        Found = static_cast<EFI_BLOCK_IO_PROTOCOL*>(BlockIo);
  }
  // The handle buffer belongs to the caller and is freed here; the protocol found belongs to its
  // handle and outlives it.
  gBS->FreePool(Handles);
  return Found;
}
