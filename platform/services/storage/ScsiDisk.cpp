// Block I/O over SCSI commands: INQUIRY and READ CAPACITY to learn the disk, READ and WRITE (10 or 16) to use it.
#include "platform/services/storage/ScsiDisk.h"

#include "lib/base/Reader.h"
#include "platform/services/storage/ScsiCommands.h"

namespace {

// Drives one SCSI unit through a pass-thru protocol and offers it as a block device. Probe has to
// succeed before Publish, since it fills in the media data by which requests are checked and
// divided. Reads and writes go from CheckRequest to Transfer, which builds a Command for each
// piece. Run repeats a command whose failure is a passing one, and RunOnce sends it and turns
// adapter status, target status and sense data into one EFI status. The sense data and the length
// moved come back in the Command.
constexpr UINT64 kCommandTimeout = 30 * 10'000'000ULL;  // 30 seconds, in 100 ns.
constexpr int kMostAttempts = 3;                        // A unit attention or a becoming-ready answer is tried again.
constexpr UINTN kMostBytesPerCommand = 1024 * 1024;
constexpr UINT32 kMostBlocks10 = MAX_UINT16;
constexpr UINT32 kLargestBlockSize = 64 * 1024;
// A pass-thru that has no room for a command yet is asked again after a nap, for as long as a command may take.
constexpr UINTN kBusyNapMicroseconds = 10'000;
// Dividing by 10 turns units of 100 ns into microseconds: 300,000,000 / 10 / 10,000 makes 3000
// naps of 10 ms, which is 30 seconds again.
constexpr UINTN kMostBusyNaps = kCommandTimeout / 10 / kBusyNapMicroseconds;

// Puts the unit's sense data into the fixed form, whichever form it came in (SPC-4 4.5), with what was not sent
// zero. False when none can be read from it: too short, or of a form that is not sense data.
bool NormaliseSense(ScsiSense& Sense, UINTN Length) {
  // Raw is a view of Sense itself, so clearing its tail clears the fields that were not sent.
  // Length is limited first, because the reported length may exceed the 14 bytes kept here.
  const ByteSpan Raw = BytesOf(Sense);
  Length = std::min(Length, Raw.size());
  PlatMemZero(Raw.data() + Length, Raw.size() - Length);
  // The top bit is not part of the form, so 0xF0 counts as 0x70.
  const UINT8 Form = Sense.ResponseCode & 0x7F;
  // The key is byte 2, so at least three bytes must have arrived.
  if ((Form == 0x70 || Form == 0x71) && Length > offsetof(ScsiSense, SenseKey))
    return true;
  // Raw still shows the old bytes while the new value is built, because the assignment comes after
  // that. Subtracting 2 gives the matching fixed form. For example, 72 06 29 00 becomes form 0x70
  // with key 6, code 0x29 and qualifier 0.
  if ((Form == 0x72 || Form == 0x73) && Length >= 4) {
    // Descriptor sense: the key, its code and qualifier lie in bytes 1 to 3.
    Sense = {.ResponseCode = static_cast<UINT8>(Form - 2),
             .SenseKey = Raw[1],
             .AdditionalSenseCode = Raw[2],
             .Qualifier = Raw[3]};
    return true;
  }
  Sense = {};
  return false;
}

}  // namespace

// One command together with the outcome of its latest run. Data is borrowed, so the buffer must
// outlive the command. RunOnce writes Transferred and Sense.
struct ScsiDisk::Command {
  UINT8 Cdb[16];
  UINT8 CdbLength;
  UINT8 Direction;
  UINT8* Data;
  UINT32 Length;
  UINT32 Transferred = 0;
  ScsiSense Sense{};

  // Takes a CDB struct of any length up to 16 bytes. It is copied to the front of the zeroed
  // array, and CdbLength keeps its real size for the packet.
  template <class Cdb>
  Command(const Cdb& Block, UINT8 DataDirection, UINT8* Bytes, UINT32 Size)
      : Cdb{}, CdbLength(sizeof(Block)), Direction(DataDirection), Data(Bytes), Length(Size) {
    static_assert(sizeof(Block) <= sizeof(this->Cdb));
    PlatMemCopy(this->Cdb, &Block, sizeof(Block));
  }
};

ScsiDisk::ScsiDisk(EFI_EXT_SCSI_PASS_THRU_PROTOCOL& PassThru, const UINT8* Target, UINT64 Lun)
    : EFI_BLOCK_IO_PROTOCOL{.Revision = EFI_BLOCK_IO_PROTOCOL_REVISION3,
                            .Media = &mMedia,
                            .Reset = Method<&ScsiDisk::Reset>,
                            .ReadBlocks = Method<&ScsiDisk::ReadBlocks>,
                            .WriteBlocks = Method<&ScsiDisk::WriteBlocks>,
                            .FlushBlocks = Method<&ScsiDisk::FlushBlocks>},
      mPassThru(PassThru),
      mLun(Lun) {
  // The target is copied in full, so Target must point to at least sizeof(mTarget) bytes, but need
  // not outlive this call.
  PlatMemCopy(mTarget, Target, sizeof(mTarget));
}

ScsiDisk::Identity::Identity()
    : EFI_DISK_INFO_PROTOCOL{.Interface = EFI_DISK_INFO_SCSI_INTERFACE_GUID,
                             .Inquiry = Method<&Identity::Inquiry>,
                             .Identify = Method<&Identity::Identify>,
                             .SenseData = Method<&Identity::SenseData>,
                             .WhichIde = kUnsupported} {}

EFI_STATUS ScsiDisk::Identity::Inquiry(void* Buffer, UINT32* Size) {
  if (Size == nullptr)
    return EFI_INVALID_PARAMETER;
  // A caller can ask for the size first: a missing buffer is answered like a short one, with the
  // length that is needed.
  if (*Size < Length || Buffer == nullptr) {
    *Size = Length;
    return EFI_BUFFER_TOO_SMALL;
  }
  PlatMemCopy(Buffer, Data, Length);
  *Size = Length;
  return EFI_SUCCESS;
}

// A SCSI disk has no ATA identity, and keeps no sense data to hand out.
EFI_STATUS ScsiDisk::Identity::Identify(void*, UINT32*) { return EFI_NOT_FOUND; }
EFI_STATUS ScsiDisk::Identity::SenseData(void*, UINT32*, UINT8*) { return EFI_NOT_FOUND; }

EFI_STATUS ScsiDisk::Probe() {
  UINT8* const Answer = mIdentity.Data;
  Command Inquiry(ScsiInquiryCdb{.Operation = kInquiry, .Length = sizeof(mIdentity.Data)},
                  EFI_EXT_SCSI_DATA_DIRECTION_READ, Answer, sizeof(mIdentity.Data));
  TRY(Run(Inquiry));
  // Only what the unit really sent counts, so that Identity::Inquiry hands out nothing beyond it.
  mIdentity.Length = Inquiry.Transferred;
  // The qualifier (the top three bits) says whether a unit is there at all.
  if (Inquiry.Transferred < 1 || Answer[0] != kDirectAccessDevice)
    return EFI_UNSUPPORTED;
  mMedia.RemovableMedia = (Answer[1] & 0x80) != 0;
  mMedia.IoAlign = mPassThru.Mode->IoAlign;

  // TEST UNIT READY also has a six-byte CDB, and everything after its operation code is zero, so
  // the INQUIRY layout serves for it.
  Command Ready(ScsiInquiryCdb{.Operation = kTestUnitReady}, EFI_EXT_SCSI_DATA_DIRECTION_READ, nullptr, 0);
  static_cast<void>(Run(Ready));  // READ CAPACITY tells the same, and answers for it.
  return ReadCapacity();
}

EFI_STATUS ScsiDisk::ReadCapacity() {
  ScsiCapacity10 Short{};
  Command Read10(ScsiCdb10{.Operation = kReadCapacity10}, EFI_EXT_SCSI_DATA_DIRECTION_READ,
                 reinterpret_cast<UINT8*>(&Short), sizeof(Short));
  TRY(Run(Read10));
  // A shorter answer would leave part of the size at zero and pass for a real one.
  if (Read10.Transferred < sizeof(Short))
    return EFI_DEVICE_ERROR;
  UINT64 LastLba = Short.LastLba;
  UINT32 BlockSize = Short.BlockSize;
  mMedia.LogicalBlocksPerPhysicalBlock = 1;
  mMedia.LowestAlignedLba = 0;

  // A disk too large for ten bytes says so with a last block of all ones.
  if (LastLba == MAX_UINT32) {
    ScsiCapacity16 Long{};
    Command Read16(ScsiCdb16{.Operation = kServiceActionIn16, .Flags = kReadCapacity16Action, .Length = sizeof(Long)},
                   EFI_EXT_SCSI_DATA_DIRECTION_READ, reinterpret_cast<UINT8*>(&Long), sizeof(Long));
    TRY(Run(Read16));
    // The last block and the block size, the first 12 bytes, are required. The alignment fields
    // behind them are used only if they arrived as well.
    if (Read16.Transferred < offsetof(ScsiCapacity16, Protection))
      return EFI_DEVICE_ERROR;
    LastLba = Long.LastLba;
    BlockSize = Long.BlockSize;
    if (Read16.Transferred >= offsetof(ScsiCapacity16, Reserved)) {
      // The field is a power of two: an exponent of 3 means 8 logical blocks to a physical one, as
      // on a disk with 512-byte blocks and 4096-byte sectors.
      const UINT8 Exponent = Long.BlocksPerPhysicalExponent & 0x0F;
      mMedia.LogicalBlocksPerPhysicalBlock = Exponent < 16 ? 1U << Exponent : 1;
      mMedia.LowestAlignedLba = Long.LowestAlignedLba & 0x3FFF;
    }
  }
  // CheckRequest and Transfer divide by the block size, so 0 must not get through. The upper limit
  // also means that at least 16 blocks fit into one command.
  if (BlockSize == 0 || BlockSize > kLargestBlockSize || BlockSize % 512 != 0)
    return EFI_UNSUPPORTED;
  mMedia.BlockSize = BlockSize;
  mMedia.LastBlock = LastLba;
  mMedia.MediaPresent = TRUE;
  return EFI_SUCCESS;
}

EFI_STATUS ScsiDisk::Publish(EFI_HANDLE Controller, EFI_HANDLE Driver) {
  EFI_DEVICE_PATH_PROTOCOL* Node = nullptr;
  TRY(mPassThru.BuildDevicePath(&mPassThru, mTarget, mLun, &Node));
  // The node was allocated for the caller, and from here on it is freed on every way out.
  const Owned<EFI_DEVICE_PATH_PROTOCOL> OwnedNode(Node);
  const UINTN Length = DevicePathNode::Length(*Node);
  if (Length < sizeof(EFI_DEVICE_PATH_PROTOCOL))
    return EFI_DEVICE_ERROR;
  mPath = TRY(PlatDevicePathAppendNode(PlatDevicePathFromHandle(Controller),
                                       DevicePathNode({reinterpret_cast<const UINT8*>(Node), Length})));
  // Installing on a null handle creates the disk's own handle. The path therefore comes first, and
  // the protocols after it go on Handle().
  mPathInstalled = TRY(InstalledProtocol::Install<EFI_DEVICE_PATH_PROTOCOL>(nullptr, mPath.Raw()));
  mBlockIoInstalled = TRY(InstalledProtocol::Install<EFI_BLOCK_IO_PROTOCOL>(Handle(), this));
  mIdentityInstalled = TRY(InstalledProtocol::Install<EFI_DISK_INFO_PROTOCOL>(Handle(), &mIdentity));
  // Opening the pass-thru for the child records in the handle database that this disk depends on
  // the controller.
  mParent = TRY(OpenedProtocol<EFI_EXT_SCSI_PASS_THRU_PROTOCOL>::Open(Controller, Driver, Handle(),
                                                                      EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER));
  return EFI_SUCCESS;
}

EFI_STATUS ScsiDisk::Withdraw() {
  // The steps of Publish are undone from the last to the first. If a protocol can't be
  // uninstalled, the sequence stops there and the caller gets the status.
  mParent = {};
  TRY(mIdentityInstalled.Uninstall());
  TRY(mBlockIoInstalled.Uninstall());
  return mPathInstalled.Uninstall();
}

// No command is sent, so success says nothing about the state of the disk.
EFI_STATUS ScsiDisk::Reset(BOOLEAN) { return EFI_SUCCESS; }

EFI_STATUS ScsiDisk::CheckRequest(UINT32 MediaId, EFI_LBA Lba, UINTN BufferSize, const void* Buffer) const {
  if (MediaId != mMedia.MediaId)
    return EFI_MEDIA_CHANGED;
  if (Buffer == nullptr)
    return EFI_INVALID_PARAMETER;
  if (BufferSize % mMedia.BlockSize != 0)
    return EFI_BAD_BUFFER_SIZE;
  const UINT64 Blocks = BufferSize / mMedia.BlockSize;
  // The room is found by subtraction, because Lba + Blocks could wrap round. With a last block of
  // 99, a request at 98 may have two blocks but not three. An empty request at a valid block
  // passes, and Transfer then sends nothing.
  if (Lba > mMedia.LastBlock || Blocks > mMedia.LastBlock - Lba + 1)
    return EFI_INVALID_PARAMETER;
  // An IoAlign of 0 or 1 means that any address will do.
  if (mMedia.IoAlign > 1 && reinterpret_cast<UINTN>(Buffer) % mMedia.IoAlign != 0)
    return EFI_INVALID_PARAMETER;
  return EFI_SUCCESS;
}

EFI_STATUS ScsiDisk::ReadBlocks(UINT32 MediaId, EFI_LBA Lba, UINTN BufferSize, void* Buffer) {
  TRY(CheckRequest(MediaId, Lba, BufferSize, Buffer));
  return Transfer(false, Lba, BufferSize / mMedia.BlockSize, static_cast<UINT8*>(Buffer));
}

EFI_STATUS ScsiDisk::WriteBlocks(UINT32 MediaId, EFI_LBA Lba, UINTN BufferSize, const void* Buffer) {
  TRY(CheckRequest(MediaId, Lba, BufferSize, Buffer));
  if (mMedia.ReadOnly)
    return EFI_WRITE_PROTECTED;
  // Command has one pointer for both directions, hence the cast. For a write, RunOnce passes it on
  // as the packet's output buffer.
  return Transfer(true, Lba, BufferSize / mMedia.BlockSize, static_cast<UINT8*>(const_cast<void*>(Buffer)));
}

EFI_STATUS ScsiDisk::FlushBlocks() {
  // The block address and count stay 0, which in SBC-3 means the whole medium.
  Command Flush(ScsiCdb10{.Operation = kSynchronizeCache10}, EFI_EXT_SCSI_DATA_DIRECTION_READ, nullptr, 0);
  const EFI_STATUS Status = Run(Flush);
  // A disk that has no cache to write back may not know the command.
  if (Status == EFI_DEVICE_ERROR && static_cast<SenseKey>(Flush.Sense.SenseKey & 0x0F) == SenseKey::IllegalRequest)
    return EFI_SUCCESS;
  return Status;
}

// In commands of at most a megabyte; the ten-byte forms while the blocks are within their reach.
EFI_STATUS ScsiDisk::Transfer(bool IsWrite, EFI_LBA Lba, UINTN Blocks, UINT8* Buffer) {
  const UINT8 Direction = IsWrite ? EFI_EXT_SCSI_DATA_DIRECTION_WRITE : EFI_EXT_SCSI_DATA_DIRECTION_READ;
  // With 512-byte blocks this is 2048, so a request for 5000 blocks goes out as 2048, 2048 and
  // 904.
  const UINTN MostBlocks = std::max<UINTN>(1, kMostBytesPerCommand / mMedia.BlockSize);
  while (Blocks != 0) {
    const auto Count = static_cast<UINT32>(std::min(Blocks, MostBlocks));
    const UINT32 Length = Count * mMedia.BlockSize;
    // The last block of the piece decides, not the first: two blocks from 0xFFFFFFFF on already
    // need the 16-byte form.
    const bool FitsTen = Lba + Count - 1 <= MAX_UINT32 && Count <= kMostBlocks10;
    Command Request = FitsTen
                          ? Command(ScsiCdb10{.Operation = IsWrite ? kWrite10 : kRead10,
                                              .Lba = static_cast<UINT32>(Lba),
                                              .Length = static_cast<UINT16>(Count)},
                                    Direction, Buffer, Length)
                          : Command(ScsiCdb16{.Operation = IsWrite ? kWrite16 : kRead16, .Lba = Lba, .Length = Count},
                                    Direction, Buffer, Length);
    TRY(Run(Request));
    // Run can succeed although less was moved, so the length is compared here. Pieces before this
    // one have already been transferred by then.
    if (Request.Transferred != Length)
      return EFI_DEVICE_ERROR;
    Lba += Count;
    Blocks -= Count;
    Buffer += Length;
  }
  return EFI_SUCCESS;
}

EFI_STATUS ScsiDisk::Run(Command& Request) {
  EFI_STATUS Status = EFI_DEVICE_ERROR;
  for (int Attempt = 0; Attempt < kMostAttempts; ++Attempt) {
    // EFI_NOT_READY means that the pass-thru did not take the command, so these repeats don't
    // count as attempts. Each attempt gets the full number of naps.
    for (UINTN Nap = 0; (Status = RunOnce(Request)) == EFI_NOT_READY && Nap < kMostBusyNaps; ++Nap)
      gBS->Stall(kBusyNapMicroseconds);
    if (Status == EFI_NOT_READY)
      return EFI_DEVICE_ERROR;
    // RunOnce clears the sense data before it sends, so this key belongs to the latest run.
    const auto Key = static_cast<SenseKey>(Request.Sense.SenseKey & 0x0F);
    const bool IsPassing = Key == SenseKey::UnitAttention ||
                           (Key == SenseKey::NotReady && Request.Sense.AdditionalSenseCode != kMediumNotPresent);
    // Success, a timeout, write protection and a missing medium end the loop at once. Only a
    // device error with a passing reason is tried again, up to kMostAttempts runs in all.
    if (Status != EFI_DEVICE_ERROR || !IsPassing)
      break;
  }
  return Status;
}

EFI_STATUS ScsiDisk::RunOnce(Command& Request) {
  Request.Sense = {};
  EFI_EXT_SCSI_PASS_THRU_SCSI_REQUEST_PACKET Packet{.Timeout = kCommandTimeout,
                                                    .SenseData = &Request.Sense,
                                                    .Cdb = Request.Cdb,
                                                    .CdbLength = Request.CdbLength,
                                                    .DataDirection = Request.Direction,
                                                    .SenseDataLength = sizeof(Request.Sense)};
  // Only one pair of buffer and length is filled in. Commands without data take the read side,
  // with a null buffer and length 0.
  if (Request.Direction == EFI_EXT_SCSI_DATA_DIRECTION_WRITE) {
    Packet.OutDataBuffer = Request.Data;
    Packet.OutTransferLength = Request.Length;
  } else {
    Packet.InDataBuffer = Request.Data;
    Packet.InTransferLength = Request.Length;
  }
  const EFI_STATUS Status = mPassThru.PassThru(&mPassThru, mTarget, mLun, &Packet, nullptr);
  // A short transfer comes back as BAD_BUFFER_SIZE with the length that was moved.
  if (Status == EFI_NOT_READY || Status == EFI_TIMEOUT)
    return Status;
  if (EFI_ERROR(Status) && Status != EFI_BAD_BUFFER_SIZE)
    return EFI_DEVICE_ERROR;
  // The pass-thru has replaced the length in the packet with the number of bytes that it moved.
  const UINT32 Moved =
      Request.Direction == EFI_EXT_SCSI_DATA_DIRECTION_WRITE ? Packet.OutTransferLength : Packet.InTransferLength;
  // The limit keeps Transferred within the buffer, whatever length was reported.
  Request.Transferred = std::min(Moved, Request.Length);
  if (Packet.HostAdapterStatus != EFI_EXT_SCSI_STATUS_HOST_ADAPTER_OK)
    return EFI_DEVICE_ERROR;
  if (Packet.TargetStatus == EFI_EXT_SCSI_STATUS_TARGET_GOOD)
    return EFI_SUCCESS;
  if (Packet.TargetStatus != EFI_EXT_SCSI_STATUS_TARGET_CHECK_CONDITION) {
    // Sense data goes with a check condition. It is cleared for other statuses, so that Run finds
    // no key in it and doesn't repeat the command.
    Request.Sense = {};
    return EFI_DEVICE_ERROR;
  }
  // A check condition that tells nothing readable of itself is a failure all the same.
  if (!NormaliseSense(Request.Sense, Packet.SenseDataLength))
    return EFI_DEVICE_ERROR;
  const auto Key = static_cast<SenseKey>(Request.Sense.SenseKey & 0x0F);
  if (Key == SenseKey::DataProtect)
    return EFI_WRITE_PROTECTED;
  if (Key == SenseKey::NotReady && Request.Sense.AdditionalSenseCode == kMediumNotPresent)
    return EFI_NO_MEDIA;
  // With no sense or a recovered error the command has been carried out, so these two keys count
  // as success.
  return Key == SenseKey::NoSense || Key == SenseKey::RecoveredError ? EFI_SUCCESS : EFI_DEVICE_ERROR;
}
